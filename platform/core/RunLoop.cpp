/*
 * Runs posted tasks in order and timers by fire time, on whichever thread drives the loop. One
 * mutex guards the queue, both timer maps, the mode and the stop flag; tasks are moved out under
 * it and called after it is released, so they may post, schedule or cancel themselves. Timers are
 * read against a clock that can be manual, while waits use real time. Whenever a timer has run,
 * the task queue is drained before the next timer.
 */
#include "platform/core/RunLoop.h"

#include "platform/core/Clock.h"

#include <chrono>

namespace core {

RunLoop& RunLoop::main() {
    // Allocated once and never deleted, so threads and static destructors can still reach the loop
    // while the program exits.
    static RunLoop* loop = [] {
        auto* l = new RunLoop();
        l->mainThread_ = std::this_thread::get_id();
        return l;
    }();
    return *loop;
}

bool RunLoop::isMainThread() {
    auto& loop = main();
    std::lock_guard lock(loop.mutex_);
    return loop.mainThread_ == std::this_thread::get_id();
}

void RunLoop::bindCurrentThreadAsMain() {
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

RunLoop::TimerId RunLoop::schedule(double fireAt, Task task, bool commonModes) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        // The sequence number is both the id for cancel and the tie-breaker in the key: two timers
        // for 5.0 fire in the order they were scheduled.
        id = nextSequence_++;
        TimerKey key{fireAt, id};
        timers_.emplace(key, TimerEntry{std::move(task), commonModes});
        timerKeys_.emplace(id, key);
    }
    wake_.notify_all();
    return id;
}

void RunLoop::cancel(TimerId id) {
    Task dropped; // destroyed outside the lock: it may own objects whose destructors post work
    std::lock_guard lock(mutex_);
    auto it = timerKeys_.find(id);
    // The id of a timer that has fired or been cancelled is no longer here, so cancelling it does
    // nothing.
    if (it == timerKeys_.end()) return;
    auto timer = timers_.find(it->second);
    if (timer != timers_.end()) {
        dropped = std::move(timer->second.task);
        timers_.erase(timer);
    }
    timerKeys_.erase(it);
}

std::size_t RunLoop::drainTasks() {
    std::size_t ran = 0;
    for (;;) {
        std::deque<Task> batch;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) break;
            // Takes the whole queue at once; tasks posted meanwhile land in the emptied queue and
            // run in the next round. The loop ends only when a round finds nothing.
            batch.swap(tasks_);
        }
        for (auto& task : batch) {
            task();
            ++ran;
        }
    }
    return ran;
}

std::optional<RunLoop::TimerKey> RunLoop::nextEligibleTimerLocked(double limit) const {
    for (const auto& [key, entry] : timers_) {
        // The map is sorted by fire time, so no later entry can be due either.
        if (key.first > limit) break;
        // Skipped timers stay in the map and become eligible once the mode is Default again.
        if (mode_ == Mode::Tracking && !entry.commonModes) continue;
        return key;
    }
    return std::nullopt;
}

bool RunLoop::runOneDueTimer(double limit) {
    Task task;
    {
        std::lock_guard lock(mutex_);
        auto key = nextEligibleTimerLocked(limit);
        if (!key) return false;
        auto it = timers_.find(*key);
        task = std::move(it->second.task);
        // Removed from both maps before it runs, so the task can cancel its own id harmlessly or
        // schedule a successor.
        timers_.erase(it);
        timerKeys_.erase(key->second);
    }
    task();
    return true;
}

std::size_t RunLoop::runPending() {
    std::size_t ran = drainTasks();
    // Read once: with now at 10.0, a timer that schedules another for 10.1 leaves it for a later
    // call, even if the clock passes 10.1 meanwhile.
    const double now = Clock::current().now();
    while (runOneDueTimer(now)) {
        ++ran;
        ran += drainTasks();
    }
    return ran;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(realTimeoutSeconds));
    for (;;) {
        runPending();
        // Checked after the work and before the deadline, so even a zero timeout gets one full
        // pass.
        if (done()) return true;
        if (steady_clock::now() >= deadline) return false;
        std::unique_lock lock(mutex_);
        // The predicate sees only posted tasks; the 20 ms cap is what gets due timers and done
        // looked at again.
        wake_.wait_until(lock, std::min(deadline, steady_clock::now() + milliseconds(20)),
                         [&] { return !tasks_.empty(); });
    }
}

void RunLoop::waitAndRun(double maxSeconds) {
    using namespace std::chrono;
    double wait = maxSeconds;
    {
        std::unique_lock lock(mutex_);
        if (tasks_.empty()) {
            if (auto next = nextEligibleTimerLocked(1e300)) {
                // With a timer at 10.2, the clock at 10.0 and maxSeconds 0.5, the wait is 0.2. An
                // overdue timer gives 0, which skips the wait.
                wait = std::min(wait, std::max(0.0, next->first - Clock::current().now()));
            }
            if (wait > 0) {
                wake_.wait_for(lock, duration<double>(wait), [&] { return !tasks_.empty() || stopped_; });
            }
        }
    }
    runPending();
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        waitAndRun(0.5);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

std::size_t RunLoop::queuedTaskCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

std::optional<double> RunLoop::nextTimerTime() const {
    std::lock_guard lock(mutex_);
    if (auto key = nextEligibleTimerLocked(1e300)) return key->first;
    return std::nullopt;
}

RunLoop::Mode RunLoop::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

void RunLoop::setMode(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

void RunLoop::reset() {
    std::deque<Task> tasks;
    std::map<TimerKey, TimerEntry> timers;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        timers.swap(timers_);
        // nextSequence_ is not reset, so an id held from before cannot cancel a timer scheduled
        // later.
        timerKeys_.clear();
        mode_ = Mode::Default;
        stopped_ = false;
    }
    // Destroyed here, outside the lock.
}

void RunLoop::advanceManualClock(ManualClock& clock, double target) {
    drainTasks();
    for (;;) {
        std::optional<TimerKey> key;
        {
            std::lock_guard lock(mutex_);
            // Looked up afresh each round, since the timer just run may have added an earlier one.
            // From 0 to 10 with timers at 3 and 7, the clock stops at 3 and 7; if the first
            // schedules one for 5, that runs before 7.
            key = nextEligibleTimerLocked(target);
        }
        if (!key) break;
        // The clock never moves back here: an overdue timer runs at the present time.
        if (key->first > clock.now()) clock.set(key->first);
        runOneDueTimer(clock.now());
        drainTasks();
    }
    if (target > clock.now()) clock.set(target);
    drainTasks();
}

} // namespace core
