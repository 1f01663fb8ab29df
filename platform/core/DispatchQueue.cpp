#include "platform/core/DispatchQueue.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace core {
namespace {

class MainQueue final : public DispatchQueue {
public:
    MainQueue() : DispatchQueue("main") {}
    void async(Block block) override { RunLoop::main().post(std::move(block)); }
    void sync(Block block) override {
        if (isCurrent()) {
            block();
            return;
        }
        std::promise<void> done;
        RunLoop::main().post([&] {
            block();
            done.set_value();
        });
        done.get_future().wait();
    }
    bool isCurrent() const override { return RunLoop::isMainThread(); }
};

// Worker threads that take blocks from one FIFO. The global pool has several; a serial queue one.
class Workers {
public:
    explicit Workers(unsigned count) {
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    }
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void push(DispatchQueue::Block block) {
        {
            std::lock_guard lock(mutex_);
            blocks_.push_back(std::move(block));
        }
        wake_.notify_one();
    }
    bool ownsCurrentThread() const {
        const auto id = std::this_thread::get_id();
        return std::any_of(threads_.begin(), threads_.end(), [&](const std::thread& t) { return t.get_id() == id; });
    }

private:
    void work() {
        for (;;) {
            DispatchQueue::Block block;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !blocks_.empty(); });
                if (blocks_.empty()) return; // stopping and drained
                block = std::move(blocks_.front());
                blocks_.pop_front();
            }
            block();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<DispatchQueue::Block> blocks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class GlobalQueue final : public DispatchQueue {
public:
    GlobalQueue() : DispatchQueue("global"), workers_(std::max(4u, std::thread::hardware_concurrency())) {}
    void async(Block block) override { workers_.push(std::move(block)); }
    void sync(Block block) override { block(); }
    bool isCurrent() const override { return workers_.ownsCurrentThread(); }

private:
    Workers workers_;
};

class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label) : DispatchQueue(std::move(label)), workers_(1) {}
    void async(Block block) override { workers_.push(std::move(block)); }
    void sync(Block block) override {
        if (isCurrent()) {
            block();
            return;
        }
        std::promise<void> done;
        workers_.push([&] {
            block();
            done.set_value();
        });
        done.get_future().wait();
    }
    bool isCurrent() const override { return workers_.ownsCurrentThread(); }

private:
    Workers workers_;
};

} // namespace

DispatchQueue& DispatchQueue::main() {
    static auto* queue = new MainQueue();
    return *queue;
}

DispatchQueue& DispatchQueue::global() {
    static auto* queue = new GlobalQueue();
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label) {
    return std::make_shared<SerialQueue>(std::move(label));
}

void DispatchQueue::asyncAfter(double seconds, Block block) {
    const double fireAt = Clock::current().now() + std::max(0.0, seconds);
    if (this == &main()) {
        RunLoop::main().schedule(fireAt, std::move(block));
        return;
    }
    // The delay is kept by the main run loop's clock; the block then goes to this queue. A serial
    // queue that is gone by then drops the block.
    std::weak_ptr<DispatchQueue> weakSelf;
    DispatchQueue* target = this;
    if (this != &global()) weakSelf = weak_from_this();
    const bool isGlobal = this == &global();
    RunLoop::main().schedule(fireAt, [isGlobal, target, weakSelf, block = std::move(block)]() mutable {
        if (isGlobal) {
            target->async(std::move(block));
        } else if (auto queue = weakSelf.lock()) {
            queue->async(std::move(block));
        }
    });
}

} // namespace core
