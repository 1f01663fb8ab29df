#include "platform/core/DispatchQueue.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace core {
namespace {

std::atomic<std::size_t> blocksInFlight{0};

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
// The threads share the FIFO's state, so that a queue released by one of its own blocks (the block
// held the queue's last owner) ends cleanly: that thread is let go and finishes by itself once the
// block returns and the FIFO is drained, instead of waiting for itself.
class Workers {
public:
    explicit Workers(unsigned count) : state_(std::make_shared<State>()) {
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([state = state_] { work(*state); });
    }
    ~Workers() {
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
        }
        state_->wake.notify_all();
        const auto current = std::this_thread::get_id();
        for (auto& t : threads_) {
            if (t.get_id() == current) t.detach();
            else t.join();
        }
    }
    void push(DispatchQueue::Block block) {
        ++blocksInFlight;
        {
            std::lock_guard lock(state_->mutex);
            state_->blocks.push_back(std::move(block));
        }
        state_->wake.notify_one();
    }
    bool ownsCurrentThread() const {
        const auto id = std::this_thread::get_id();
        return std::any_of(threads_.begin(), threads_.end(), [&](const std::thread& t) { return t.get_id() == id; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<DispatchQueue::Block> blocks;
        bool stopping = false;
    };

    static void work(State& state) {
        for (;;) {
            DispatchQueue::Block block;
            {
                std::unique_lock lock(state.mutex);
                state.wake.wait(lock, [&] { return state.stopping || !state.blocks.empty(); });
                if (state.blocks.empty()) return; // stopping and drained
                block = std::move(state.blocks.front());
                state.blocks.pop_front();
            }
            block();
            block = nullptr; // what it held goes before it stops counting
            --blocksInFlight;
        }
    }

    std::shared_ptr<State> state_;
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

std::size_t DispatchQueue::workInFlight() { return blocksInFlight.load(); }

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
