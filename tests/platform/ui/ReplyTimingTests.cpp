// The reply timing a run names (ORV_REPLY_TIMING, support/ReplyTiming.h) takes effect: each timing
// is tried in a process of its own, this binary started again with that timing and only the probe
// below, which holds the mock back end and the screen harness to what the timing it was started
// with (read from the environment itself, not through replyTiming()) says they do.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/URL.h"
#include "platform/core/URLSession.h"
#include "support/MockBackend.h"
#include "support/ReplyTiming.h"
#include "support/ScreenHarness.h"

extern char** environ;

namespace {

using testsupport::MockBackend;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Set in the environment of the processes the table starts: only there does the probe run.
constexpr const char* probeVariable = "ORV_REPLY_TIMING_PROBE";
// A reply that a gate holds at the back end until a task of the main queue opens it: from then on
// it is on its way (no longer held on purpose), and it can land only after the harness has run the
// main queue, however quick or slow the machine is.
std::shared_ptr<testsupport::MockGate> letGoByTheMainQueue() {
    auto gate = std::make_shared<testsupport::MockGate>();
    core::DispatchQueue::main().async([gate] { gate->open(); });
    return gate;
}

// What one request of the probe saw: whether its reply had been handled on the main queue, and how
// long after the request its answer came.
struct Sent {
    std::shared_ptr<std::atomic<bool>> handled = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<double>> answeredAfterMs = std::make_shared<std::atomic<double>>(-1);
    std::shared_ptr<core::URLSessionDataTask> task;
};

Sent send(MockBackend& backend, const std::string& path) {
    Sent sent;
    const auto start = std::chrono::steady_clock::now();
    sent.task = core::URLSession::shared().dataTask(
        core::URLRequest(*core::URL::parse(backend.baseURL() + path), 10.0),
        [handled = sent.handled, answered = sent.answeredAfterMs, start](auto, auto, auto) {
            answered->store(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            core::DispatchQueue::main().async([handled] { handled->store(true); });
        });
    sent.task->resume();
    return sent;
}

// Run only in a process the table started: what the timing named in the environment does.
TEST(ReplyTimingProbe, HoldsTheTimingItWasStartedWith) {
    if (!std::getenv(probeVariable)) GTEST_SKIP() << "run by ReplyTimingTest in a process of its own";
    const char* named = std::getenv("ORV_REPLY_TIMING");
    const std::string_view timing = named ? named : "";
    std::printf("[probe] started with \"%s\", runs at %s\n", std::string(timing).c_str(),
                testsupport::replyTiming() == testsupport::ReplyTiming::instant   ? "instant"
                : testsupport::replyTiming() == testsupport::ReplyTiming::slowest ? "slowest"
                                                                                  : "standard");
    ScreenHarness harness;
    MockBackend& backend = harness.backend();
    backend.on("GET", "/quick", MockReply::jsonText(R"({"ok":true})"));

    // A harness action ends once the replies on their way are in and handled (instant), or at once.
    backend.on("GET", "/late", MockReply::jsonText(R"({"ok":true})").heldUntil(letGoByTheMainQueue()));
    const Sent late = send(backend, "/late");
    ASSERT_TRUE(backend.waitForHeldReplies(1));
    harness.drain();
    if (timing == "instant") {
        EXPECT_TRUE(late.handled->load()) << "a drain ended before the reply on its way came";
    }
    ASSERT_TRUE(harness.waitUntilQuiet());

    // Moving the clock on lets such a reply in before a timer it passes fires (instant).
    backend.on("GET", "/late", MockReply::jsonText(R"({"ok":true})").heldUntil(letGoByTheMainQueue()));
    const Sent beforeTimer = send(backend, "/late");
    ASSERT_TRUE(backend.waitForHeldReplies(1));
    bool inWhenTimerFired = false;
    core::DispatchQueue::main().asyncAfter(1, [&] { inWhenTimerFired = beforeTimer.handled->load(); });
    harness.advance(2);
    if (timing == "instant") {
        EXPECT_TRUE(inWhenTimerFired) << "a timer fired before the reply on its way came";
    }
    ASSERT_TRUE(harness.waitUntilQuiet());

    // A reply that nothing holds comes at the slowest bound (slowest), a back end keeping its own
    // timing aside.
    const Sent quick = send(backend, "/quick");
    ASSERT_TRUE(harness.waitUntilQuiet());
    std::printf("[probe] a reply nothing holds came after %.0f ms\n", quick.answeredAfterMs->load());
    if (timing == "slowest") {
        EXPECT_GE(quick.answeredAfterMs->load(), testsupport::slowestReplyMs)
            << "the reply came before the slowest bound";
    }
}

struct Finished {
    int status = -1;
    std::string output;
};

// This binary again, with only the probe, `timing` as the run's reply timing, and none of the
// sharding ctest gave this process.
Finished runProbe(const std::string& timing) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry = *variable;
        if (entry.starts_with("ORV_REPLY_TIMING=") || entry.starts_with("GTEST_")) continue;
        environment.emplace_back(entry);
    }
    environment.push_back("ORV_REPLY_TIMING=" + timing);
    environment.push_back(std::string(probeVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ReplyTimingProbe.*";
    char* argv[] = {self.data(), filter.data(), nullptr};

    Finished finished;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return finished;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        finished.output.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    if (spawned != 0) return finished;
    int status = 0;
    ::waitpid(pid, &status, 0);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

TEST(ReplyTimingTest, EachTimingTakesEffectAndAnUnknownOneEndsTheRun) {
    struct Case {
        std::string timing;
        int status;
        std::string_view says;
    };
    const Case cases[] = {
        {"", 0, "runs at standard"},
        {"standard", 0, "runs at standard"},
        {"instant", 0, "runs at instant"},
        {"slowest", 0, "runs at slowest"},
        {"sometimes", 2, "the reply timings are instant, slowest and standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ORV_REPLY_TIMING=" + c.timing);
        const Finished finished = runProbe(c.timing);
        EXPECT_EQ(finished.status, c.status) << finished.output;
        EXPECT_NE(finished.output.find(c.says), std::string::npos) << finished.output;
        if (c.status == 0) {
            EXPECT_NE(finished.output.find("[  PASSED  ] 1 test"), std::string::npos) << finished.output;
        }
    }
}

} // namespace
