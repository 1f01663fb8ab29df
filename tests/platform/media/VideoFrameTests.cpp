// A video frame's pixels: shared by copies until written, and a frame filled on its first read.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/VideoFrame.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"

namespace {

// A copy of a frame shares its pixels until the copy is written to.
TEST(VideoFrameTest, CopiesShareTheirPixelsUntilWritten) {
    media::VideoFrame frame(4, 2, 1.0);
    frame.data()[0] = 7;
    media::VideoFrame copy(frame);
    const media::VideoFrame& reading = copy;
    EXPECT_EQ(reading.data(), static_cast<const media::VideoFrame&>(frame).data());
    copy.data()[0] = 9;
    EXPECT_NE(reading.data(), static_cast<const media::VideoFrame&>(frame).data());
    EXPECT_EQ(static_cast<const media::VideoFrame&>(frame).data()[0], 7);
    EXPECT_EQ(reading.data()[0], 9);
}

// A 4 x 2 frame whose pixels are written (blue 200) the first time they are read, counting the
// times that happens.
std::shared_ptr<media::VideoFrame> filledOnFirstRead(std::shared_ptr<std::atomic<int>> fills) {
    constexpr std::size_t bytes = 4 * 2 * 4;
    return media::VideoFrame::forOverwrite(4, 2, 0.5, std::make_shared_for_overwrite<std::uint8_t[]>(bytes), bytes,
                                           [fills](std::uint8_t* pixels) {
                                               ++*fills;
                                               for (std::size_t i = 0; i < bytes; i += 4) {
                                                   pixels[i] = 200;
                                                   pixels[i + 1] = pixels[i + 2] = 0;
                                                   pixels[i + 3] = 0xFF;
                                               }
                                           });
}

// Every way of getting at a frame's pixels runs its first read once, before it gets them; an image
// that draws the frame reads them only when drawn.
TEST(VideoFrameTest, AFrameFilledOnFirstReadIsFilledOnceBeforeAnyoneGetsItsPixels) {
    struct Way {
        const char* name;
        std::function<std::uint8_t(const std::shared_ptr<media::VideoFrame>&)> blue;
    };
    const Way ways[] = {
        {"reading its bytes", [](const auto& frame) { return std::as_const(*frame).data()[0]; }},
        {"reading a row", [](const auto& frame) { return std::as_const(*frame).row(1)[4]; }},
        {"its pixels as RGBA", [](const auto& frame) { return frame->pixels().pixel(3, 1).b; }},
        {"writing to it", [](const auto& frame) { return frame->data()[0]; }},
        {"reading a copy",
         [](const auto& frame) {
             const media::VideoFrame copy(*frame);
             return copy.data()[0];
         }},
        {"an image of it", [](const auto& frame) { return media::imageFromFrame(frame)->pixels().pixel(0, 0).b; }},
        {"an image drawing it, drawn",
         [](const auto& frame) { return media::imageDrawingFrame(frame)->pixels().pixel(2, 0).b; }},
    };
    for (const auto& way : ways) {
        auto fills = std::make_shared<std::atomic<int>>(0);
        auto frame = filledOnFirstRead(fills);
        ASSERT_TRUE(frame);
        EXPECT_EQ(*fills, 0) << way.name;
        EXPECT_EQ(way.blue(frame), 200) << way.name;
        EXPECT_EQ(*fills, 1) << way.name;
        EXPECT_EQ(way.blue(frame), 200) << way.name;
        EXPECT_EQ(*fills, 1) << way.name << ": once";
    }

    auto fills = std::make_shared<std::atomic<int>>(0);
    auto frame = filledOnFirstRead(fills);
    const auto image = media::imageDrawingFrame(frame);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 4);
    EXPECT_EQ(*fills, 0) << "an image drawing the frame, not drawn, has not read it";
    // Readers on several threads at once: one fills, every one sees the pixels.
    std::vector<std::thread> readers;
    std::atomic<int> right{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            if (std::as_const(*frame).data()[8] == 200) ++right;
        });
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(right, 4);
    EXPECT_EQ(*fills, 1);
}

} // namespace
