#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/media/VideoFrame.h"

namespace media {

// Hands the newest picture from a capturing thread to the main thread: at most one hop is queued
// at a time and it shows whatever is newest when it runs, so a busy main thread skips pictures
// instead of piling them up.
class FrameRelay {
public:
    using Show = std::function<void(const VideoFramePtr& frame)>;

    // `show` runs on the main queue, never after the relay is gone.
    explicit FrameRelay(Show show);
    ~FrameRelay();
    FrameRelay(const FrameRelay&) = delete;
    FrameRelay& operator=(const FrameRelay&) = delete;

    // From any thread.
    void push(const VideoFramePtr& frame);

private:
    struct State {
        std::mutex mutex;
        VideoFramePtr latest;
        bool posted = false;
        Show show;
    };
    std::shared_ptr<State> state_;
};

} // namespace media
