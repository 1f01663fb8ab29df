#pragma once

#include <functional>
#include <memory>

#include "platform/core/RunLoop.h"

namespace core {

// A run-loop timer. The first fire comes one interval after scheduling; a repeating timer keeps
// its cadence on the clock. The run loop keeps a scheduled timer alive until it is invalidated
// (or, for a one-shot timer, has fired). A timer bound to an owner invalidates itself instead of
// firing once the owner is gone, so a dead screen never hears from its timers.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, std::weak_ptr<const void> owner,
                                                 Block block);
    // Not yet scheduled; call schedule() (optionally in common modes, so it fires while tracking).
    static std::shared_ptr<Timer> make(double interval, bool repeats, Block block);

    ~Timer();

    void schedule(bool commonModes = false);
    void setOwner(std::weak_ptr<const void> owner);
    void invalidate();
    // Fires now without changing the schedule.
    void fire();

    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireAt_; }

private:
    Timer(double interval, bool repeats, Block block);
    void arm(double fireAt);
    void onFire();

    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    bool scheduled_ = false;
    bool commonModes_ = false;
    bool hasOwner_ = false;
    std::weak_ptr<const void> owner_;
    double fireAt_ = 0;
    RunLoop::TimerId pending_ = 0;
};

// Frame callbacks at 60 Hz on the clock, in common modes. The target is held weakly: once it is
// gone the link invalidates itself.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Callback = std::function<void(DisplayLink&)>;
    static constexpr double frameInterval = 1.0 / 60.0;

    static std::shared_ptr<DisplayLink> make(std::weak_ptr<const void> target, Callback callback);
    ~DisplayLink();

    // Starts delivering frames on the main run loop.
    void addToRunLoop();
    void invalidate();
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    bool isValid() const { return valid_; }

    double timestamp() const { return timestamp_; }
    double targetTimestamp() const { return timestamp_ + frameInterval; }
    double duration() const { return frameInterval; }

private:
    DisplayLink(std::weak_ptr<const void> target, Callback callback);
    void frame();

    std::weak_ptr<const void> target_;
    Callback callback_;
    std::shared_ptr<Timer> timer_;
    bool paused_ = false;
    bool valid_ = true;
    double timestamp_ = 0;
};

} // namespace core
