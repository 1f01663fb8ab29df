/*
 * Tracks outstanding work with a mutex-guarded count. The leave() that brings it to zero wakes
 * waiters and hands the stored blocks to their queues.
 */
#include "platform/core/DispatchGroup.h"

#include "platform/core/DispatchQueue.h"

#include <chrono>
#include <cstdio>

namespace core {

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<std::pair<DispatchQueue*, std::function<void()>>> ready;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0) {
            std::fprintf(stderr, "[DispatchGroup] leave() without a matching enter() ignored\n");
            return;
        }
        if (--count_ > 0) return;
        // Taking the whole list under the lock means each block is queued once, and queueing
        // happens after the lock is released.
        ready.swap(waiting_);
    }
    idle_.notify_all();
    for (auto& [queue, block] : ready) queue->async(std::move(block));
}

void DispatchGroup::notify(DispatchQueue& queue, std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            // Only the queue's address is kept, so the queue must outlive the wait for zero.
            waiting_.emplace_back(&queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

bool DispatchGroup::wait(double realTimeoutSeconds) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(realTimeoutSeconds), [&] { return count_ == 0; });
}

} // namespace core
