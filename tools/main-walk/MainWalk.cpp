// The app's main job walked headless against a running back end, the way a user goes through it:
// the splash, signing in with the sample account, the five tabs, a post with its comments, a chat,
// a live room and the cart. Writes a picture per step and says how many passed; a step that failed
// says what it waited for and what the window showed instead (exit status 1). The app starts
// signed out, in a private home folder.
//
//   main-walk --base-url http://127.0.0.1:8765/api/v1 [--snapshots DIR]
//
// Without --base-url it talks to $ORV_BASE_URL.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/NetworkService.h"
#include "platform/core/RunLoop.h"
#include "platform/media/capture/CaptureStillCamera.h"
#include "platform/render/LayerRenderer.h"
#include "support/MainJobWalk.h"
#include "support/SampleBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path snapshots = "snapshots";
    std::string baseURL;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    if (const char* base = std::getenv("ORV_BASE_URL")) options.baseURL = base;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--snapshots" && i + 1 < argc) {
            options.snapshots = argv[++i];
        } else if (argument == "--base-url" && i + 1 < argc) {
            options.baseURL = argv[++i];
        } else {
            options.baseURL.clear();
            break;
        }
    }
    if (options.baseURL.empty()) {
        std::fprintf(stderr, "usage: %s --base-url URL [--snapshots DIR]\n", argv[0]);
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) return 2;
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    media::CaptureStillCamera::install();
    fs::create_directories(options->snapshots);
    const fs::path snapshots = fs::absolute(options->snapshots);

    testsupport::TempHome home;
    testsupport::ScreenHarness::setBaseURLInjector(
        [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
    NetworkService::setBaseURLOverride(options->baseURL);
    std::vector<std::string> failed;
    {
        testsupport::ScreenHarness harness;
        testsupport::MainJobWalk walk(harness, snapshots, testsupport::SampleBackend::samplePhone,
                                      testsupport::SampleBackend::samplePassword, {});
        walk.run();
        for (const std::string& name : testsupport::MainJobWalk::stepNames()) {
            const auto& steps = walk.steps();
            const auto step = std::ranges::find(steps, name, &testsupport::MainJobWalk::Step::name);
            if (step == steps.end()) failed.push_back(name + " (not reached)");
            else if (!step->passed()) failed.push_back(name);
        }
    }
    const size_t total = testsupport::MainJobWalk::stepNames().size();
    std::printf("[walk] %zu of %zu steps passed; pictures in %s\n", total - failed.size(), total, snapshots.c_str());
    if (failed.empty()) return 0;
    std::string names;
    for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
    std::printf("[walk] failed: %s (each says above what it waited for and what the window showed)\n", names.c_str());
    return 1;
}
