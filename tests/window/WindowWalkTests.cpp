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

using Part = windowwalk::WindowWalk::Part;

void walk(Part part, int scale) {
    windowwalk::WindowWalk::Options options;
    options.part = part;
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

// The main job in two parts, each its own process (and its own ctest shard), at both scales.
TEST(WindowWalkTest, TheFeedAndAPostThroughXInput) { walk(Part::feed, 1); }

TEST(WindowWalkTest, TheFeedAndAPostThroughXInputAtScaleTwo) { walk(Part::feed, 2); }

TEST(WindowWalkTest, ALiveRoomThroughXInput) { walk(Part::liveRoom, 1); }

TEST(WindowWalkTest, ALiveRoomThroughXInputAtScaleTwo) { walk(Part::liveRoom, 2); }

} // namespace
