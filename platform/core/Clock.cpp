/*
 * Keeps the process-wide current clock in one mutex-guarded slot that starts out holding a
 * SteadyClock. Readers copy the shared_ptr out under the lock and install() replaces it there,
 * while a ManualClock moves by handing its target time to the main run loop.
 */
#include "platform/core/Clock.h"

#include "platform/core/RunLoop.h"

#include <chrono>
#include <mutex>

namespace core {
namespace {

std::mutex gClockMutex;
// Never destroyed: worker threads still finishing network replies while the process exits ask for
// the time after static destructors have run.
std::shared_ptr<Clock>& clockSlot() {
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SteadyClock>());
    return *clock;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The slot keeps the returned clock alive, so the reference is only sure to hold until the next
// install(); currentShared() gives ownership instead.
Clock& Clock::current() { return *currentShared(); }

std::shared_ptr<Clock> Clock::currentShared() {
    std::lock_guard lock(gClockMutex);
    return clockSlot();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(gClockMutex);
    // Null brings back a fresh SteadyClock, whose time starts again near 0.
    clockSlot() = clock ? std::move(clock) : std::make_shared<SteadyClock>();
}

SteadyClock::SteadyClock() : origin_(steadySeconds()) {}

double SteadyClock::now() const { return steadySeconds() - origin_; }

void ManualClock::advance(double seconds) {
    // A negative step counts as zero: advance(-3) at time 10 asks for 10.
    RunLoop::main().advanceManualClock(*this, now() + (seconds > 0 ? seconds : 0));
}

std::shared_ptr<ManualClock> ManualClock::installNew(double start) {
    auto clock = std::make_shared<ManualClock>(start);
    Clock::install(clock);
    return clock;
}

} // namespace core
