#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/core/DispatchQueue.h"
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
    EXPECT_EQ(host.pixels().pixel(40, 40), (ui::PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(host.renderFrame().empty());

    tile->setBackgroundColor(Color(0, 1, 0));
    const auto rects = host.renderFrame();
    ASSERT_FALSE(rects.empty());
    for (const Rect& r : rects) EXPECT_LE(r.width() * r.height(), 40 * 40);
    EXPECT_EQ(host.pixels().pixel(40, 40), (ui::PixelBuffer::Rgba{0, 255, 0, 255}));

    const auto path = std::filesystem::temp_directory_path() / ("orv-host-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(host.writePng(path));
    auto image = ui::Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().pixel(40, 40), (ui::PixelBuffer::Rgba{0, 255, 0, 255}));
    std::filesystem::remove(path);
    EXPECT_FALSE(host.writePng("/proc/none/x.png"));

    host.clipboard().setText("邀请码 ABC123");
    EXPECT_EQ(host.clipboard().text(), "邀请码 ABC123");
}

// Records what the window host hands on, and stops it at the end of a tap.
class Recorder : public ui::TouchSink, public ui::TextInputSink {
public:
    explicit Recorder(ui::WindowHost& host) : host_(host) {}
    void touchBegan(core::Point p) override { events.push_back("began " + str(p)); }
    void touchMoved(core::Point p) override { events.push_back("moved " + str(p)); }
    void touchEnded(core::Point p) override {
        events.push_back("ended " + str(p));
        host_.stop();
    }
    void insertText(const std::string& text) override { events.push_back("text " + text); }
    void setMarkedText(const std::string& text, int) override { events.push_back("marked " + text); }
    std::vector<std::string> events;

private:
    static std::string str(core::Point p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    ui::WindowHost& host_;
};

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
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

TEST_F(HostTest, WindowHostTurnsTheMouseIntoOneFingerAndTextIntoTheSink) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!ui::WindowHost::displayAvailable()) GTEST_SKIP() << "no SDL video driver here";
    ui::WindowHost::Options options;
    options.scale = 2;
    ui::WindowHost host(options);
    Recorder recorder(host);
    host.setTouchSink(&recorder);
    host.setTextInputSink(&recorder);
    host.window().setBackgroundColor(Color(1, 1, 1));
    // Runs on the first turn of the run loop, once the window is open.
    core::DispatchQueue::main().async([] {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::snprintf(text.text.text, sizeof text.text.text, "%s", "你好");
        SDL_PushEvent(&text);
        pushMouse(SDL_MOUSEBUTTONDOWN, 20, 40);
        pushMouse(SDL_MOUSEMOTION, 60, 40);
        pushMouse(SDL_MOUSEBUTTONUP, 60, 80);
    });
    ASSERT_TRUE(host.run());
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"text 你好", "began 10,20", "moved 30,20", "ended 30,40"}));
}

} // namespace
