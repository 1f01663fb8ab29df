/*
 * Checks how the two hosts treat the screen they draw for. The headless host is stepped by hand:
 * each renderFrame() returns the rectangles it redrew, and the pixels, the PNG and the clipboard
 * are then read back. The window host is just built and destroyed, to compare the process-wide
 * main screen before, during and after its life.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/host/HeadlessHost.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/images/Image.h"
#include "support/ManualClockTest.h"

using ui::Color;
using ui::Rect;

namespace {

class HostTest : public testsupport::ManualClockTest {};

TEST_F(HostTest, HeadlessHostDrawsOnlyWhatChangedAndWritesPng) {
    ui::HeadlessHost host({100, 200}, 2);
    host.window().setBackgroundColor(Color(0, 0, 0));
    auto tile = std::make_shared<ui::View>(Rect(10, 10, 20, 20));
    tile->setBackgroundColor(Color(1, 0, 0));
    host.window().addSubview(tile);

    EXPECT_FALSE(host.renderFrame().empty());
    EXPECT_EQ(host.pixels().width(), 200);
    // The tile spans 10 to 30 points on both axes, 20 to 60 pixels at scale 2, so this pixel is
    // its middle.
    EXPECT_EQ(host.pixels().pixel(40, 40), (ui::PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(host.renderFrame().empty());

    tile->setBackgroundColor(Color(0, 1, 0));
    const auto rects = host.renderFrame();
    ASSERT_FALSE(rects.empty());
    // A rectangle for the whole window would be at least 100 by 200, well over this bound of 1600.
    for (const Rect& r : rects) EXPECT_LE(r.width() * r.height(), 40 * 40);
    EXPECT_EQ(host.pixels().pixel(40, 40), (ui::PixelBuffer::Rgba{0, 255, 0, 255}));

    const auto path = std::filesystem::temp_directory_path() / ("orv-host-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(host.writePng(path));
    auto image = ui::Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().pixel(40, 40), (ui::PixelBuffer::Rgba{0, 255, 0, 255}));
    std::filesystem::remove(path);
    // No folder can be made under /proc, so the write fails and says so.
    EXPECT_FALSE(host.writePng("/proc/none/x.png"));

    host.clipboard().setText("邀请码 ABC123");
    EXPECT_EQ(host.clipboard().text(), "邀请码 ABC123");
}

// Hairlines and picture sizes read the main screen: it has the window's scale while the window
// exists, and its own again after.
TEST_F(HostTest, WindowHostLendsItsScaleToTheMainScreen) {
    const ui::Screen before = ui::Screen::main();
    {
        ui::WindowHost::Options options;
        options.size = {320, 600};
        options.scale = 2;
        ui::WindowHost host(options);
        EXPECT_EQ(ui::Screen::main().scale, 2);
        EXPECT_EQ(ui::Screen::main().bounds, ui::Rect(0, 0, 320, 600));
        EXPECT_EQ(ui::Screen::main().pixels({30, 10}), ui::Size(60, 20));
    }
    EXPECT_EQ(ui::Screen::main().scale, before.scale);
    EXPECT_EQ(ui::Screen::main().bounds, before.bounds);
}

} // namespace
