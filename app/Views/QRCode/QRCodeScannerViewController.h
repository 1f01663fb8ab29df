#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModels/LoadTicket.h"
#include "Views/QRCode/QRCodeAcceptance.h"
#include "platform/media/capture/CaptureMetadataOutput.h"
#include "platform/ui/controllers/ViewController.h"

namespace media {
class CaptureSession;
class CaptureVideoPreviewLayer;
} // namespace media

namespace ui {
class Button;
class Color;
class Label;
class View;
} // namespace ui

struct QrCodeConfirmResponse;
class NetworkError;

// "扫码登录": the full-screen camera with which the user confirms a sign-in of the desktop client.
// The camera runs only while the screen is visible; without camera access a notice leads to the
// app's settings, and on a device without a camera one says so; both leave the top bar and its
// back button. A detected code of one of the sign-in forms is confirmed with the
// back end after the user agrees, and the outcome shows as a card. The scanned text is a sign-in
// credential: it is sent, never shown, logged or opened.
class QRCodeScannerViewController : public ui::ViewController, public media::CaptureMetadataOutputObjectsDelegate {
public:
    // The tags the confirmation card's error line and confirm button carry.
    static constexpr int errorLabelTag = 100;
    static constexpr int confirmButtonTag = 101;
    static constexpr const char* confirmTitle = "确认登录";
    static constexpr const char* signInTitle = "重新登录";

    QRCodeScannerViewController();
    ~QRCodeScannerViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Codes the camera found in one picture: the first QR code with a text is handled.
    void metadataOutput(media::CaptureMetadataOutput& output,
                        const std::vector<std::shared_ptr<media::MetadataObject>>& objects) override;

    QRCodeScanner::QRScanState state() const { return currentState; }
    const std::shared_ptr<media::CaptureSession>& session() const { return captureSession; }
    // Camera starts handed to the worker pool whose outcome the main queue has not yet checked.
    int cameraStartsUnderWay() const { return startsUnderWay; }

private:
    // Camera and layout.
    void setupTopBar();
    void setupScanContainer();
    void addCornerDecorations(ui::View& frame, double size);
    void setupHintLabels();
    void checkCameraPermission();
    void setupCamera();
    void startCaptureSession();
    void stopCaptureSession();
    void bringScanViewsToFront();
    void updateScanViewsVisibility();
    enum class CameraNotice { permission, noCamera };
    void showPermissionDeniedView();
    void showNoCameraView();
    void buildNotice(CameraNotice kind);
    void goToSettings();
    void backTapped();

    // The sign-in road.
    void handleScannedCode(const std::string& text);
    void showConfirmView(const std::string& qrContent);
    void confirmButtonTapped();
    void confirmQrLogin();
    void confirmationArrived(const QrCodeConfirmResponse& response);
    void confirmationFailed(const NetworkError& error);
    void updateConfirmViewLoading();
    void showConfirmError(const std::string& message);
    void signInAgain();
    void stopWaitingForSignIn();
    void showSuccessView();
    void showExpiredView(const std::string& error);
    void showInvalidView(const std::string& error);
    // The frame the three result cards share; `addText` puts the card's text under its title and
    // answers the lowest view of it.
    void showResultCard(const char* symbol, const ui::Color& tint, const char* title,
                        const std::function<ui::View&(ui::View& card, ui::View& title)>& addText,
                        const char* buttonTitle, bool closes);
    void rescanButtonTapped();
    void resetScan();
    std::shared_ptr<ui::View> createCardContainer();
    void addStateView(const std::shared_ptr<ui::View>& card);
    void removeStateView();

    std::shared_ptr<media::CaptureSession> captureSession;
    std::shared_ptr<media::CaptureVideoPreviewLayer> previewLayer;
    std::shared_ptr<media::CaptureMetadataOutput> captureMetadataOutput;
    QRCodeScanner::QRScanState currentState = QRCodeScanner::QRScanState::scanning;
    std::optional<std::string> scannedText;
    bool isScanning = true;
    // The confirmation sent: a rescan cancels it, so that a reply that comes back after the user went
    // back to scanning is dropped.
    LoadTicket confirmation;
    // The session ended under the confirmation: the card's button signs in again, and once signed
    // in it confirms the same code.
    bool sessionEnded = false;
    std::uint64_t signInObservation = 0;
    // Counts the camera's stops, so that a start that comes back after one is not taken for a
    // failed start.
    std::uint64_t cameraStops = 0;
    int startsUnderWay = 0;

    std::shared_ptr<ui::View> topBarView;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> scanContainerView;
    std::shared_ptr<ui::Label> hintLabel;
    std::shared_ptr<ui::Label> subHintLabel;
    std::shared_ptr<ui::View> stateView;
    // The notice on screen, of either kind.
    std::shared_ptr<ui::View> permissionOverlay;
};
