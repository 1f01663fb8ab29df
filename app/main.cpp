// The program: runs the application with AppDelegate, in a desktop window, or headless through
// its start-up on a manual clock, writing snapshots of what the window shows.
//
//   orvelanthrium                          a window (headless when no display can be opened)
//   orvelanthrium --headless --snapshots DIR
//   orvelanthrium --first-frame            starts headless, draws the first frame, prints when it
//                                          was drawn and where the time went, and exits
//   orvelanthrium --first-frame-in-window  the same in the window: exits once the first frame is
//                                          on the display (fails when no display can be opened)
//   orvelanthrium --screen NAME            the window, signed in, showing the screen of that name
//                                          (Navigation/ScreenNames.h) over the main tabs
//   orvelanthrium --list-screens           prints every screen's name and title, and exits
//   orvelanthrium --forget-session         starts signed out: the session kept from an earlier run
//                                          is forgotten (scripts/run --reset, whose back end forgot it)
//
// In a window it draws at the desktop's scale (from the display's DPI), and with
// ORV_AUTOMATION_SOCKET set it answers where its views are on that socket (platform/host/
// AutomationHook.h), for the window walk test.

#include <link.h>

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
#include "Navigation/ScreenNames.h"
#include "Services/CacheService.h"
#include "ViewModels/ProfileViewModel.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/FirstFrame.h"
#include "platform/core/RunLoop.h"
#include "platform/host/AutomationHook.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SDLAudioDevice.h"
#include "platform/host/WindowHost.h"
#include "platform/media/capture/CaptureStillCamera.h"
#include "platform/render/LayerRenderer.h"
#include "platform/services/PushService.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/input/ScrollWheelRouter.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/text/SystemFonts.h"
#include "platform/ui/views/Window.h"

namespace {

struct Options {
    bool headless = false;
    bool firstFrame = false;
    bool firstFrameInWindow = false;
    bool listScreens = false;
    bool forgetSession = false;
    std::string screen;
    std::filesystem::path snapshots = "snapshots";
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--snapshots" && i + 1 < argc) {
            options.snapshots = argv[++i];
        } else if (argument == "--first-frame") {
            options.firstFrame = true;
        } else if (argument == "--first-frame-in-window") {
            options.firstFrameInWindow = true;
        } else if (argument == "--list-screens") {
            options.listScreens = true;
        } else if (argument == "--forget-session") {
            options.forgetSession = true;
        } else if (argument == "--screen" && i + 1 < argc) {
            options.screen = argv[++i];
            if (!ScreenNames::find(options.screen)) {
                std::fprintf(stderr,
                             "no screen is named \"%s\": bash scripts/run --list lists the names (and this "
                             "program's --list-screens)\n",
                             argv[i]);
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr,
                         "usage: %s [--headless] [--snapshots DIR] [--first-frame] [--first-frame-in-window] "
                         "[--screen NAME] [--list-screens] [--forget-session]\n",
                         argv[0]);
            return std::nullopt;
        }
    }
    return options;
}

// The shared application with the push stand-in and a new AppDelegate as its delegate.
std::shared_ptr<AppDelegate> startApplication(const std::shared_ptr<ui::Window>& window) {
    ui::Application& application = ui::Application::shared();
    services::PushService::install(application);
    auto delegate = std::make_shared<AppDelegate>();
    application.setDelegate(delegate);
    delegate->setWindowProvider([window] { return window; });
    delegate->didFinishLaunching();
    return delegate;
}

// Shows the screen named `name` over the main tabs, signed in: with the stored session when there
// is one, else with the account in ORV_SCREEN_PHONE and ORV_SCREEN_PASSWORD (scripts/run gives the
// sample back end's). When signing in fails, the program goes on as it starts, at its sign-in.
void openNamedScreen(const std::shared_ptr<ui::Window>& window, const std::string& name) {
    const ScreenNames::NamedScreen* screen = ScreenNames::find(name);
    if (!screen) return;
    if (CacheService::shared().isLoggedIn()) {
        ScreenNames::open(*window, *screen);
        return;
    }
    const char* phone = std::getenv("ORV_SCREEN_PHONE");
    const char* password = std::getenv("ORV_SCREEN_PASSWORD");
    if (!phone || !*phone || !password || !*password) {
        std::fprintf(stderr, "[run] not signed in, and ORV_SCREEN_PHONE and ORV_SCREEN_PASSWORD are not set: "
                             "sign in, then open the screen again\n");
        return;
    }
    auto model = std::make_shared<ProfileViewModel>();
    std::weak_ptr<ui::Window> weakWindow = window;
    model->login(phone, password, [model, weakWindow, screen](bool signedIn) {
        std::shared_ptr<ui::Window> shown = weakWindow.lock();
        if (!signedIn) {
            std::fprintf(stderr, "[run] the account could not sign in: the program starts at its sign-in\n");
            return;
        }
        if (shown) ScreenNames::open(*shown, *screen);
    });
}

bool writeSnapshot(ui::HeadlessHost& host, const std::filesystem::path& file) {
    if (auto written = host.writePng(file); !written) {
        std::fprintf(stderr, "[run] could not write %s: %s\n", file.c_str(), written.error().c_str());
        return false;
    }
    std::printf("[run] wrote %s\n", file.c_str());
    return true;
}

// Start-up on a manual clock: the splash at 0, 1.0 and 2.0 s, the screen it routes to, the window
// after the update check, and the main tab bar.
int runHeadless(const std::filesystem::path& folder) {
    std::shared_ptr<core::ManualClock> clock = core::ManualClock::installNew();
    core::RunLoop& loop = core::RunLoop::main();
    ui::HeadlessHost host;
    std::shared_ptr<AppDelegate> delegate = startApplication(host.windowPtr());
    loop.runPending();

    bool ok = writeSnapshot(host, folder / "01-splash-0.0s.png");
    core::FirstFrame::shown();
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

using StartClock = std::chrono::steady_clock;

// The shared libraries the process has mapped now (the loader and the kernel's vDSO included).
int sharedLibrariesMapped() {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* counted) {
            if (info->dlpi_name && *info->dlpi_name) ++*static_cast<int*>(counted);
            return 0;
        },
        &count);
    return count;
}

// Those mapped before main: the program's own and what they bring.
int librariesLinked = 0;

double millisecondsSince(StartClock::time_point from) {
    return std::chrono::duration<double, std::milli>(StartClock::now() - from).count();
}

// Times start-up in steps: each lap() answers the milliseconds since the one before (the first,
// since main started).
class StartupLaps {
public:
    explicit StartupLaps(StartClock::time_point mainStarted) : mainStarted_(mainStarted), step_(mainStarted) {}
    double lap() {
        const double taken = millisecondsSince(step_);
        step_ = StartClock::now();
        return taken;
    }
    double sinceMain() const { return millisecondsSince(mainStarted_); }

private:
    StartClock::time_point mainStarted_;
    StartClock::time_point step_;
};

// Start-up to the first frame, headless on a manual clock, timed in steps from the start of main;
// one line on standard output says when the frame was drawn and what each step took (in ms):
//   [run] first frame drawn 41.2 ms after main: platform 0.3, launch 12.0, layout 3.1, draw 25.8,
//         appearance 0.0, linked 32, libraries 40
// (appearance: how long the first window waited for the desktop's colour scheme, within the steps
// before it; the last two, how many shared libraries were mapped when main started, and by the
// frame).
int runFirstFrame(StartupLaps laps) {
    const double platform = laps.lap();
    core::ManualClock::installNew();
    ui::HeadlessHost host;
    host.prepareFirstFrame();
    std::shared_ptr<AppDelegate> delegate = startApplication(host.windowPtr());
    core::RunLoop::main().runPending();
    const double launch = laps.lap();
    host.window().layoutIfNeeded();
    const double layout = laps.lap();
    host.renderFrame();
    const double draw = laps.lap();
    std::printf("[run] first frame drawn %.1f ms after main: platform %.1f, launch %.1f, layout %.1f, draw %.1f, "
                "appearance %.1f, linked %d, libraries %d\n",
                laps.sinceMain(), platform, launch, layout, draw, ui::desktopColorSchemeWaitedMilliseconds(),
                librariesLinked, sharedLibrariesMapped());
    std::fflush(stdout);
    core::Clock::install(nullptr);
    // Ends at once, as a measurement should: the launch's first requests may still be under way on
    // the network thread, and tearing the libraries down beneath them is no part of a start-up.
    std::quick_exit(0);
}

// In the window. With `firstFrameOnly`, prints one line when the first frame is on the display and
// what each step took (in ms), and exits:
//   [run] first frame presented 60.2 ms after main: platform 0.3, display 4.1, window 1.0,
//         launch 40.0, open 9.8, queue 0.4, draw 3.0, present 2.0, appearance 0.0, linked 32,
//         libraries 70
int runWindowed(StartupLaps laps, double platform, double display, bool firstFrameOnly, const std::string& screen) {
    ui::WindowHost host({.title = "Orvelanthrium"});
    const double window = laps.lap();
    ui::EventDispatcher dispatcher(host.window());
    ui::ScrollWheelRouter scrolling(host.window());
    host.setTouchSink(&dispatcher);
    host.setScrollSink(&scrolling);
    host.setTextInputSink(&dispatcher);

    std::shared_ptr<AppDelegate> delegate = startApplication(host.windowPtr());
    if (!screen.empty()) openNamedScreen(host.windowPtr(), screen);
    // Only tests that drive the window with real input turn it on (ORV_AUTOMATION_SOCKET).
    const std::unique_ptr<ui::AutomationHook> automation = ui::AutomationHook::fromEnvironment(host.windowPtr());
    if (!firstFrameOnly) {
        host.setFirstFrameHandler([](const ui::WindowHost::FirstFrameTimes&) { core::FirstFrame::shown(); });
    } else {
        const double launch = laps.lap();
        host.setFirstFrameHandler(
            [laps, platform, display, window, launch](const ui::WindowHost::FirstFrameTimes& times) {
                std::printf("[run] first frame presented %.1f ms after main: platform %.1f, display %.1f, window %.1f, "
                            "launch %.1f, open %.1f, queue %.1f, draw %.1f, present %.1f, appearance %.1f, linked %d, "
                            "libraries %d\n",
                            laps.sinceMain(), platform, display, window, launch, times.open, times.queue, times.draw,
                            times.present, ui::desktopColorSchemeWaitedMilliseconds(), librariesLinked,
                            sharedLibrariesMapped());
                std::fflush(stdout);
                // As for the headless first frame: the measurement ends here, nothing is torn down.
                std::quick_exit(0);
            });
    }
    const bool ran = host.run();

    host.setTouchSink(nullptr);
    host.setScrollSink(nullptr);
    host.setTextInputSink(nullptr);
    return ran ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // First, while no other thread reads the environment.
    ui::keepSoundClientFilesInAppHome();
    StartupLaps laps(StartClock::now());
    librariesLinked = sharedLibrariesMapped();
    // Fontconfig's set-up runs on its own thread while the rest starts; the first label waits on it.
    ui::startLoadingSystemFonts();
    // So does the desktop's colour scheme, which the first window waits for.
    ui::startReadingDesktopColorScheme();
    // Libraries the first frame does not need (the network's, for the launch's first request) load
    // once it is shown.
    core::FirstFrame::holdBackgroundWork();
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) return 2;
    if (options->listScreens) {
        for (const ScreenNames::NamedScreen& screen : ScreenNames::all())
            std::printf("%-24.*s %.*s\n", static_cast<int>(screen.name.size()), screen.name.data(),
                        static_cast<int>(screen.title.size()), screen.title.data());
        return 0;
    }
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    media::CaptureStillCamera::install();
    // Before the launch reads it: a screen by name then signs in anew as it does on a first run.
    if (options->forgetSession) CacheService::shared().clearUser();

    if (options->firstFrame) return runFirstFrame(laps);
    if (!options->headless) {
        const double platform = laps.lap();
        std::string why;
        const bool windowed = ui::WindowHost::displayAvailable(&why);
        const double display = laps.lap();
        if (windowed) return runWindowed(laps, platform, display, options->firstFrameInWindow, options->screen);
        if (options->firstFrameInWindow || !options->screen.empty()) {
            std::fprintf(stderr, "[run] no display (%s): there is no window to draw %s in\n", why.c_str(),
                         options->screen.empty() ? "a first frame" : "the screen");
            return 1;
        }
        std::printf("[run] no display (%s): running headless, snapshots in %s\n", why.c_str(),
                    options->snapshots.c_str());
    }
    return runHeadless(options->snapshots);
}
