#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace core {

class DispatchQueue;

// Counts outstanding work; blocks given to notify() go to their queue once the count is zero.
class DispatchGroup {
public:
    void enter();
    void leave();
    // Queued at once when nothing is outstanding.
    void notify(DispatchQueue& queue, std::function<void()> block);
    // Waits on real time; true when the count reached zero in time.
    bool wait(double realTimeoutSeconds);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int count_ = 0;
    std::vector<std::pair<DispatchQueue*, std::function<void()>>> waiting_;
};

} // namespace core
