#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/QRCode/QRCodeScannerViewController.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureMetadataOutput.h"
#include "platform/media/capture/CaptureVideoPreviewLayer.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/ui/views/View.h"
#include "support/PostScreenTest.h"

namespace qrtest {

// The scanner pushed onto a navigation stack over a plain screen, as the Home tab and account
// security push it, with the test frame source as the camera and camera access as a test pins it.
class ScannerTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        source = media::TestFrameSource::make();
        media::CaptureDevice::installTestVideoSource(source);
        media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, media::AuthorizationStatus::Authorized);
    }
    void TearDown() override {
        scanner.reset();
        PostScreenTest::TearDown();
        media::CaptureDevice::installTestVideoSource(nullptr);
        media::CaptureDevice::setAuthorizationOverride(media::MediaType::Video, std::nullopt);
        media::CaptureDevice::setAccessPrompt(nullptr);
    }

    // Pushes a new scanner and lets it appear; with a camera, waits until it runs.
    void openScanner(bool waitForCamera = true) {
        if (!navigation) show(std::make_shared<ui::ViewController>());
        scanner = std::make_shared<QRCodeScannerViewController>();
        navigation->pushViewController(scanner, false);
        harness->advance(0.1);
        if (waitForCamera) waitForCameraRunning(true);
    }
    // The camera starts off the main thread, on the shared worker pool: the bound is generous for a
    // loaded machine. A camera that runs is given a picture, as a real one gives them at once: a
    // start waits for its first picture, and without one stops the camera after a while.
    void waitForCameraRunning(bool running) {
        EXPECT_TRUE(
            harness->waitUntil([&] { return scanner->session() && scanner->session()->isRunning() == running; }, 30))
            << "the camera " << (running ? "runs" : "stops");
        if (running && source) {
            EXPECT_TRUE(showPicture()) << "a picture reaches the preview";
        }
        harness->drain();
        harness->layout();
    }
    // Gives the test camera (`source`, unless a test took another) a plain picture until the
    // screen's preview shows it (the camera takes pictures once its start has reached the device);
    // false when none reached it.
    bool showPicture() {
        media::CaptureVideoPreviewLayer* preview = nullptr;
        for (const auto& layer : scanner->view()->layer().sublayers()) {
            preview = dynamic_cast<media::CaptureVideoPreviewLayer*>(layer.get());
            if (preview) break;
        }
        if (!preview) return false;
        const auto picture = media::TestPattern::frame(64, 48, ++picturesGiven);
        return harness->waitUntil([&] {
            if (preview->currentFrame() == picture) return true;
            source->push(picture);
            return preview->currentFrame() == picture;
        });
    }
    // The camera finds codes with these texts in one picture (none: a code without a text).
    void detect(const std::vector<std::optional<std::string>>& texts) {
        std::vector<std::shared_ptr<media::MetadataObject>> objects;
        for (const auto& text : texts)
            objects.push_back(std::make_shared<media::MetadataMachineReadableCodeObject>(
                media::MetadataObjectType::QRCode, text, std::vector<core::Point>{}));
        auto output = media::CaptureMetadataOutput::make();
        scanner->metadataOutput(*output, objects);
        harness->layout();
    }
    void detect(const std::string& text) { detect(std::vector<std::optional<std::string>>{text}); }

    // A text shown whole, wherever its lines break.
    bool shows(const std::string& text) { return messageShowing(text) != nullptr; }
    ui::View* messageShowing(const std::string& text, bool whole = true) {
        return harness->find([&](const ui::View& view) {
            std::string shown = testsupport::ScreenHarness::text(view).value_or("");
            std::erase(shown, '\n');
            return (whole ? shown == text : shown.find(text) != std::string::npos) &&
                   !testsupport::ScreenHarness::isHidden(view);
        });
    }
    bool showsContaining(const std::string& text) { return messageShowing(text, false) != nullptr; }

    std::shared_ptr<media::TestFrameSource> source;
    std::uint32_t picturesGiven = 0;
    std::shared_ptr<QRCodeScannerViewController> scanner;
};

} // namespace qrtest
