#pragma once

#include <memory>
#include <utility>

#include "platform/core/DispatchQueue.h"

// Picture work that can take longer than a frame (compressing a picked photo for its upload,
// encoding it for a request) runs off the main queue, and its result comes back to the main
// queue once. The screen that asked shows progress meanwhile and takes no second request.
namespace PictureWork {

// The queue picture work runs on: the global queue, unless another was installed.
core::DispatchQueue& queue();
// Installs the queue picture work runs on (tests hold work back with a queue of their own);
// nullptr restores the global queue.
void setQueue(std::shared_ptr<core::DispatchQueue> queue);

// Runs `work` on the picture queue, then hands its result to `done` on the main queue, unless
// `owner` is gone by then. `work` must touch nothing the main queue changes meanwhile.
template <class Work, class Done>
void run(std::weak_ptr<const void> owner, Work work, Done done) {
    queue().async([owner = std::move(owner), work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        core::DispatchQueue::main().async([owner, done, result = std::move(result)]() mutable {
            if (owner.lock()) done(std::move(result));
        });
    });
}

} // namespace PictureWork
