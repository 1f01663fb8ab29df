/*
 * Keeps a stack of open transactions, where the setters and noteAnimationEnd touch only the
 * innermost one. Each commit pops its frame, passes its latest animation end to the enclosing
 * frame and schedules its own completion block for that time.
 */
#include "platform/ui/animation/Transaction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace ui {

namespace {

struct Frame {
    bool disableActions = false;
    double duration = 0.25;
    std::function<void()> completion;
    double latestEnd = 0;
};

std::vector<Frame> frames;

} // namespace

// A nested transaction starts from the default settings and inherits nothing from the one around
// it.
void Transaction::begin() { frames.emplace_back(); }

void Transaction::commit() {
    if (frames.empty()) return;
    Frame frame = std::move(frames.back());
    frames.pop_back();
    // Done before the early return below, so an outer completion also waits for animations added
    // in inner transactions that have no block.
    if (!frames.empty()) frames.back().latestEnd = std::max(frames.back().latestEnd, frame.latestEnd);
    // An animation that repeats for ever has an infinite end, so the block is never scheduled.
    if (!frame.completion || std::isinf(frame.latestEnd)) return;
    // With no animations latestEnd is still 0, and the current time is used instead.
    const double at = std::max(frame.latestEnd, core::Clock::current().now());
    core::RunLoop::main().schedule(at, [completion = std::move(frame.completion)] {
        core::DispatchQueue::main().async(completion);
    });
}

void Transaction::setDisableActions(bool disable) {
    if (!frames.empty()) frames.back().disableActions = disable;
}

bool Transaction::disableActions() { return !frames.empty() && frames.back().disableActions; }

void Transaction::setAnimationDuration(double seconds) {
    if (!frames.empty()) frames.back().duration = std::max(0.0, seconds);
}

double Transaction::animationDuration() { return frames.empty() ? 0.25 : frames.back().duration; }

void Transaction::setCompletionBlock(std::function<void()> block) {
    if (!frames.empty()) frames.back().completion = std::move(block);
}

void Transaction::noteAnimationEnd(double endTime) {
    if (!frames.empty()) frames.back().latestEnd = std::max(frames.back().latestEnd, endTime);
}

} // namespace ui
