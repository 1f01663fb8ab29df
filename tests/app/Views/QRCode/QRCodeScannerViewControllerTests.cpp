/*
 * Runs the scanner screen in a UI harness with a scripted camera: a test sets the access status,
 * the prompt and the frame source, opens the screen, then compares views, session and navigation
 * stack. Access and the presence of a camera decide between two outcomes, a running session whose
 * preview lies under the controls, or a notice with the top bar kept above it. The overrides are
 * shared by the process and have to be in place before the screen appears. Camera starts are
 * reported back later, so tests wait for a condition before they judge whether the session runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QRCodeScannerTestSupport.h"
#include "Views/Common/Toast.h"
#include "platform/core/FileLocations.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/VideoFrame.h"
#include "platform/media/capture/CaptureSession.h"
#include "platform/media/capture/CaptureVideoPreviewLayer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/views/Window.h"
#include "support/SampleBackend.h"

namespace {

using posttest::MockReply;
using testsupport::ScreenHarness;

// What a phone held up to a desktop sees: a dim room and, in the middle, a white square with the
// dark modules of a code.
media::VideoFramePtr codeOnAScreenInADimRoom() {
    auto picture = std::make_shared<media::VideoFrame>(720, 1280);
    for (int y = 0; y < picture->height(); ++y) {
        std::uint8_t* row = picture->row(y);
        for (int x = 0; x < picture->width(); ++x) {
            // The square is 364 pixels wide and starts at x 178, so its centre is 178 + 182 = 360,
            // the middle of the 720-pixel row. Vertically it covers rows 400 to 763.
            const int codeX = x - 178, codeY = y - 400;
            const bool inCode = codeX >= 0 && codeX < 364 && codeY >= 0 && codeY < 364;
            // A white margin of 36 pixels surrounds cells on a 24-pixel grid. At codeX 40, codeY
            // 40 both cell numbers are 1, and (7 + 3) % 5 = 0 makes it dark; at codeX 72 the cell
            // is 3, and (21 + 3) % 5 = 4 leaves it white. The grid counts from the square's edge,
            // not the margin's, so the first visible column is 12 pixels wide.
            const bool module = inCode && codeX >= 36 && codeX < 328 && codeY >= 36 && codeY < 328 &&
                                ((codeX / 24 * 7 + codeY / 24 * 3) % 5 < 2);
            const std::uint8_t level = !inCode ? 28 : module ? 20 : 235;
            // Equal values in the first three bytes give a grey whatever order the colour channels
            // have.
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = level;
            row[x * 4 + 3] = 255;
        }
    }
    return picture;
}

// Shares the checks on the layer order and the access notice between the tests of the screen's
// outer behaviour.
class QRCodeScannerShellTest : public qrtest::ScannerTest {
protected:
    // The preview is the root view's lowest layer, and the frame, the hints and the top bar are
    // the four frontmost views, in this order.
    void expectScanViewsAbovePreview() {
        ui::View& root = *scanner->view();
        const auto& layers = root.layer().sublayers();
        // An ASSERT in a helper ends the helper but not the calling test. Here it keeps front()
        // from being called on an empty list.
        ASSERT_FALSE(layers.empty());
        EXPECT_TRUE(dynamic_cast<media::CaptureVideoPreviewLayer*>(layers.front().get())) << "the preview is lowest";
        const auto& views = root.subviews();
        ASSERT_GE(views.size(), 4u);
        std::vector<std::string> front;
        // The views are counted from the back, so whatever lies lower in the root view does not
        // matter. A view without text gives "", which is what the scan frame and the top bar are
        // expected to give.
        for (auto it = views.end() - 4; it != views.end(); ++it)
            front.push_back(ScreenHarness::text(**it).value_or(""));
        EXPECT_EQ(front, (std::vector<std::string>{"", "将二维码放入框内，自动扫描", "扫一扫，登录QuenvaroPC端", ""}));
        // The two textless views look alike in the list above, so their sizes tell the bar from
        // the frame.
        EXPECT_EQ(views.back()->frame().height(), 44) << "the top bar is frontmost";
        EXPECT_EQ(views[views.size() - 4]->frame().size, (ui::Size{240, 240})) << "the scan frame";
    }
    // True for the access notice alone: the notice about a missing camera has another title and no
    // settings button.
    bool noticeShows() { return harness->shows("需要相机权限") && harness->shows("去设置"); }
};

TEST_F(QRCodeScannerShellTest, AskedFirstThenGrantedShowsTheLivePictureUnderTheFrame) {
    // With no status forced, access is still undecided, which is what brings up the prompt set
    // below.
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, std::nullopt);
    std::function<void(bool)> answer;
    int asked = 0;
    // The reply is stored instead of called, so the test can look at the screen between the
    // question and the answer.
    media::CaptureDevice::setAccessPrompt([&](media::MediaType type, std::function<void(bool)> reply) {
        EXPECT_EQ(type, media::MediaType::Video);
        ++asked;
        answer = std::move(reply);
    });
    openScanner(false);
    ASSERT_EQ(asked, 1);
    EXPECT_FALSE(scanner->session()) << "nothing runs before the answer";
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(scanner->title(), "扫码登录");
    // The grant lets the opening go on. The camera start is not finished when this call returns,
    // hence the wait.
    answer(true);
    waitForCameraRunning(true);
    expectScanViewsAbovePreview();
    EXPECT_FALSE(noticeShows());

    source->push(codeOnAScreenInADimRoom());
    // The layer is looked up and checked again because a failed ASSERT in the helper above would
    // not have stopped this test.
    auto* preview = dynamic_cast<media::CaptureVideoPreviewLayer*>(scanner->view()->layer().sublayers().front().get());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(harness->waitUntil([&] { return preview->currentFrame() != nullptr; }))
        << "the picture reaches the preview";
    EXPECT_EQ(preview->frame(), scanner->view()->bounds()) << "the picture fills the screen, status bar strip included";
    EXPECT_EQ(preview->videoGravity(), media::VideoGravity::ResizeAspectFill);
    EXPECT_TRUE(harness->shows("扫码登录"));
    EXPECT_TRUE(harness->snapshot("qrcode/scanner.png"));
}

// Without access the notice leads to the settings; without a camera it says so, and offers no
// settings that could change it. Either leaves the top bar, whose back button leaves the screen.
TEST_F(QRCodeScannerShellTest, WithoutAccessOrACameraANoticeSaysWhichAndKeepsTheBackButton) {
    constexpr const char* askForAccess = "请前往设置开启相机权限以扫描二维码";
    constexpr const char* noCamera = "这台设备没有可用的相机，无法扫描二维码";
    // One row per way to end on a notice. An empty status means access was not decided beforehand,
    // and settingsOpen is whether opening the settings succeeds.
    struct Case {
        const char* name;
        std::optional<media::AuthorizationStatus> status;
        bool camera;
        const char* title;
        const char* message;
        bool settingsOpen;
    };
    // The last two rows show that a missing camera decides the notice even where access is
    // granted.
    const Case cases[] = {
        {"denied", media::AuthorizationStatus::Denied, true, "需要相机权限", askForAccess, true},
        {"restricted", media::AuthorizationStatus::Restricted, true, "需要相机权限", askForAccess, true},
        {"refused when asked, the settings not opened", std::nullopt, true, "需要相机权限", askForAccess, false},
        {"no camera", media::AuthorizationStatus::Authorized, false, "未检测到相机", noCamera, true},
        {"no camera, access not asked yet", std::nullopt, false, "未检测到相机", noCamera, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, c.status);
        // Each row starts without the value under this key, so nothing kept there by an earlier
        // row carries over.
        core::UserDefaults::standard().removeObject("CaptureAccess.video");
        // The prompt refuses where there is a camera and grants where there is none. In the last
        // row access is therefore not the obstacle, and the missing camera alone explains the
        // notice.
        media::CaptureDevice::setAccessPrompt(
            [&c](media::MediaType, std::function<void(bool)> reply) { reply(!c.camera); });
        media::CaptureDevice::installTestVideoSource(c.camera ? source : nullptr);
        harness->setOpenURLSucceeds(c.settingsOpen);
        openScanner(false);
        harness->advance(0.1);
        EXPECT_TRUE(harness->shows(c.title));
        EXPECT_TRUE(shows(c.message));
        EXPECT_TRUE(harness->shows("扫码登录")) << "the top bar stays above the notice";
        // The session may be null here, so it is tested first. Having no session and having a
        // stopped one both pass.
        EXPECT_FALSE(scanner->session() && scanner->session()->isRunning());
        const bool forAccess = std::string_view(c.title) == "需要相机权限";
        EXPECT_EQ(harness->shows("去设置"), forAccess) << "the settings are offered only where they can help";
        if (forAccess) {
            // Counting before the tap keeps addresses opened in earlier rows out of the
            // comparison.
            const std::size_t opened = harness->openedURLs().size();
            ASSERT_TRUE(harness->tap("去设置"));
            harness->advance(0.1);
            if (c.settingsOpen) {
                ASSERT_EQ(harness->openedURLs().size(), opened + 1);
                EXPECT_EQ(harness->openedURLs().back(), core::FileLocations::appDataDirectory().string())
                    << "the app's own settings page, which is its data folder here";
                EXPECT_TRUE(harness->toastTexts().empty());
            } else {
                EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"无法打开设置"}) << "not a silent tap";
            }
        }
        const std::string_view name = c.name;
        // One row per notice is enough for pictures, since the access rows share their texts. The
        // string_view compares characters, where == on two const char* would compare addresses.
        if (name == "denied" || name == "no camera") {
            const std::string picture = name == "denied" ? "qrcode/permission-notice" : "qrcode/no-camera-notice";
            EXPECT_TRUE(harness->snapshot(picture + ".png"));
            // The style is remembered and put back after the light picture, so that the next row
            // starts from the same appearance.
            const ui::UserInterfaceStyle before = harness->window().overrideUserInterfaceStyle();
            harness->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Light);
            harness->layout();
            EXPECT_TRUE(harness->snapshot(picture + "-light.png"));
            harness->window().setOverrideUserInterfaceStyle(before);
            harness->layout();
        }
        // The back button is found by its symbol, as it has no text to search for.
        auto* back = harness->find<ui::Button>(
            [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "chevron.left"; });
        ASSERT_TRUE(back);
        ASSERT_TRUE(harness->tap(back));
        harness->advance(0.6);
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the back button leaves the notice";
        // A row may leave the toast about the settings on screen. Hiding it keeps it out of the
        // toast checks of a later row.
        Toast::hide();
    }
}

TEST_F(QRCodeScannerShellTest, AccessGrantedLaterReplacesTheNoticeWithThePicture) {
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, media::AuthorizationStatus::Denied);
    openScanner(false);
    harness->advance(0.1);
    EXPECT_TRUE(noticeShows());

    // The user allows the camera in the settings and comes back.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.6);
    media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, media::AuthorizationStatus::Authorized);
    navigation->popViewController(false);
    harness->advance(0.6);
    waitForCameraRunning(true);
    EXPECT_FALSE(noticeShows());
    expectScanViewsAbovePreview();
}

TEST_F(QRCodeScannerShellTest, LeavingStopsTheCameraAndShowsTheBarComingBackRestartsTheSameSession) {
    openScanner();
    // Keeping a reference makes the later comparison sound: the first session cannot be freed and
    // its address reused by a new one.
    std::shared_ptr<media::CaptureSession> session = scanner->session();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The second round shows that a session which was already resumed once can be stopped and
    // resumed again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.6);
        EXPECT_FALSE(session->isRunning()) << "stopped on leaving";
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        navigation->popViewController(false);
        harness->advance(0.6);
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        waitForCameraRunning(true);
        EXPECT_EQ(scanner->session(), session) << "the same session resumes";
        expectScanViewsAbovePreview();
    }
}

TEST_F(QRCodeScannerShellTest, ACameraThatStartsAfterTheScreenLeftIsStoppedAgain) {
    openScanner(false);
    // Leaves before the start on the worker has been heard back on the main queue.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.6);
    std::shared_ptr<media::CaptureSession> session = scanner->session();
    ASSERT_TRUE(session);
    // Checking isRunning earlier would prove nothing, since a camera that has not started yet also
    // reads as stopped. Once the count is back at 0 the late start has been handled.
    ASSERT_TRUE(harness->waitUntil([&] { return scanner->cameraStartsUnderWay() == 0; }, 30))
        << "the start comes back to the main queue";
    EXPECT_FALSE(session->isRunning()) << "no camera runs behind another screen";
}

TEST_F(QRCodeScannerShellTest, TheBackButtonPopsTheScreen) {
    openScanner();
    auto* back =
        harness->find<ui::Button>([](const ui::Button& b) { return ScreenHarness::symbolName(b) == "chevron.left"; });
    ASSERT_TRUE(back);
    EXPECT_EQ(ScreenHarness::frameInWindow(*back).size, (ui::Size{40, 40}));
    harness->tap(back);
    harness->advance(0.6);
    // One controller left means that the root beneath the scanner is on top again.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(scanner->session()->isRunning());
}

// The desktop program scans a code saved as a picture with the image-file camera.
TEST_F(QRCodeScannerShellTest, ACodeSavedAsAPictureIsReadThroughTheImageFileCamera) {
    const std::filesystem::path picture =
        testsupport::SampleBackend::sourceDir() / "tests/fixtures/images/qr-desktop-sign-in.png";
    // Tells a missing fixture apart from a picture that could not be read.
    ASSERT_TRUE(std::filesystem::exists(picture));
    // The path is stored and the test source removed before the screen opens, so that the image
    // file is what the scanner gets as its camera.
    core::UserDefaults::standard().setString(media::CaptureDevice::imageFileCameraKey, picture.string());
    media::CaptureDevice::installTestVideoSource(nullptr);
    source.reset(); // the image file camera gives its own pictures
    backend().on("POST", "/cs/qrcode/confirm", MockReply::envelope({{"status", "confirmed"}}));
    openScanner();
    // The pictures are decoded and searched off the main thread: the clock moves on while real
    // time passes, with a bound generous enough for a loaded machine.
    bool carded = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Each turn moves the harness clock by 0.2 and then waits up to 0.2 for the card, so both the
    // timed steps and the work off the main thread get their turn. The steady clock bounds the
    // loop even if the system time changes.
    while (!carded && std::chrono::steady_clock::now() < deadline) {
        harness->advance(0.2);
        carded = harness->waitUntil([&] { return harness->findByText("扫码成功") != nullptr; }, 0.2);
    }
    ASSERT_TRUE(carded) << "the code in the picture was read";
    ASSERT_TRUE(harness->tap("确认登录"));
    // The wait comes first because front() needs at least one request. A body without the key
    // yields "", which fails the comparison instead of throwing.
    waitForRequests("POST", "/cs/qrcode/confirm", 1);
    EXPECT_EQ(backend().requests("POST", "/cs/qrcode/confirm").front().json().value("qr_token", ""), "cs_qr_demo0001");
}

} // namespace
