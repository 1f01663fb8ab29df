// The main of every test binary: what a program does at start-up before its first view, then
// GoogleTest.
//
// A binary runs many cases in one process (ctest runs each binary in a few shards), so a crash or
// a sanitizer report names the case that was running, and what one case leaves behind in the
// process is put back before the next one starts (TestIsolation).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/media/capture/CaptureStillCamera.h"
#include "platform/render/LayerRenderer.h"
#include "support/TestIsolation.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer report ends the process before GoogleTest prints its summary: say which case it
// stopped. Leaks are found at exit, after the last case; their allocation stacks name the case.
void nameTheRunningCase() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info) {
        std::fprintf(stderr, "[  CRASHED ] %s.%s\n", info->test_suite_name(), info->name());
    } else {
        std::fprintf(stderr, "[  CRASHED ] outside any test case, at start-up or exit (for a leak, the allocation "
                             "stacks above name the case)\n");
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
    // What a case prints reaches ctest line by line. Into a pipe the stream is otherwise flushed
    // only when its buffer fills or the process exits, and a process stopped by the time limit
    // would lose the lines that say where it was (the window walk's steps, the main walk's).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The source tree and the build folder this binary was built from, unless the caller names
    // others; set before the isolation records the environment every case starts from.
    ::setenv("ORV_SOURCE_DIR", ORV_TEST_SOURCE_DIR, 0);
    ::setenv("ORV_BUILD_DIR", ORV_TEST_BUILD_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(nameTheRunningCase);
#endif
    ui::LayerRenderer::install();
    media::CaptureStillCamera::install();
    testsupport::installTestIsolation();
    return RUN_ALL_TESTS();
}
