#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace testsupport {

// A fixture for anything that runs on the main run loop: a fresh manual clock and an empty loop
// for every test, bound to the test's thread.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().bindCurrentThreadAsMain();
        core::RunLoop::main().reset();
        clock = core::ManualClock::installNew();
    }
    void TearDown() override {
        core::RunLoop::main().reset();
        core::Clock::install(nullptr);
    }
    void advance(double seconds) { clock->advance(seconds); }
    void drain() { core::RunLoop::main().runPending(); }

    std::shared_ptr<core::ManualClock> clock;
};

} // namespace testsupport
