#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace core {

class ManualClock;

// The main run loop: a FIFO of posted blocks and a set of timers on the current Clock.
// Posting and scheduling are thread-safe; everything runs on the main thread.
class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    // Timers scheduled for the default mode wait while the loop tracks a touch (scrolling);
    // common-mode timers fire in both.
    enum class Mode { Default, Tracking };

    static RunLoop& main();
    // The main thread is the one that first touched the main run loop, unless bound again.
    static bool isMainThread();
    void bindCurrentThreadAsMain();

    void post(Task task);
    // Runs `task` on the main thread once the clock reaches `fireAt`.
    TimerId schedule(double fireAt, Task task, bool commonModes = true);
    void cancel(TimerId id);

    // Runs every block posted so far (and those they post), then every timer already due.
    // Returns how many blocks and timers ran.
    std::size_t runPending();

    // Runs pending work, waiting on real time for work posted from other threads, until `done`
    // answers true or `realTimeoutSeconds` pass. Returns done(). For tests awaiting loopback I/O.
    bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds = 5.0);

    // Waits up to `maxSeconds` of real time for a posted block or the next timer, then runs
    // what is pending. A host calls this between its own event polls.
    void waitAndRun(double maxSeconds);

    // Program loop: runs until stop().
    void run();
    void stop();

    std::optional<double> nextTimerTime() const;
    // Blocks posted and not run yet (timers not counted): what other threads have handed the main
    // queue so far, for a test that waits for work to arrive before it lets the loop run it.
    std::size_t queuedTaskCount() const;
    Mode mode() const;
    void setMode(Mode mode);

    // Drops every posted block and timer; tests start from an empty loop.
    void reset();

    // Used by ManualClock::advance: steps the clock to each due timer in time order up to `target`,
    // draining the main queue after each, then settles at `target`.
    void advanceManualClock(ManualClock& clock, double target);

private:
    struct TimerEntry {
        Task task;
        bool commonModes;
    };
    using TimerKey = std::pair<double, std::uint64_t>; // fire time, sequence

    std::size_t drainTasks();
    std::optional<TimerKey> nextEligibleTimerLocked(double limit) const;
    bool runOneDueTimer(double limit);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::map<TimerKey, TimerEntry> timers_;
    std::map<TimerId, TimerKey> timerKeys_;
    std::uint64_t nextSequence_ = 1;
    Mode mode_ = Mode::Default;
    bool stopped_ = false;
    std::thread::id mainThread_;
};

} // namespace core
