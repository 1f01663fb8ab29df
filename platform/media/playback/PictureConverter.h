#pragma once

// Internal to platform/media: converts a pipeline's decoded pictures for display (BGRA), a few
// ahead of the playback time, on a thread of its own, so that a picture is ready when its time
// comes however long decoding or reading holds up the worker. On the worker, a picture waited
// behind decoding and reading, which under load can take longer than a picture lasts, and the main
// thread then converted it itself and came late to the next. Converted pictures are written into
// buffers kept for the next pictures of the same size (PictureBufferPool).
//
// Pictures are converted ahead only while the pictures taken are looked at (drawn, or their pixels
// read): once `unreadPictures` pictures in a row have been taken and none of them looked at (a
// screen that is hidden, a player no screen shows), the thread converts nothing, and a picture
// taken unconverted is converted when, if ever, it is first looked at. The first picture looked at
// again starts the thread converting ahead again. Converting every picture costs a player about a
// fifth on top of the rest of its work.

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

    // Holding the lock, as a picture is taken (picturesChanged() after it): whether the pictures
    // taken lately were looked at decides whether the thread converts ahead.
    void taken(const DecodeQueues::Picture& picture);
    // The picture for display: as the thread converted it, or converted when first looked at (on
    // the thread that looks). Either way its first look is noted.
    VideoFramePtr convertTaken(const DecodeQueues::Picture& picture);
    // Converts ahead now (the pictures taken lately were looked at).
    bool convertsAhead() const { return ahead_.load(); }

    // Pictures taken in a row without a look, after which the thread stops converting ahead.
    static constexpr std::uint64_t unreadPictures = 30;

private:
    void run();
    DecodeQueues::Picture* pictureToConvert();
    VideoFramePtr convert(const AVFrame& frame, double time, std::uint64_t number, ffmpeg::SwsPtr& scaler) const;

    std::mutex& mutex_;
    std::condition_variable convertible_; // a picture waits to be converted, or `stop_` is set
    DecodeQueues& queues_;
    const std::atomic<bool>& stop_;
    std::shared_ptr<PictureBufferPool> buffers_;
    std::thread thread_;
    std::atomic<bool> done_{true};
    ffmpeg::SwsPtr scaler_; // the thread's
    // One past the number of the latest picture looked at (0: none yet); the pictures hold it.
    std::shared_ptr<std::atomic<std::uint64_t>> looked_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::atomic<bool> ahead_{true};
};

} // namespace media::detail
