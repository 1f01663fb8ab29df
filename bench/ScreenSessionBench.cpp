// A long session in one process, as a user who opens many screens meets it: signed in to the
// sample back end (tools/sample-backend), the main tabs in one window, every screen of the screen
// table (app/Navigation/ScreenNames.cpp) opened in turn as its name opens it (a tab's own screen
// selected, any other pushed over Home), shown until its replies are in and handled, then left
// (back to Home), 500 screens in all. Each hundred prints the time a screen took, on the clock and
// in processor time, and the heap in use and the resident memory at its end. A session stays fast
// when the last hundred is within a tenth of the first: the counters say how far each moved
// (growth_time_pct, growth_heap_pct, growth_rss_pct).
//
//   ORV_SOURCE_DIR=$PWD build/bench/bench/ScreenSessionBench
//   ORV_SESSION_SCREENS=1000 ... (another length, in hundreds)
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Navigation/MainTabBarController.h"
#include "Navigation/ScreenNames.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/core/RunLoop.h"
#include "platform/media/capture/CaptureStillCamera.h"
#include "platform/render/LayerRenderer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

constexpr int perBlock = 100;

int screensInSession() {
    const char* asked = std::getenv("ORV_SESSION_SCREENS");
    const int screens = asked ? std::atoi(asked) : 500;
    return std::max(perBlock, screens / perBlock * perBlock);
}

double processSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double heapMiB() { return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Block {
    double msPerScreen = 0;
    double cpuMsPerScreen = 0;
    double heap = 0;
    double resident = 0;
};

// Lets what the screen asked for come back and be handled, the clock past the animations.
void settle(testsupport::ScreenHarness& harness) {
    for (int round = 0; round < 2; ++round) {
        (void)harness.waitUntilQuiet(30);
        harness.advance(0.5);
    }
    (void)harness.waitUntilQuiet(30);
}

void SessionOfManyScreens(benchmark::State& state) {
    testsupport::TempHome home;
    testsupport::SampleBackend backend;
    if (!backend.running()) {
        state.SkipWithError(("the sample back end did not start: " + backend.failure()).c_str());
        return;
    }
    testsupport::ScreenHarness::setBaseURLInjector(
        [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
    NetworkService::setBaseURLOverride(backend.baseURL());
    std::vector<Block> blocks;
    {
        testsupport::ScreenHarness harness;
        if (!testsupport::signInAsSampleAccount(harness)) {
            state.SkipWithError("the sample account did not sign in");
            return;
        }
        auto tabs = std::make_shared<MainTabBarController>();
        harness.setRoot(tabs);
        settle(harness);
        const auto names = ScreenNames::all();
        const int screens = screensInSession();
        for (auto _ : state) {
            auto started = std::chrono::steady_clock::now();
            double cpuStarted = processSeconds();
            for (int opened = 0; opened < screens; ++opened) {
                const ScreenNames::NamedScreen& named = names[static_cast<std::size_t>(opened) % names.size()];
                auto* homeStack = dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
                if (named.tab) {
                    tabs->setSelectedIndex(*named.tab);
                } else if (homeStack) {
                    std::shared_ptr<ui::ViewController> shown = named.make();
                    shown->setHidesBottomBarWhenPushed(true);
                    homeStack->pushViewController(std::move(shown), true);
                }
                settle(harness);
                // Left: what it presented closed, back to Home. A screen that moved the window on
                // (the launch page hands over to the tabs) gives the tabs back their place.
                Toast::hide();
                while (ui::ViewController* top = harness.topViewController()) {
                    if (!top->presentingViewController()) break;
                    top->dismiss(false);
                }
                if (harness.window().rootViewController() != tabs) harness.setRoot(tabs);
                tabs->setSelectedIndex(0);
                if (homeStack) homeStack->popToRootViewController(true);
                settle(harness);
                if ((opened + 1) % perBlock == 0) {
                    const auto now = std::chrono::steady_clock::now();
                    const double cpuNow = processSeconds();
                    Block block;
                    block.msPerScreen = std::chrono::duration<double, std::milli>(now - started).count() / perBlock;
                    block.cpuMsPerScreen = (cpuNow - cpuStarted) * 1000 / perBlock;
                    block.heap = heapMiB();
                    block.resident = residentMiB();
                    blocks.push_back(block);
                    std::fprintf(
                        stderr,
                        "[session] screens %4d-%4d: %7.1f ms a screen (%7.1f ms of processor time), heap %7.1f "
                        "MiB, resident %7.1f MiB\n",
                        opened + 2 - perBlock, opened + 1, block.msPerScreen, block.cpuMsPerScreen, block.heap,
                        block.resident);
                    started = std::chrono::steady_clock::now();
                    cpuStarted = processSeconds();
                }
            }
        }
        harness.setRoot(nullptr);
        settle(harness);
    }
    NetworkService::setBaseURLOverride(std::nullopt);
    testsupport::ScreenHarness::setBaseURLInjector(nullptr);
    CacheService::shared().clearUser();
    if (blocks.size() < 2) return;
    const Block& first = blocks.front();
    const Block& last = blocks.back();
    const auto growth = [](double from, double to) { return from > 0 ? (to - from) / from * 100 : 0; };
    state.counters["first_ms_a_screen"] = first.msPerScreen;
    state.counters["last_ms_a_screen"] = last.msPerScreen;
    state.counters["first_cpu_ms_a_screen"] = first.cpuMsPerScreen;
    state.counters["last_cpu_ms_a_screen"] = last.cpuMsPerScreen;
    state.counters["growth_time_pct"] = growth(first.msPerScreen, last.msPerScreen);
    state.counters["growth_cpu_pct"] = growth(first.cpuMsPerScreen, last.cpuMsPerScreen);
    state.counters["first_heap_MiB"] = first.heap;
    state.counters["last_heap_MiB"] = last.heap;
    state.counters["growth_heap_pct"] = growth(first.heap, last.heap);
    state.counters["growth_rss_pct"] = growth(first.resident, last.resident);
}

BENCHMARK(SessionOfManyScreens)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    media::CaptureStillCamera::install();
    // The build keeps the bundle's resources beside the program, one folder up from the benchmarks.
    std::error_code error;
    ui::Image::setResourcesDirectory(
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "Resources");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
