#pragma once

#include <cstddef>
#include <future>
#include <memory>

namespace core {
class DispatchQueue;
}

namespace testsupport {

// Holds a screen's picture work (PictureWork) back while it lives, or until release(): the
// picture queue becomes a serial queue whose first block waits. So a test sees what the screen
// does while its picture is being compressed, deterministically, however fast the machine is.
// The global queue is the picture queue again afterwards, once the held work has run.
class HeldPictureQueue {
public:
    HeldPictureQueue();
    ~HeldPictureQueue();
    HeldPictureQueue(const HeldPictureQueue&) = delete;
    HeldPictureQueue& operator=(const HeldPictureQueue&) = delete;

    // Lets the held work run.
    void release();
    // Releases, then waits (bounded, real time) until everything queued so far has run.
    bool finish(double timeoutSeconds = 30.0);

    // Blocks on the worker queues that held queues keep back now (their waiting first block and
    // the work queued behind it), process-wide: work that waitUntilQuiet does not wait for.
    static std::size_t heldWork();

private:
    class Queue;

    std::shared_ptr<Queue> queue_;
    std::promise<void> gate_;
    bool released_ = false;
};

} // namespace testsupport
