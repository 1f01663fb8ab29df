// A scripted walk through the kinds of screens the app shows, played by the screen harness the way
// a user would: push two screens, raise an alert and choose one of its actions, present a page
// sheet, dismiss it. In the desktop window each step stays about a second in sight; with no display
// it runs headless and writes a picture of each step.
//
//   walk-demo                    the desktop window (headless when no display can be opened, with
//                                the pictures in ./snapshots)
//   walk-demo --snapshots DIR    headless, with the pictures in DIR

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/WindowHost.h"
#include "platform/media/capture/CaptureStillCamera.h"
#include "platform/render/LayerRenderer.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"
#include "support/WalkScreen.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScreenHarness;
using testsupport::WalkScreen;

// How long each step stays in sight in the window.
constexpr double windowPause = 1.0;
// Headless, a step only has to let its animation end before its picture is taken.
constexpr double headlessPause = ui::ViewController::transitionDuration + 0.1;

struct Options {
    std::optional<fs::path> snapshots;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--snapshots" && i + 1 < argc) {
            options.snapshots = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--snapshots DIR]\n", argv[0]);
            return std::nullopt;
        }
    }
    return options;
}

struct Step {
    std::string name;
    // False when the harness could not do it (it says why).
    std::function<bool(ScreenHarness&)> act;
    // What the window must show once the step has settled.
    std::function<bool(const ScreenHarness&)> shows;
};

// The walk over `navigation`, which the harness has made the window's root.
std::vector<Step> walk(const std::shared_ptr<ui::NavigationController>& navigation) {
    auto sheet = std::make_shared<WalkScreen>("成员", "战队成员", ui::Color::systemTeal());
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet);
    const auto push = [navigation](std::string title, std::string line, ui::Color color) {
        return [=](ScreenHarness&) {
            navigation->pushViewController(std::make_shared<WalkScreen>(title, line, color), true);
            return true;
        };
    };
    const auto stackOf = [](std::size_t size) {
        return [size](const ScreenHarness& h) { return h.navigationStack().size() == size; };
    };
    return {
        {"home", [](ScreenHarness&) { return true; },
         [](const ScreenHarness& h) { return h.findByText("推荐内容") != nullptr; }},
        {"pushed", push("战队", "热门战队", ui::Color::systemGray6()), stackOf(2)},
        {"pushed-again", push("战队详情", "雷霆战队", ui::Color::systemGray5()),
         [](const ScreenHarness& h) { return h.navigationStack().size() == 3 && h.findByText("雷霆战队"); }},
        {"alert",
         [navigation](ScreenHarness&) {
             auto alert = ui::AlertController::make("申请加入", "确定要申请加入这个战队吗？");
             alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
             alert->addAction(ui::AlertAction::make("申请", ui::AlertActionStyle::Default));
             navigation->topViewController()->present(alert, true);
             return true;
         },
         [](const ScreenHarness& h) { return h.alert() != nullptr; }},
        // The pause after the step lets the alert close, so the harness need not wait for it.
        {"action-chosen", [](ScreenHarness& h) { return h.chooseAlertAction("申请", false); },
         [](const ScreenHarness& h) { return h.alert() == nullptr; }},
        {"sheet",
         [navigation, sheet](ScreenHarness&) {
             navigation->topViewController()->present(sheet, true);
             return true;
         },
         [sheet](const ScreenHarness& h) {
             return h.presentedControllers() == std::vector<ui::ViewController*>{sheet.get()};
         }},
        {"dismissed",
         [sheet](ScreenHarness&) {
             sheet->dismiss(true);
             return true;
         },
         [](const ScreenHarness& h) { return h.presentedControllers().empty(); }},
    };
}

bool act(ScreenHarness& harness, const Step& step) {
    std::printf("[walk-demo] %s\n", step.name.c_str());
    if (step.act(harness)) return true;
    std::fprintf(stderr, "[walk-demo] step \"%s\" could not be done\n", step.name.c_str());
    return false;
}

bool settled(const ScreenHarness& harness, const Step& step) {
    if (step.shows(harness)) return true;
    std::fprintf(stderr, "[walk-demo] after step \"%s\" the window does not show what it should\n", step.name.c_str());
    return false;
}

std::shared_ptr<ui::NavigationController> showHome(ScreenHarness& harness) {
    auto navigation = std::make_shared<ui::NavigationController>(
        std::make_shared<WalkScreen>("首页", "推荐内容", ui::Color::systemBackground()));
    harness.setRoot(navigation);
    return navigation;
}

int runHeadless(const fs::path& folder) {
    ui::HeadlessHost host;
    ui::EventDispatcher dispatcher(host.window());
    ScreenHarness harness(host.windowPtr(), dispatcher);
    const std::vector<Step> steps = walk(showHome(harness));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!act(harness, steps[i])) return 1;
        harness.advance(headlessPause);
        if (!settled(harness, steps[i])) return 1;
        const fs::path file = folder / (std::to_string(i + 1) + "-" + steps[i].name + ".png");
        if (auto written = host.writePng(file); !written) {
            std::fprintf(stderr, "[walk-demo] could not write %s: %s\n", file.c_str(), written.error().c_str());
            return 1;
        }
        std::printf("[walk-demo] wrote %s\n", file.c_str());
    }
    return 0;
}

// The window host runs the main loop and paints between its turns, so the steps are played from
// timers on that loop, a pause apart, rather than by waiting inside a step.
int runWindowed() {
    ui::WindowHost::Options options;
    options.title = "Orvelanthrium walk demo";
    ui::WindowHost host(options);
    ui::EventDispatcher dispatcher(host.window());
    host.setTouchSink(&dispatcher);
    host.setTextInputSink(&dispatcher);

    int result = 0;
    {
        ScreenHarness harness(host.windowPtr(), dispatcher);
        const std::vector<Step> steps = walk(showHome(harness));
        core::RunLoop& loop = core::RunLoop::main();
        std::size_t next = 0;
        bool finished = false;
        core::RunLoop::TimerId pending = 0;
        std::function<void()> tick = [&] {
            pending = 0;
            if (next > 0 && !settled(harness, steps[next - 1])) {
                result = 1;
            } else if (next == steps.size()) {
                finished = true;
            } else if (!act(harness, steps[next++])) {
                result = 1;
            } else {
                pending = loop.schedule(core::Clock::current().now() + windowPause, tick);
                return;
            }
            host.stop();
        };
        pending = loop.schedule(core::Clock::current().now() + windowPause, tick);
        if (!host.run()) result = 1;
        else if (!finished && result == 0) std::printf("[walk-demo] the window was closed before the walk ended\n");
        if (pending) loop.cancel(pending);
    }

    host.setTouchSink(nullptr);
    host.setTextInputSink(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) return 2;
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    media::CaptureStillCamera::install();

    // Asking for pictures asks for the headless run, display or not.
    if (!options->snapshots && ui::WindowHost::displayAvailable()) return runWindowed();
    const fs::path folder = options->snapshots.value_or("snapshots");
    std::printf("[walk-demo] running headless, snapshots in %s\n", folder.c_str());
    return runHeadless(folder);
}
