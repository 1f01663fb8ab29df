#include "support/HeldPictureQueue.h"

#include <chrono>

#include "Views/Common/PictureWork.h"
#include "platform/core/DispatchQueue.h"

namespace testsupport {

HeldPictureQueue::HeldPictureQueue() : queue_(core::DispatchQueue::makeSerial("test.picture-work"))
{
    queue_->async([held = gate_.get_future().share()] { held.wait(); });
    PictureWork::setQueue(queue_);
}

HeldPictureQueue::~HeldPictureQueue()
{
    PictureWork::setQueue(nullptr);
    finish();
}

void HeldPictureQueue::release()
{
    if (released_)
        return;
    released_ = true;
    gate_.set_value();
}

bool HeldPictureQueue::finish(double timeoutSeconds)
{
    release();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    queue_->async([done] { done->set_value(); });
    return ran.wait_for(std::chrono::duration<double>(timeoutSeconds)) == std::future_status::ready;
}

} // namespace testsupport
