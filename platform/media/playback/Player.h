#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/URL.h"
#include "platform/media/VideoFrame.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/playback/PlayerItem.h"

namespace media {

// Plays one item at a time. Use it on the main thread; callbacks come on the main queue.
//
// Playback time follows the current Clock: while playing, the time moves with the clock at the
// player's rate, and the picture shown is the latest one whose time has come. When decoding falls
// behind, the player waits (timeControlStatus) until enough is decoded, then goes on from where it
// stopped (a live stream once it has the cushion of its start again). Sound goes to the
// AudioOutput in step with the pictures.
class Player : public std::enable_shared_from_this<Player> {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };
    enum class TimeControlStatus { Paused, WaitingToPlayAtSpecifiedRate, Playing };
    // Identifies an observer; 0 is never handed out.
    using ObserverToken = std::uint64_t;

    static std::shared_ptr<Player> make();
    static std::shared_ptr<Player> make(const core::URL& url);
    static std::shared_ptr<Player> make(std::shared_ptr<PlayerItem> item);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
    // The previous item stops loading at once; the new one starts. Null leaves the player empty.
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);

    void play() { setRate(1); }
    void pause() { setRate(0); }
    double rate() const { return rate_; }
    // 0 pauses; rates above 0 (up to 4) play, sound only at rate 1.
    void setRate(double rate);

    // The current item's status; Unknown without an item.
    Status status() const;
    std::string errorText() const;
    TimeControlStatus timeControlStatus() const { return timeControl_; }
    // Seconds into the current item.
    double currentTime() const;
    // Moves on-demand media to `time` (clamped to the item); `completion` hears true once the
    // picture there is shown, false when a later seek or a new item took over or the media is live.
    void seek(double time, std::function<void(bool finished)> completion = {});

    bool isMuted() const { return muted_; }
    void setMuted(bool muted);
    double volume() const { return volume_; }
    void setVolume(double volume);

    // Called with the playback time every `interval` seconds of it while playing, and after a seek.
    ObserverToken addPeriodicTimeObserver(double interval, std::function<void(double time)> block);
    ObserverToken addStatusObserver(std::function<void(Status status)> block);
    ObserverToken addTimeControlStatusObserver(std::function<void(TimeControlStatus status)> block);
    // Called whenever another picture is shown (layers draw it).
    ObserverToken addFrameObserver(std::function<void(const VideoFramePtr& frame)> block);
    void removeObserver(ObserverToken token);

    // The picture shown now; null before the first.
    const VideoFramePtr& currentFrame() const { return frame_; }

private:
    Player() = default;
    void attach();
    void setNeedsUpdate();
    void update();
    void scheduleNextUpdate(double mediaTime);
    void setTimeControl(TimeControlStatus status);
    void postStatus();
    void startRunning(double mediaTime);
    void stopRunning(double mediaTime);
    void finishSeek(bool finished);
    void firePeriodicObservers(double mediaTime, bool always);
    double clockTimeFor(double mediaTime) const;

    std::shared_ptr<PlayerItem> item_;
    double rate_ = 0;
    bool muted_ = false;
    double volume_ = 1;
    TimeControlStatus timeControl_ = TimeControlStatus::Paused;
    std::optional<PlayerItem::Status> reportedStatus_;

    // The timeline: while running, media time = anchorMedia_ + (clock - anchorClock_) * rate_.
    bool running_ = false;
    double anchorMedia_ = 0;
    double anchorClock_ = 0;
    bool ended_ = false;
    // A live stream ran dry: it plays on once its cushion is read ahead again.
    bool rebuildingCushion_ = false;

    std::uint64_t seekGeneration_ = 0;
    bool seeking_ = false;
    std::function<void(bool)> seekCompletion_;

    VideoFramePtr frame_;
    std::unique_ptr<AudioOutput::Channel> sound_;

    bool updatePosted_ = false;
    core::RunLoop::TimerId timer_ = 0;
    double timerAt_ = 0;

    struct PeriodicObserver {
        double interval;
        double next;
        std::function<void(double)> block;
    };
    ObserverToken nextToken_ = 1;
    std::map<ObserverToken, PeriodicObserver> periodicObservers_;
    std::map<ObserverToken, std::function<void(Status)>> statusObservers_;
    std::map<ObserverToken, std::function<void(TimeControlStatus)>> timeControlObservers_;
    std::map<ObserverToken, std::function<void(const VideoFramePtr&)>> frameObservers_;
};

} // namespace media
