#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "platform/core/DispatchQueue.h"

namespace core {

// Runs blocks on the global pool with never more than `limit` of them at once; the rest wait in
// the order they came. For heavy work (decoding pictures) whose memory adds up per block running.
class BoundedWorkQueue : public std::enable_shared_from_this<BoundedWorkQueue> {
public:
    static std::shared_ptr<BoundedWorkQueue> make(int limit);

    void async(DispatchQueue::Block block);
    int limit() const { return limit_; }

private:
    explicit BoundedWorkQueue(int limit);
    void start(DispatchQueue::Block block);

    const int limit_;
    std::mutex mutex_;
    int running_ = 0;
    std::deque<DispatchQueue::Block> waiting_;
};

} // namespace core
