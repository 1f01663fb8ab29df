#pragma once

// Internal to platform/media: converts a pipeline's decoded pictures for display (BGRA), a few
// ahead of the playback time, on a thread of its own, so that a picture is ready when its time
// comes however long decoding or reading holds up the worker. On the worker, a picture waited
// behind decoding and reading, which under load can take longer than a picture lasts, and the main
// thread then converted it itself and came late to the next. Converted pictures are written into
// buffers kept for the next pictures of the same size (PictureBufferPool).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/VideoFrame.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/DecodeQueues.h"
#include "platform/media/playback/PictureBufferPool.h"

namespace media::detail {

class PictureConverter {
public:
    // Converts the first `convertedPictures` pictures of `queues`, which `mutex` guards, until
    // `stop` is set.
    PictureConverter(std::mutex& mutex, DecodeQueues& queues, const std::atomic<bool>& stop,
                     std::size_t convertedPictures);
    // Waits for the thread (stopped first: `stop` set and stopping() called).
    ~PictureConverter() { join(); }
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Starts the thread, if it has not been started.
    void start();
    void join();
    // The thread has stopped, or was never started.
    bool done() const { return done_.load(); }

    // Holding the lock, after pictures were queued or taken: wakes the thread when one of the
    // first pictures waits to be converted. The thread sleeps through every other change.
    void picturesChanged();
    // `stop` has been set: the thread ends.
    void stopping();

    // A picture taken before the thread got to it (the playback time jumped), converted on the
    // taker's thread.
    VideoFramePtr convertTaken(const DecodeQueues::Picture& picture);

private:
    void run();
    VideoFramePtr convert(const AVFrame& frame, double time, ffmpeg::SwsPtr& scaler) const;

    std::mutex& mutex_;
    std::condition_variable convertible_; // a picture waits to be converted, or `stop_` is set
    DecodeQueues& queues_;
    const std::atomic<bool>& stop_;
    std::shared_ptr<PictureBufferPool> buffers_;
    std::thread thread_;
    std::atomic<bool> done_{true};
    ffmpeg::SwsPtr scaler_; // the thread's
    std::mutex takerMutex_;
    ffmpeg::SwsPtr takerScaler_; // for a picture taken before the thread converted it
};

} // namespace media::detail
