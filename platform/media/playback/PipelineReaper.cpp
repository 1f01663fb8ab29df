#include <deque>
#include <mutex>
#include <thread>

#include "platform/media/playback/PlaybackPipeline.h"
#include "platform/media/playback/PlayerItem.h"

namespace media::detail {

namespace {

// Joins released pipelines whose workers were still busy, on a thread that lives while there are
// any (and is joined at exit).
class PipelineReaper {
public:
    static PipelineReaper& shared() {
        static PipelineReaper reaper;
        return reaper;
    }
    ~PipelineReaper() {
        std::unique_lock lock(mutex_);
        if (thread_.joinable()) {
            std::thread thread = std::move(thread_);
            lock.unlock();
            thread.join();
        }
    }
    void add(PlaybackPipeline* pipeline) {
        std::lock_guard lock(mutex_);
        pending_.push_back(pipeline);
        if (running_) return;
        if (thread_.joinable()) thread_.join(); // it has left its loop: joined at once
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }

private:
    void run() {
        for (;;) {
            PlaybackPipeline* pipeline = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (pending_.empty()) {
                    running_ = false;
                    return;
                }
                pipeline = pending_.front();
                pending_.pop_front();
            }
            delete pipeline;
        }
    }

    std::mutex mutex_;
    std::deque<PlaybackPipeline*> pending_;
    bool running_ = false;
    std::thread thread_;
};

} // namespace

void PipelineRelease::operator()(PlaybackPipeline* pipeline) const {
    if (!pipeline) return;
    pipeline->stop();
    if (pipeline->finished()) delete pipeline;
    else PipelineReaper::shared().add(pipeline);
}

} // namespace media::detail
