#include "support/QuietWait.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URLSessionDataTask.h"
#include "support/HeldPictureQueue.h"
#include "support/MockBackend.h"

namespace testsupport {
namespace {

struct Outstanding {
    std::size_t tasks = 0;
    std::size_t heldReplies = 0;
    std::size_t work = 0;
    std::size_t heldWork = 0;

    static Outstanding now(const MockBackend* backend) {
        // Read in the order work moves: a task's completion hands work to a queue before the task
        // stops counting, and that work posts to the main queue before it stops counting.
        Outstanding out;
        out.heldReplies = backend ? backend->stalledReplyCount() : 0;
        out.tasks = core::URLSessionDataTask::inFlightCount();
        out.heldWork = HeldPictureQueue::heldWork();
        out.work = core::DispatchQueue::workInFlight();
        return out;
    }
    bool quiet() const { return tasks <= heldReplies && work <= heldWork; }
    std::string describe() const {
        return std::to_string(tasks) + " URL task(s) unfinished (" + std::to_string(heldReplies) +
               " reply(ies) waiting on a gate or trickling), " + std::to_string(work) +
               " block(s) on the worker queues (" + std::to_string(heldWork) + " held on purpose)";
    }
};

} // namespace

::testing::AssertionResult waitUntilQuiet(const MockBackend* backend, double timeoutSeconds) {
    using namespace std::chrono;
    core::RunLoop& loop = core::RunLoop::main();
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
    for (;;) {
        const double left = std::max(0.0, duration<double>(deadline - steady_clock::now()).count());
        const bool met = loop.runUntil([&] { return Outstanding::now(backend).quiet(); }, left);
        if (!met) {
            return ::testing::AssertionFailure()
                   << "still out after " << timeoutSeconds << " s: " << Outstanding::now(backend).describe();
        }
        // Quiet, and nothing was posted to the main queue before it was: what a finished block
        // handed the main queue ran in the turn above or runs now (and may start more).
        if (loop.runPending() == 0 && Outstanding::now(backend).quiet()) return ::testing::AssertionSuccess();
    }
}

} // namespace testsupport
