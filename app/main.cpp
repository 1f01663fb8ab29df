// The program: runs the application with AppDelegate, in a desktop window, or headless through
// its start-up on a manual clock, writing snapshots of what the window shows.
//
//   orvelanthrium                          a window (headless when no display can be opened)
//   orvelanthrium --headless --snapshots DIR
//   orvelanthrium --first-frame            starts headless, draws the first frame, prints when it
//                                          was drawn and where the time went, and exits
//
// In a window it draws at the desktop's scale (from the display's DPI), and with
// ORV_AUTOMATION_SOCKET set it answers where its views are on that socket (platform/host/
// AutomationHook.h), for the window walk test.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "AppDelegate.h"
#include "Navigation/MainTabBarController.h"
#include "Navigation/RootRouter.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/host/AutomationHook.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/WindowHost.h"
#include "platform/media/capture/CaptureStillCamera.h"
#include "platform/render/LayerRenderer.h"
#include "platform/services/PushService.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/input/ScrollWheelRouter.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/text/SystemFonts.h"
#include "platform/ui/views/Window.h"

namespace {

struct Options {
    bool headless = false;
    bool firstFrame = false;
    std::filesystem::path snapshots = "snapshots";
};

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--snapshots" && i + 1 < argc) {
            options.snapshots = argv[++i];
        } else if (argument == "--first-frame") {
            options.firstFrame = true;
        } else {
            std::fprintf(stderr, "usage: %s [--headless] [--snapshots DIR] [--first-frame]\n", argv[0]);
            return std::nullopt;
        }
    }
    return options;
}

// The shared application with the push stand-in and a new AppDelegate as its delegate.
std::shared_ptr<AppDelegate> startApplication(const std::shared_ptr<ui::Window>& window)
{
    ui::Application& application = ui::Application::shared();
    services::PushService::install(application);
    auto delegate = std::make_shared<AppDelegate>();
    application.setDelegate(delegate);
    delegate->setWindowProvider([window] { return window; });
    delegate->didFinishLaunching();
    return delegate;
}

bool writeSnapshot(ui::HeadlessHost& host, const std::filesystem::path& file)
{
    if (auto written = host.writePng(file); !written) {
        std::fprintf(stderr, "[run] could not write %s: %s\n", file.c_str(), written.error().c_str());
        return false;
    }
    std::printf("[run] wrote %s\n", file.c_str());
    return true;
}

// Start-up on a manual clock: the splash at 0, 1.0 and 2.0 s, the screen it routes to, the window
// after the update check, and the main tab bar.
int runHeadless(const std::filesystem::path& folder)
{
    std::shared_ptr<core::ManualClock> clock = core::ManualClock::installNew();
    core::RunLoop& loop = core::RunLoop::main();
    ui::HeadlessHost host;
    std::shared_ptr<AppDelegate> delegate = startApplication(host.windowPtr());
    loop.runPending();

    bool ok = writeSnapshot(host, folder / "01-splash-0.0s.png");
    clock->advance(1.0);
    ok &= writeSnapshot(host, folder / "02-splash-1.0s.png");
    clock->advance(1.0);
    ok &= writeSnapshot(host, folder / "03-splash-2.0s.png");
    clock->advance(RootRouter::rootTransitionDuration);
    ok &= writeSnapshot(host, folder / (RootRouter::isSignedIn() ? "04-main-tabs.png" : "04-sign-in.png"));

    // The update check leaves 0.6 s after routing; its reply comes over the network in real time.
    clock->advance(SplashViewController::updateCheckDelay - RootRouter::rootTransitionDuration + 0.01);
    ui::Window& window = host.window();
    loop.runUntil([&window] { return window.topmostViewController() != window.rootViewController().get(); }, 3.0);
    clock->advance(ui::ViewController::transitionDuration);
    ok &= writeSnapshot(host, folder / "05-after-update-check.png");

    ui::HeadlessHost tabsHost;
    tabsHost.window().setRootViewController(std::make_shared<MainTabBarController>());
    tabsHost.window().makeKeyAndVisible();
    loop.runPending();
    ok &= writeSnapshot(tabsHost, folder / "06-tab-bar.png");

    core::Clock::install(nullptr);
    return ok ? 0 : 1;
}

// Start-up to the first frame, headless on a manual clock, timed in steps from the start of main;
// one line on standard output says when the frame was drawn and what each step took (in ms):
//   [run] first frame drawn 41.2 ms after main: platform 0.3, launch 12.0, layout 3.1, draw 25.8
int runFirstFrame(std::chrono::steady_clock::time_point mainStarted)
{
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); };
    Clock::time_point step = mainStarted;
    auto lap = [&] {
        const double taken = since(step);
        step = Clock::now();
        return taken;
    };

    const double platform = lap();
    core::ManualClock::installNew();
    ui::HeadlessHost host;
    host.prepareFirstFrame();
    std::shared_ptr<AppDelegate> delegate = startApplication(host.windowPtr());
    core::RunLoop::main().runPending();
    const double launch = lap();
    host.window().layoutIfNeeded();
    const double layout = lap();
    host.renderFrame();
    const double draw = lap();
    std::printf("[run] first frame drawn %.1f ms after main: platform %.1f, launch %.1f, layout %.1f, draw %.1f\n",
                since(mainStarted), platform, launch, layout, draw);
    std::fflush(stdout);
    core::Clock::install(nullptr);
    // Ends at once, as a measurement should: the launch's first requests may still be under way on
    // the network thread, and tearing the libraries down beneath them is no part of a start-up.
    std::quick_exit(0);
}

int runWindowed()
{
    ui::WindowHost host;
    ui::EventDispatcher dispatcher(host.window());
    ui::ScrollWheelRouter scrolling(host.window());
    host.setTouchSink(&dispatcher);
    host.setScrollSink(&scrolling);
    host.setTextInputSink(&dispatcher);

    std::shared_ptr<AppDelegate> delegate = startApplication(host.windowPtr());
    // Only tests that drive the window with real input turn it on (ORV_AUTOMATION_SOCKET).
    const std::unique_ptr<ui::AutomationHook> automation = ui::AutomationHook::fromEnvironment(host.windowPtr());
    const bool ran = host.run();

    host.setTouchSink(nullptr);
    host.setScrollSink(nullptr);
    host.setTextInputSink(nullptr);
    return ran ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const auto mainStarted = std::chrono::steady_clock::now();
    // Fontconfig's set-up runs on its own thread while the rest starts; the first label waits on it.
    ui::startLoadingSystemFonts();
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options)
        return 2;
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    media::CaptureStillCamera::install();

    if (options->firstFrame)
        return runFirstFrame(mainStarted);
    if (!options->headless && ui::WindowHost::displayAvailable())
        return runWindowed();
    if (!options->headless)
        std::printf("[run] no display: running headless, snapshots in %s\n", options->snapshots.c_str());
    return runHeadless(options->snapshots);
}
