#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "WindowWalk.h"

namespace {

namespace fs = std::filesystem;

// The build folder: where ctest says, else the one this binary was built in.
fs::path buildFolder() {
    const char* build = std::getenv("ORV_BUILD_DIR");
    return build && *build ? fs::path(build) : fs::path(ORV_WINDOW_WALK_BUILD_DIR);
}

void walkAtScale(int scale) {
    windowwalk::WindowWalk::Options options;
    options.scale = scale;
    options.program = ORV_WINDOW_WALK_PROGRAM;
    options.snapshots = buildFolder() / "snapshots" / "window";
    options.logs = buildFolder() / "window-walk";
    windowwalk::WindowWalk walk(options);
    try {
        walk.run();
    } catch (const windowwalk::StepFailed& failure) {
        FAIL() << failure.what();
    }
    for (const auto& shot : walk.shots()) {
        std::printf("[window walk] %s: %s\n", shot.step.c_str(), shot.file.c_str());
        for (const std::string& text : shot.untranslated)
            ADD_FAILURE() << shot.file.filename().string() << ": " << text;
    }
}

TEST(WindowWalkTest, TheMainJobThroughXInput) { walkAtScale(1); }

TEST(WindowWalkTest, TheMainJobThroughXInputAtScaleTwo) { walkAtScale(2); }

} // namespace
