/*
 * Runs a full-screen camera that reads QR codes and carries one accepted code through confirmation
 * with the back end to a result card. When the screen appears, it checks camera access and builds
 * a capture session, or puts up a notice instead; leaving stops the session. Detections arrive on
 * the main queue, where isScanning lets one text through and then stays false until resetScan.
 * currentState follows the outcome, while stateView and permissionOverlay decide whether the frame
 * and hints are visible. Starting the session runs on a worker queue and is checked back on the
 * main queue.
 */
#include "Views/QRCode/QRCodeScannerViewController.h"

#include "Constants/AppColors.h"
#include "Models/QRLoginModels.h"
#include "Navigation/PermissionHelper.h"
#include "Navigation/RootRouter.h"
#include "Services/Endpoints/DeviceEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Text.h"
#include "platform/core/URL.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/CaptureSession.h"
#include "platform/media/capture/CaptureVideoPreviewLayer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/text/Font.h"

using QRCodeScanner::QRScanState;

namespace {

// The side of the square scan frame, used both for the container's constraints and for placing the
// corner bars, so the two stay aligned. It guides the eye only: setupCamera does not derive a
// detection region from it.
constexpr double scanFrameSize = 240;
constexpr double cornerLength = 40;
constexpr double cornerThickness = 4;
constexpr const char* invalidCodeMessage = "无效的二维码，请扫描QuenvaroPC端登录二维码";

// Shared by the notice's title and message. Text is centred and stays on the label's default line
// count, so a caller with longer text sets the number of lines itself.
std::shared_ptr<ui::Label> makeLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

} // namespace

// The fixed views exist from construction, before the root view is loaded. stateView,
// permissionOverlay and the camera objects start out null, and the code tests them for null to
// learn what is on screen.
QRCodeScannerViewController::QRCodeScannerViewController()
    : topBarView(std::make_shared<ui::View>()),
      backButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      titleLabel(std::make_shared<ui::Label>()),
      scanContainerView(std::make_shared<ui::View>()),
      hintLabel(std::make_shared<ui::Label>()),
      subHintLabel(std::make_shared<ui::Label>()) {}

// The sign-in observer's callback captures this screen's raw pointer, so the registration must not
// outlive the screen.
QRCodeScannerViewController::~QRCodeScannerViewController() { stopWaitingForSignIn(); }

// ---- Life cycle --------------------------------------------------------------------------------

void QRCodeScannerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::black());
    setTitle("扫码登录");
    // The order matters: the hint labels are pinned to the bottom of the scan container, so the
    // container must already be in the view tree when setupHintLabels makes its constraints.
    setupTopBar();
    setupScanContainer();
    setupHintLabels();
}

void QRCodeScannerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The screen draws its own top bar, so the navigation bar is hidden while it is shown;
    // viewWillDisappear puts it back for the next screen.
    if (ui::NavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    // Without a session, either this is the first appearance or earlier setup ended in a notice,
    // so access is checked afresh. An existing session was stopped by viewWillDisappear and only
    // needs starting again.
    if (!captureSession) checkCameraPermission();
    else if (!captureSession->isRunning()) startCaptureSession();
}

void QRCodeScannerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (ui::NavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    // The session is stopped but kept, so coming back restarts it without rebuilding the input,
    // output and preview layer.
    stopCaptureSession();
}

void QRCodeScannerViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The preview is a bare layer without constraints, so its frame is copied from the view on
    // each layout pass; otherwise it would keep its old size after the bounds change. It is null
    // until setupCamera succeeds.
    if (previewLayer) previewLayer->setFrame(view()->bounds());
}

// ---- Layout ------------------------------------------------------------------------------------

void QRCodeScannerViewController::setupTopBar() {
    ui::View& root = *view();
    topBarView->setBackgroundColor(ui::Color::black());
    root.addSubview(topBarView);
    topBarView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(44);
    });

    backButton->setImage(ui::Image::systemName("chevron.left"));
    backButton->setTintColor(ui::Color::white());
    backButton->addAction(whileAlive(*this, [this](ui::Control&) { backTapped(); }), ui::ControlEvent::TouchUpInside);
    topBarView->addSubview(backButton);
    backButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.width.height.equalTo(40);
    });

    titleLabel->setText("扫码登录");
    titleLabel->setTextColor(ui::Color::white());
    titleLabel->setFont(ui::Font::systemFont(17, ui::FontWeight::Semibold));
    topBarView->addSubview(titleLabel);
    titleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) { make.center.equalToSuperview(); });
}

void QRCodeScannerViewController::setupScanContainer() {
    scanContainerView->setBackgroundColor(ui::Color::clear());
    view()->addSubview(scanContainerView);
    scanContainerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.width.height.equalTo(scanFrameSize);
        make.centerX.equalToSuperview();
        // The frame sits 40 points above the centre. With a side of 240 its bottom edge is 80
        // below the centre (120 - 40), and the hint, 40 further down, starts at 120 below.
        make.centerY.equalToSuperview().offset(-40);
    });
    addCornerDecorations(*scanContainerView, scanFrameSize);
}

// Two bars at each corner, flush with the frame: one along the top or bottom edge, one along the
// leading or trailing edge.
void QRCodeScannerViewController::addCornerDecorations(ui::View& frame, double size) {
    // Offsets of the bars that touch the far edges. For a size of 240, a bar of length 40 starts
    // at 200 and a bar of thickness 4 starts at 236, so both end exactly at 240.
    const double far = size - cornerLength;
    const double thickFar = size - cornerThickness;
    // Each row holds one corner's horizontal bar and then its vertical one, as x, y, width,
    // height: top leading, top trailing, bottom leading, bottom trailing. The last row works out
    // to {200, 236, 40, 4} and {236, 200, 4, 40}, which overlap in the 4 by 4 corner.
    const ui::Rect bars[] = {
        {0, 0, cornerLength, cornerThickness},          {0, 0, cornerThickness, cornerLength},
        {far, 0, cornerLength, cornerThickness},        {thickFar, 0, cornerThickness, cornerLength},
        {0, thickFar, cornerLength, cornerThickness},   {0, far, cornerThickness, cornerLength},
        {far, thickFar, cornerLength, cornerThickness}, {thickFar, far, cornerThickness, cornerLength},
    };
    for (const ui::Rect& bar : bars) {
        auto mark = std::make_shared<ui::View>();
        mark->setBackgroundColor(AppColors::primary());
        frame.addSubview(mark);
        mark->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalToSuperview().offset(bar.origin.x);
            make.top.equalToSuperview().offset(bar.origin.y);
            make.width.equalTo(bar.size.width);
            make.height.equalTo(bar.size.height);
        });
    }
}

void QRCodeScannerViewController::setupHintLabels() {
    ui::View& root = *view();
    hintLabel->setText("将二维码放入框内，自动扫描");
    hintLabel->setTextColor(ui::Color::white());
    hintLabel->setFont(ui::Font::systemFont(14));
    hintLabel->setTextAlignment(ui::TextAlignment::Center);
    root.addSubview(hintLabel);
    hintLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(scanContainerView->snp().bottom).offset(40);
        make.centerX.equalToSuperview();
    });

    subHintLabel->setText("扫一扫，登录QuenvaroPC端");
    subHintLabel->setTextColor(ui::Color::white().withAlphaComponent(0.7));
    subHintLabel->setFont(ui::Font::systemFont(12));
    subHintLabel->setTextAlignment(ui::TextAlignment::Center);
    root.addSubview(subHintLabel);
    subHintLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(hintLabel->snp().bottom).offset(8);
        make.centerX.equalToSuperview();
    });
}

// ---- Camera ------------------------------------------------------------------------------------

void QRCodeScannerViewController::checkCameraPermission() {
    // Three ways on: an undecided user is asked and the answer picks the path, granted access goes
    // straight to setupCamera, and every other status ends in the permission notice.
    switch (media::CaptureDevice::authorizationStatus(media::MediaType::Video)) {
    case media::AuthorizationStatus::NotDetermined: {
        media::CaptureDevice::requestAccess(media::MediaType::Video, whileAlive(*this, [this](bool granted) {
                                                if (granted) setupCamera();
                                                else showPermissionDeniedView();
                                            }));
        return;
    }
    case media::AuthorizationStatus::Authorized: setupCamera(); return;
    default: showPermissionDeniedView(); return;
    }
}

// Builds the session in a local variable and stores it in captureSession only once input, output
// and preview are in place. An early return therefore leaves captureSession null, which makes the
// next viewWillAppear check access again and the next resetScan call this method again.
void QRCodeScannerViewController::setupCamera() {
    // A rebuild first takes down the old camera. Without this, the old session could keep running
    // and its layer would remain in the view beside the new one.
    if (captureSession) {
        stopCaptureSession();
        captureSession.reset();
    }
    if (previewLayer) {
        previewLayer->removeFromSuperlayer();
        previewLayer.reset();
    }

    std::shared_ptr<media::CaptureSession> session = media::CaptureSession::make();
    // Prefers the high preset and falls back to medium; if the session accepts neither, it keeps
    // the preset it was made with.
    if (session->canSetSessionPreset(media::CaptureSession::Preset::High))
        session->setSessionPreset(media::CaptureSession::Preset::High);
    else if (session->canSetSessionPreset(media::CaptureSession::Preset::Medium))
        session->setSessionPreset(media::CaptureSession::Preset::Medium);

    std::shared_ptr<media::CaptureDevice> device = media::CaptureDevice::defaultDevice(media::MediaType::Video);
    if (!device) {
        showNoCameraView();
        return;
    }
    auto input = media::CaptureDeviceInput::make(device);
    // A device that yields no input, or an input the session refuses, is shown as a permission
    // problem, unlike a device that is absent altogether.
    if (!input || !session->canAddInput(*input)) {
        showPermissionDeniedView();
        return;
    }
    session->addInput(*input);

    std::shared_ptr<media::CaptureMetadataOutput> output = media::CaptureMetadataOutput::make();
    if (session->canAddOutput(output)) {
        session->addOutput(output);
        auto self = std::static_pointer_cast<QRCodeScannerViewController>(shared_from_this());
        // The delegate is handed over as a weak pointer, so the session's output does not keep the
        // screen alive. Delivery on the main queue lets metadataOutput read isScanning and build
        // cards without locks.
        output->setMetadataObjectsDelegate(std::weak_ptr<media::CaptureMetadataOutputObjectsDelegate>(self),
                                           core::DispatchQueue::main());
        output->setMetadataObjectTypes({media::MetadataObjectType::QRCode});
    }

    std::shared_ptr<media::CaptureVideoPreviewLayer> layer = media::CaptureVideoPreviewLayer::make(session);
    layer->setFrame(view()->bounds());
    layer->setVideoGravity(media::VideoGravity::ResizeAspectFill);
    // Index 0 puts the picture beneath the frame, the hints and the top bar.
    view()->layer().insertSublayer(layer, 0);

    captureSession = session;
    previewLayer = layer;
    captureMetadataOutput = output;
    // Access came after a refusal, or a camera after none: the notice would hide the picture.
    if (permissionOverlay) {
        permissionOverlay->removeFromSuperview();
        permissionOverlay.reset();
    }
    // This must follow the removal of the notice, because updateScanViewsVisibility reads
    // permissionOverlay and would keep the frame and hints hidden while it is still set.
    bringScanViewsToFront();
    updateScanViewsVisibility();
    startCaptureSession();
}

// Starting blocks until pictures flow, so it runs off the main queue. By the time it has returned
// the screen may have gone out of view, or stopped the camera for a card: a session started for a
// screen that is no longer shown is stopped again, so that the camera never runs behind another
// screen, and one stopped on purpose meanwhile did not fail to start.
void QRCodeScannerViewController::startCaptureSession() {
    // The local copy travels into both closures, so the session stays alive through the start even
    // if setupCamera replaces it or the screen is destroyed meanwhile.
    std::shared_ptr<media::CaptureSession> session = captureSession;
    if (!session) return;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // A snapshot to compare once the start returns. If it was 3 and the camera was stopped
    // meanwhile, the count is 4, and a session that is not running is then expected and not
    // logged.
    const std::uint64_t stopsBefore = cameraStops;
    // Raised here and lowered in the main-queue closure, so the count is touched on the main queue
    // only and needs no lock, provided this method is called there.
    ++startsUnderWay;
    core::DispatchQueue::global().async([session, weakSelf, stopsBefore] {
        session->startRunning();
        core::DispatchQueue::main().async([session, weakSelf, stopsBefore] {
            auto screen = std::static_pointer_cast<QRCodeScannerViewController>(weakSelf.lock());
            if (screen) --screen->startsUnderWay;
            // A destroyed screen counts as not shown, so its session is stopped as well. The
            // appearance state is read only here, back on the main queue, since it may have
            // changed while startRunning blocked.
            const bool shown = screen && (screen->appearanceState() == AppearanceState::Appearing ||
                                          screen->appearanceState() == AppearanceState::Appeared);
            if (!shown) session->stopRunning();
            else if (screen->cameraStops == stopsBefore && !session->isRunning())
                core::log("[QRCodeScanner] session failed to start running");
        });
    });
}

void QRCodeScannerViewController::stopCaptureSession() {
    // Counted even when there is no session, and before stopping, so that a start already under
    // way sees that a stop came after it.
    ++cameraStops;
    if (captureSession) captureSession->stopRunning();
}

// What lies under a notice or a card is hidden rather than peeking out around it; the top bar and
// its back button stay.
void QRCodeScannerViewController::updateScanViewsVisibility() {
    const bool noticeShown = permissionOverlay != nullptr;
    const bool cardShown = stateView != nullptr;
    // The frame's corner marks would stand out over a card's edges: a card takes its place.
    scanContainerView->setHidden(noticeShown || cardShown);
    hintLabel->setHidden(noticeShown || cardShown);
    subHintLabel->setHidden(noticeShown || cardShown);
}

void QRCodeScannerViewController::bringScanViewsToFront() {
    ui::View& root = *view();
    // Each view brought forward lands above the earlier ones, so the top bar comes last and its
    // back button stays reachable. The explicit conversions give the list a single element type.
    for (const auto& shown :
         {scanContainerView, std::shared_ptr<ui::View>(hintLabel), std::shared_ptr<ui::View>(subHintLabel), topBarView})
        root.bringSubviewToFront(shown.get());
}

// ---- Notices -----------------------------------------------------------------------------------

void QRCodeScannerViewController::showPermissionDeniedView() {
    // The notice changes the view tree, so building it is queued on the main queue;
    // permissionOverlay is not yet set when this call has merely queued the work.
    core::DispatchQueue::main().async(whileAlive(*this, [this] { buildNotice(CameraNotice::permission); }));
}

void QRCodeScannerViewController::showNoCameraView() {
    core::DispatchQueue::main().async(whileAlive(*this, [this] { buildNotice(CameraNotice::noCamera); }));
}

// The notice fills the screen below the top bar, whose back button stays.
void QRCodeScannerViewController::buildNotice(CameraNotice kind) {
    const bool permission = kind == CameraNotice::permission;
    stopCaptureSession();
    // A second notice replaces the first, so repeated failures do not stack overlays.
    if (permissionOverlay) permissionOverlay->removeFromSuperview();

    ui::View& root = *view();
    auto overlay = std::make_shared<ui::View>();
    overlay->setBackgroundColor(ui::Color::black());
    root.addSubview(overlay);
    overlay->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(topBarView->snp().bottom);
        make.leading.trailing.bottom.equalToSuperview();
    });
    // Stored before the visibility update, which decides by whether this pointer is null.
    permissionOverlay = overlay;
    updateScanViewsVisibility();

    auto column = std::make_shared<ui::View>();
    overlay->addSubview(column);
    // The column has a width but no height: its height comes from the chain of children, whose
    // last one is pinned to the bottom. That is the message when there is no camera, and otherwise
    // the settings button.
    column->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.width.equalTo(280);
    });

    auto icon =
        std::make_shared<ui::ImageView>(ui::Image::systemName(permission ? "camera.metering.unknown" : "video.slash"));
    icon->setTintColor(AppColors::textSecondary());
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    column->addSubview(icon);
    icon->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.centerX.equalToSuperview();
        make.width.height.equalTo(64);
    });

    auto title =
        makeLabel(permission ? "需要相机权限" : "未检测到相机", ui::Font::boldSystemFont(18), AppColors::textPrimary());
    column->addSubview(title);
    title->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(icon->snp().bottom).offset(24);
        make.centerX.equalToSuperview();
    });

    auto message =
        makeLabel(permission ? "请前往设置开启相机权限以扫描二维码" : "这台设备没有可用的相机，无法扫描二维码",
                  ui::Font::systemFont(14), AppColors::textSecondary());
    // Zero lifts the line limit, so the message wraps within the column's 280 points.
    message->setNumberOfLines(0);
    column->addSubview(message);
    message->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(title->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview();
        // Without a camera there is nothing to allow: the message closes the column.
        if (!permission) make.bottom.equalToSuperview();
    });
    if (!permission) return;

    auto settingsButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    settingsButton->setTitle("去设置");
    settingsButton->setTitleColor(ui::Color::white());
    settingsButton->setBackgroundColor(AppColors::primaryDark());
    settingsButton->layer().setCornerRadius(8);
    settingsButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    settingsButton->addAction(whileAlive(*this, [this](ui::Control&) { goToSettings(); }),
                              ui::ControlEvent::TouchUpInside);
    column->addSubview(settingsButton);
    settingsButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(message->snp().bottom).offset(24);
        make.centerX.equalToSuperview();
        make.width.equalTo(200);
        make.height.equalTo(44);
        make.bottom.equalToSuperview();
    });
}

// The settings open outside the app; when the system cannot open them, the user is told.
void QRCodeScannerViewController::goToSettings() {
    std::optional<core::URL> url = core::URL::parse(ui::Application::openSettingsURLString);
    if (!url) return;
    ui::Application::shared().open(*url, whileAlive(*this, [this](bool opened) {
        if (!opened) Toast::showError("无法打开设置", *view());
    }));
}

void QRCodeScannerViewController::backTapped() {
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

// ---- From a detection to a card ----------------------------------------------------------------

void QRCodeScannerViewController::metadataOutput(media::CaptureMetadataOutput&,
                                                 const std::vector<std::shared_ptr<media::MetadataObject>>& objects) {
    // The camera goes on reporting the same code picture after picture. Once one has been taken,
    // later reports are dropped here, so a card is not rebuilt under the user's finger.
    if (!isScanning) return;
    for (const auto& object : objects) {
        // Objects that are not machine-readable codes give null and are passed over, as are codes
        // without a text. The loop ends at the first match, so two codes in one picture lead to
        // one card.
        const auto* code = dynamic_cast<const media::MetadataMachineReadableCodeObject*>(object.get());
        if (code && code->stringValue() && code->type() == media::MetadataObjectType::QRCode) {
            handleScannedCode(*code->stringValue());
            return;
        }
    }
}

void QRCodeScannerViewController::handleScannedCode(const std::string& text) {
    if (!isScanning) return;
    // Surrounding whitespace is no part of the code: " abc\n" is checked and later sent as "abc".
    // A text of whitespace alone returns before isScanning changes, so scanning simply goes on.
    std::string trimmed = core::Text::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty()) return;
    // From here the detections are ignored, for a rejected code too, until resetScan sets the flag
    // again.
    isScanning = false;
    scannedText = trimmed;
    // The form is checked before anything is sent: a text that is not a sign-in code gets the
    // invalid card and never reaches the confirmation card.
    if (!QRCodeScanner::isValidCsQrCode(trimmed)) {
        currentState = QRScanState::invalid;
        showInvalidView(invalidCodeMessage);
        return;
    }
    currentState = QRScanState::confirming;
    showConfirmView(trimmed);
}

void QRCodeScannerViewController::confirmButtonTapped() {
    // The card has one button for two jobs. sessionEnded, set by an unauthorized reply and cleared
    // after signing in, picks which one a tap does.
    if (sessionEnded) signInAgain();
    else confirmQrLogin();
}

// The sign-in screen over this one; once signed in, the card confirms the same code again.
void QRCodeScannerViewController::signInAgain() {
    // Drops an observer left from an earlier tap, so tapping twice and then signing in once runs
    // the callback once.
    stopWaitingForSignIn();
    signInObservation = core::NotificationCenter::defaultCenter().addObserver(
        weak_from_this(), RootRouter::signedInNotification, nullptr, [this](const core::Notification&) {
            // The observer serves a single sign-in. Clearing sessionEnded turns the next tap back
            // into a confirmation; nothing is sent from here, so the user still has to tap.
            stopWaitingForSignIn();
            sessionEnded = false;
            // The card may have gone or changed while the sign-in screen was open; only a card
            // still waiting for confirmation has its error hidden and its button renamed.
            if (!stateView || currentState != QRScanState::confirming) return;
            if (auto* label = dynamic_cast<ui::Label*>(stateView->viewWithTag(errorLabelTag))) label->setHidden(true);
            if (auto* button = dynamic_cast<ui::Button*>(stateView->viewWithTag(confirmButtonTag)))
                button->setTitle(confirmTitle);
        });
    PermissionHelper::presentSignIn(*this);
}

void QRCodeScannerViewController::stopWaitingForSignIn() {
    if (signInObservation) core::NotificationCenter::defaultCenter().removeObserver(signInObservation);
    // Zero means that nothing is observed, so this method may be called repeatedly, and from the
    // destructor, without removing anything twice.
    signInObservation = 0;
}

void QRCodeScannerViewController::confirmQrLogin() {
    // A second tap while the first request is on its way is ignored, so one code is not confirmed
    // twice at once. scannedText is empty after a rescan.
    if (!scannedText || confirmation.isLoading()) return;
    updateConfirmViewLoading();
    NetworkService::confirmQrCode(*scannedText,
                                  whileAlive(*this, confirmation.begin([this](Result<QrCodeConfirmResponse>&& result) {
                                      if (result) confirmationArrived(*result);
                                      else confirmationFailed(result.error());
                                  })));
}

// Maps the reply to a card. The first three outcomes leave the confirming state; an unrecognised
// status keeps it and the scanned text, so the user can try the same code again.
void QRCodeScannerViewController::confirmationArrived(const QrCodeConfirmResponse& response) {
    if (response.isConfirmed()) {
        currentState = QRScanState::success;
        showSuccessView();
    } else if (response.isExpired()) {
        currentState = QRScanState::expired;
        showExpiredView("二维码已过期，请刷新PC端二维码后重新扫描");
    } else if (response.isInvalid()) {
        currentState = QRScanState::invalid;
        // A used code counts as invalid but gets its own wording. The status is lowercased first,
        // so "USED" and "used" read alike.
        showInvalidView(core::Text::lowercased(response.status) == "used" ? "二维码已被使用，请刷新PC端二维码"
                                                                          : "二维码无效，请扫描有效的PC端登录二维码");
    } else {
        showConfirmError("确认失败，请重试");
    }
}

// A session that has ended is no expired code: its words say the sign-in ended, on the card, whose
// button signs in again; the code may be confirmed once the user has.
void QRCodeScannerViewController::confirmationFailed(const NetworkError& error) {
    const std::string message = error.localizedDescription();
    if (error.kind() == NetworkError::Kind::unauthorized) {
        // Set before the error is shown, so that the card's button already leads to signInAgain.
        // currentState stays confirming, which the sign-in callback requires before it restores
        // the card.
        sessionEnded = true;
        showConfirmError(message);
        return;
    }
    // The other failures are told apart by their message text. Expired and invalid codes end this
    // attempt with a result card; anything else, such as a failed connection, leaves the
    // confirmation card open for another try.
    switch (QRCodeScanner::failureKind(message)) {
    case QRCodeScanner::FailureKind::expired:
        currentState = QRScanState::expired;
        showExpiredView(message);
        return;
    case QRCodeScanner::FailureKind::invalid:
        currentState = QRScanState::invalid;
        showInvalidView(message);
        return;
    case QRCodeScanner::FailureKind::other: showConfirmError(message); return;
    }
}

void QRCodeScannerViewController::rescanButtonTapped() { resetScan(); }

// Back to scanning. A confirmation still on its way no longer counts: its reply is dropped.
void QRCodeScannerViewController::resetScan() {
    isScanning = true;
    scannedText.reset();
    currentState = QRScanState::scanning;
    removeStateView();
    confirmation.cancel();
    // There is no session if camera setup never succeeded. setupCamera then does the rest itself,
    // including the start and the view order, so the steps below are skipped.
    if (!captureSession) {
        setupCamera();
        return;
    }
    // A session that is still running is left alone, which avoids a needless blocking start on the
    // worker queue.
    if (!captureSession->isRunning()) startCaptureSession();
    bringScanViewsToFront();
}
