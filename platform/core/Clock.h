#pragma once

#include <atomic>
#include <memory>

namespace core {

// Where all time comes from. The program runs on the steady clock; tests install a ManualClock
// and move time forward themselves, so that delayed work and animations fire deterministically.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin.
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }

    // The clock of the main run loop; the steady clock unless a test installed another.
    static Clock& current();
    static std::shared_ptr<Clock> currentShared();
    static void install(std::shared_ptr<Clock> clock);
};

// The current clock's time, in seconds.
inline double now() { return Clock::current().now(); }

class SteadyClock final : public Clock {
public:
    SteadyClock();
    double now() const override;

private:
    double origin_;
};

// A clock that only moves when told to. advance() fires every timer, delayed block and animation
// end that falls due, in time order, draining the main queue after each.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : now_(start) {}
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }

    void advance(double seconds);
    // Sets the time without running anything; used by the run loop while it steps through timers.
    void set(double t) { now_.store(t); }

    // Installs a fresh manual clock as the current one and returns it.
    static std::shared_ptr<ManualClock> installNew(double start = 0.0);

private:
    std::atomic<double> now_;
};

} // namespace core
