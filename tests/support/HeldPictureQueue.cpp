#include "support/HeldPictureQueue.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "Views/Common/PictureWork.h"
#include "platform/core/DispatchQueue.h"

namespace testsupport {
namespace {

std::atomic<std::size_t> heldBlocks{0};

} // namespace

// A serial queue that counts the blocks it takes while it is held: those are held work until
// the queue is let go.
class HeldPictureQueue::Queue final : public core::DispatchQueue {
public:
    Queue() : core::DispatchQueue("test.picture-work"), serial_(core::DispatchQueue::makeSerial("test.picture-work")) {}
    ~Queue() override { letGo(); }

    void async(Block block) override {
        if (!released_) {
            ++counted_;
            ++heldBlocks;
        }
        serial_->async(std::move(block));
    }
    void sync(Block block) override { serial_->sync(std::move(block)); }
    bool isCurrent() const override { return serial_->isCurrent(); }

    // From here on, what it holds is work on its way.
    void letGo() {
        if (released_.exchange(true)) return;
        heldBlocks -= counted_.exchange(0);
    }

private:
    std::shared_ptr<core::DispatchQueue> serial_;
    std::atomic<bool> released_ = false;
    std::atomic<std::size_t> counted_ = 0;
};

HeldPictureQueue::HeldPictureQueue() : queue_(std::make_shared<Queue>()) {
    queue_->async([held = gate_.get_future().share()] { held.wait(); });
    PictureWork::setQueue(queue_);
}

HeldPictureQueue::~HeldPictureQueue() {
    PictureWork::setQueue(nullptr);
    finish();
}

void HeldPictureQueue::release() {
    if (released_) return;
    released_ = true;
    queue_->letGo();
    gate_.set_value();
}

bool HeldPictureQueue::finish(double timeoutSeconds) {
    release();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    queue_->async([done] { done->set_value(); });
    return ran.wait_for(std::chrono::duration<double>(timeoutSeconds)) == std::future_status::ready;
}

std::size_t HeldPictureQueue::heldWork() { return heldBlocks.load(); }

} // namespace testsupport
