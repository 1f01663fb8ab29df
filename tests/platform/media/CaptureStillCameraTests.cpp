/*
 * Checks that a still camera answers with a picture from the default video device, or with a
 * reason when access is denied or the device cannot start. The camera is a picture file in a
 * temporary home, chosen through user defaults, so no hardware is needed. take() makes a request
 * and moves the manual clock until the callback has filled the fixture's fields, which the tests
 * then read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MediaTestSupport.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/CaptureStillCamera.h"
#include "platform/ui/images/Image.h"
#include "support/LayoutCheck.h"
#include "support/ManualClockTest.h"
#include "support/TempHome.h"

using media::CaptureDevice;
using media::MediaType;

namespace {

class CaptureStillCameraTest : public testsupport::ManualClockTest {
protected:
    void TearDown() override {
        CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
        testsupport::ManualClockTest::TearDown();
    }
    // Takes a picture, moving the clock on until the camera answers.
    bool take(media::CaptureStillCamera& camera) {
        // Cleared before each request, so that a second take() cannot pass on the answer or
        // picture of the first.
        answered = false;
        picture.reset();
        failure.clear();
        camera.takePicture([this](std::shared_ptr<ui::Image> taken, std::string why) {
            answered = true;
            picture = std::move(taken);
            failure = std::move(why);
        });
        // At most 100 steps of 0.1 s, ten seconds on the manual clock, ending as soon as the
        // callback has run. With no answer by then take() returns false, which is why the tests
        // assert on it before they look at `picture` or `failure`.
        for (int step = 0; step < 100 && !answered; ++step) {
            advance(0.1);
            mediatest::waitUntil([&] { return answered; }, 0.05);
        }
        return answered;
    }

    // The default camera shows a picture file of one `color`, and the app may use it.
    void useAllowedPictureCamera(const ui::Color& color) {
        const auto file = home.path() / "photo.png";
        const auto png = ui::Image::fromColor(color, {64, 48})->pngData();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the setting below names it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // An installed source comes before every camera and would hide the picture file.
        CaptureDevice::installTestVideoSource(nullptr);
        core::UserDefaults::standard().setString(CaptureDevice::imageFileCameraKey, file.string());
        // Pinned, so the outcome does not depend on a stored answer or a prompt.
        CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Authorized);
    }

    testsupport::TempHome home;
    bool answered = false;
    std::shared_ptr<ui::Image> picture;
    std::string failure;
};

TEST_F(CaptureStillCameraTest, APictureComesFromTheDefaultCameraOnceAllowed) {
    useAllowedPictureCamera(ui::Color(1, 0, 0, 1));

    media::CaptureStillCamera camera;
    EXPECT_TRUE(camera.isAvailable()) << "the image-file camera counts as a camera";
    ASSERT_TRUE(take(camera));
    ASSERT_TRUE(picture) << failure;
    const ui::PixelBuffer pixels = picture->pixels();
    ASSERT_GT(pixels.width(), 0);
    // Pure red would be 255, 0, 0. The bounds below leave room for small colour changes on the way
    // through the camera.
    const auto centre = pixels.pixel(pixels.width() / 2, pixels.height() / 2);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 60);
    ASSERT_TRUE(take(camera)) << "the camera was let go after the first picture";
    EXPECT_TRUE(picture) << failure;

    // Only the permission changes; the picture file and the camera object stay as they were, so
    // the refusal alone explains the missing picture.
    CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Denied);
    ASSERT_TRUE(take(camera));
    EXPECT_FALSE(picture);
    EXPECT_FALSE(failure.empty()) << "a refusal says why";
}

// A camera that cannot start (here, one already in use) is reported in the user's words; the
// device's own English words, which name it, go to the log.
TEST_F(CaptureStillCameraTest, ACameraThatCannotStartSaysSoInTheUsersWords) {
    useAllowedPictureCamera(ui::Color(0, 0, 1, 1));
    const std::shared_ptr<CaptureDevice> busy = CaptureDevice::defaultDevice(MediaType::Video);
    ASSERT_TRUE(busy);
    // A device serves one consumer at a time. This one takes the place first, so the still
    // camera's own start is refused.
    ASSERT_TRUE(busy->startVideo([](const media::VideoFramePtr&) {}));

    media::CaptureStillCamera camera;
    ASSERT_TRUE(take(camera));
    // Released only after the answer has come; stopping earlier would let the still camera start.
    busy->stop();
    EXPECT_FALSE(picture);
    EXPECT_EQ(failure, "相机无法启动，请稍后再试");
    // The exact text is checked above; this also passes it through the shared check for words left
    // untranslated, where std::nullopt means none was found.
    EXPECT_EQ(testsupport::untranslatedWord(failure), std::nullopt) << failure;
}

} // namespace
