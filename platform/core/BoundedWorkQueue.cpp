/*
 * Caps how many blocks run at once by counting the occupied slots and queueing what arrives beyond
 * them. A finishing block hands its slot to the oldest waiting one, and the mutex guards both the
 * count and the queue.
 */
#include "platform/core/BoundedWorkQueue.h"

#include <algorithm>
#include <utility>

namespace core {

std::shared_ptr<BoundedWorkQueue> BoundedWorkQueue::make(int limit) {
    return std::shared_ptr<BoundedWorkQueue>(new BoundedWorkQueue(limit));
}

BoundedWorkQueue::BoundedWorkQueue(int limit) : limit_(std::max(1, limit)) {}

void BoundedWorkQueue::async(DispatchQueue::Block block) {
    {
        std::lock_guard lock(mutex_);
        if (running_ >= limit_) {
            waiting_.push_back(std::move(block));
            return;
        }
        ++running_;
    }
    start(std::move(block));
}

void BoundedWorkQueue::start(DispatchQueue::Block block) {
    // The captured self keeps the queue alive until its blocks have run.
    DispatchQueue::global().async([self = shared_from_this(), block = std::move(block)]() mutable {
        block();
        block = nullptr; // what it held is released before the next one starts
        DispatchQueue::Block next;
        {
            std::lock_guard lock(self->mutex_);
            // The count drops only when nothing waits; otherwise the slot passes on and running_
            // stays unchanged.
            if (self->waiting_.empty()) {
                --self->running_;
                return;
            }
            next = std::move(self->waiting_.front());
            self->waiting_.pop_front();
        }
        self->start(std::move(next));
    });
}

} // namespace core
