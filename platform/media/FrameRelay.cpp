/*
 * Folds pushed frames into single main-queue blocks through a State that both sides lock.
 */
#include "platform/media/FrameRelay.h"

#include "platform/core/DispatchQueue.h"

namespace media {

FrameRelay::FrameRelay(Show show) : state_(std::make_shared<State>()) { state_->show = std::move(show); }

FrameRelay::~FrameRelay() {
    std::lock_guard lock(state_->mutex);
    state_->show = nullptr;
    state_->latest.reset();
}

void FrameRelay::push(const VideoFramePtr& frame) {
    if (!frame) return;
    std::lock_guard lock(state_->mutex);
    if (!state_->show) return;
    state_->latest = frame;
    // The block already queued will take the frame just stored, so after pushes A, B and C only C
    // is shown.
    if (state_->posted) return;
    state_->posted = true;
    std::weak_ptr<State> weakState = state_;
    core::DispatchQueue::main().async([weakState] {
        auto state = weakState.lock();
        if (!state) return;
        VideoFramePtr frame;
        Show show;
        {
            std::lock_guard lock(state->mutex);
            // Reset in the same locked step that takes the frame, so a later push queues a new
            // block.
            state->posted = false;
            frame = std::move(state->latest);
            show = state->show;
        }
        if (show && frame) show(frame);
    });
}

} // namespace media
