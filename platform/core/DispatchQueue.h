#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace core {

// Queues in the platform's manner. main() feeds the main run loop (always asynchronous, FIFO);
// global() is a thread pool; makeSerial() gives a queue that runs one block at a time in order.
// Delays are measured on the current Clock, so a ManualClock drives asyncAfter on every queue.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Block = std::function<void()>;

    static DispatchQueue& main();
    static DispatchQueue& global();
    static std::shared_ptr<DispatchQueue> makeSerial(std::string label);
    // Blocks queued or running on the global pool and every serial queue, process-wide. A block
    // counts until it has returned, so what it hands another queue is counted by then: with the
    // main queue drained, a count of zero means no work off the main thread is left to come back.
    static std::size_t workInFlight();

    virtual ~DispatchQueue() = default;

    virtual void async(Block block) = 0;
    // Runs `block` and waits for it. On the queue's own thread it runs at once.
    virtual void sync(Block block) = 0;
    void asyncAfter(double seconds, Block block);

    virtual bool isCurrent() const = 0;
    const std::string& label() const { return label_; }

protected:
    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}

private:
    std::string label_;
};

} // namespace core
