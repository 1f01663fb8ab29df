/*
 * Builds timers out of one-shot entries on the main run loop: schedule arms the first entry, and a
 * repeating timer arms the next one each time onFire runs. A display link is a repeating timer in
 * common modes whose block calls frame. Invalidating either is final, since schedule and
 * addToRunLoop do nothing on an invalid object.
 */
#include "platform/core/Timer.h"

#include "platform/core/Clock.h"

namespace core {

// An interval of zero or less becomes 0.0001 s, so the catch-up loop in onFire always moves
// forward.
Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0 ? interval : 0.0001), repeats_(repeats), block_(std::move(block)) {}

Timer::~Timer() {
    if (pending_) RunLoop::main().cancel(pending_);
}

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, Block block) {
    return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(block)));
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = make(interval, repeats, std::move(block));
    timer->schedule();
    return timer;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, std::weak_ptr<const void> owner, Block block) {
    auto timer = make(interval, repeats, std::move(block));
    // Set before scheduling, so the first fire already checks the owner.
    timer->setOwner(std::move(owner));
    timer->schedule();
    return timer;
}

void Timer::setOwner(std::weak_ptr<const void> owner) {
    owner_ = std::move(owner);
    // A weak pointer that was never set also counts as expired; the flag tells "no owner" from
    // "owner gone".
    hasOwner_ = true;
}

void Timer::schedule(bool commonModes) {
    if (!valid_ || scheduled_) return;
    scheduled_ = true;
    commonModes_ = commonModes;
    arm(Clock::current().now() + interval_);
}

void Timer::arm(double fireAt) {
    fireAt_ = fireAt;
    // The run loop holds the timer strongly while it is scheduled.
    pending_ = RunLoop::main().schedule(fireAt, [self = shared_from_this()] { self->onFire(); }, commonModes_);
}

void Timer::onFire() {
    // This entry has just run, so its id must not be cancelled later.
    pending_ = 0;
    if (!valid_) return;
    if (hasOwner_ && owner_.expired()) {
        invalidate();
        return;
    }
    auto keepAlive = shared_from_this();
    if (repeats_) {
        // Counted from the planned time, not from now, so delays do not add up. With interval 1, a
        // fire planned for 10 that runs at 12.5 is next due at 13; a manual clock gets 11 and so
        // sees each missed fire.
        double next = fireAt_ + interval_;
        const double now = Clock::current().now();
        while (next <= now && !Clock::current().isManual()) next += interval_; // skip missed fires
        // Armed before the block runs, so that a block calling invalidate also cancels the next
        // fire.
        arm(next);
    } else {
        valid_ = false;
    }
    if (block_) block_(*this);
    if (!repeats_) block_ = nullptr;
}

void Timer::fire() {
    if (!valid_) return;
    if (block_) block_(*this);
    // A one-shot timer is used up by this, and its pending entry is cancelled.
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    valid_ = false;
    if (pending_) {
        auto id = pending_;
        pending_ = 0;
        RunLoop::main().cancel(id);
    }
    block_ = nullptr;
}

DisplayLink::DisplayLink(std::weak_ptr<const void> target, Callback callback)
    : target_(std::move(target)), callback_(std::move(callback)) {}

DisplayLink::~DisplayLink() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<DisplayLink> DisplayLink::make(std::weak_ptr<const void> target, Callback callback) {
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(target), std::move(callback)));
}

void DisplayLink::addToRunLoop() {
    if (!valid_ || timer_) return;
    std::weak_ptr<DisplayLink> weakSelf = weak_from_this();
    // The timer holds the link weakly; whoever created the link keeps it.
    timer_ = Timer::make(frameInterval, true, [weakSelf](Timer& timer) {
        if (auto self = weakSelf.lock()) {
            self->frame();
        } else {
            timer.invalidate();
        }
    });
    timer_->schedule(true);
}

void DisplayLink::frame() {
    if (!valid_) return;
    if (target_.expired()) {
        invalidate();
        return;
    }
    // Updated while paused too, so the time is current on resuming.
    timestamp_ = Clock::current().now();
    if (!paused_ && callback_) callback_(*this);
}

void DisplayLink::setPaused(bool paused) { paused_ = paused; }

void DisplayLink::invalidate() {
    valid_ = false;
    callback_ = nullptr;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

} // namespace core
