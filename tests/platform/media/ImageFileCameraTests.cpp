#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/capture/SyntheticDevices.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"
#include "support/ManualClockTest.h"
#include "support/TempHome.h"

namespace {

class ImageFileCameraTest : public testsupport::ManualClockTest {
protected:
    void writePicture(int width, int height) {
        ui::PixelBuffer pixels(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.setPixel(x, y,
                                x < width / 2 ? ui::PixelBuffer::Rgba{255, 0, 0, 255}
                                              : ui::PixelBuffer::Rgba{0, 0, 255, 255});
        const auto png = ui::Image::fromPixels(pixels)->pngData();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // Advances the clock a picture at a time until `count` frames came. The pictures are made off
    // the main thread (the first one decodes and scales the file), so the bound is real time, and
    // generous for a loaded machine.
    std::vector<media::VideoFramePtr> frames(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex);
                if (received.size() >= count) return received;
            }
            advance(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard lock(mutex);
        return received;
    }

    testsupport::TempHome home;
    std::filesystem::path file = home.path() / "code.png";
    std::mutex mutex;
    std::vector<media::VideoFramePtr> received;
};

} // namespace

// A picture larger than the format is scaled once to fit in it, keeping its proportions, and
// every frame shows those same pixels (no copy a frame) at its own time.
TEST_F(ImageFileCameraTest, ABigPictureIsScaledOnceToTheFormatAndItsFramesShareIt) {
    writePicture(2000, 1000);
    auto camera = media::ImageFileCamera::make(file);
    camera->setActiveFormat({640, 480, 10});
    ASSERT_TRUE(camera->startVideo([this](const media::VideoFramePtr& frame) {
        std::lock_guard lock(mutex);
        received.push_back(frame);
    }));
    const auto got = frames(3);
    camera->stop();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0]->width(), 640);
    EXPECT_EQ(got[0]->height(), 320);
    EXPECT_EQ(got[0]->data(), got[2]->data()) << "the frames share the scaled picture";
    EXPECT_LT(got[0]->time(), got[2]->time());
    const auto pixels = got[0]->pixels();
    EXPECT_EQ(pixels.pixel(10, 160), (ui::PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels.pixel(630, 160), (ui::PixelBuffer::Rgba{0, 0, 255, 255}));
}
