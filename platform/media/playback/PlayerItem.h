#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/URL.h"

namespace media {

namespace detail {
class PlaybackPipeline;
// Stops a pipeline's worker and lets it go without waiting for it: the worker may be in the middle
// of a network call, and the thread that releases is the main one.
struct PipelineRelease {
    void operator()(PlaybackPipeline* pipeline) const;
};
} // namespace detail

// Posted on the default notification centre, on the main thread, with the item as the object:
// playback reached the end of the item; playback stopped on an error after the item was ready.
inline constexpr std::string_view playerItemDidPlayToEndTimeNotification = "PlayerItemDidPlayToEndTime";
inline constexpr std::string_view playerItemFailedToPlayToEndTimeNotification = "PlayerItemFailedToPlayToEndTime";

// One piece of media for a player: an HLS playlist (live or on demand) or a progressive MPEG-4
// file at an http or https address. It loads once a player takes it, on a worker thread of its
// own, and stops loading when the player lets it go.
class PlayerItem {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    struct TimeRange {
        double start = 0;
        double duration = 0;
    };

    static std::shared_ptr<PlayerItem> make(core::URL url);
    explicit PlayerItem(core::URL url);
    ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const core::URL& url() const { return url_; }
    Status status() const { return status_; }
    // Why the item failed, in the user's words; empty otherwise.
    const std::string& errorText() const { return error_; }
    // Known once ready, for on-demand media; none for live streams.
    std::optional<double> duration() const { return duration_; }
    bool isLive() const { return status_ == Status::ReadyToPlay && !duration_; }
    // The size of the pictures in pixels; zero for sound only or until ready.
    core::Size presentationSize() const { return presentationSize_; }
    bool hasVideo() const { return hasVideo_; }
    bool hasAudio() const { return hasAudio_; }
    // What is decoded ahead, from the playback time on.
    std::vector<TimeRange> loadedTimeRanges() const;
    // Enough is read ahead, and the next of it decoded, to play on without waiting.
    bool isPlaybackLikelyToKeepUp() const;

private:
    friend class Player;
    friend class AudioPlayer;
    // Sound held in memory (the audio player's); its url() is empty.
    explicit PlayerItem(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

    core::URL url_;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    Status status_ = Status::Unknown;
    std::string error_;
    std::optional<double> duration_;
    core::Size presentationSize_;
    bool hasVideo_ = false;
    bool hasAudio_ = false;
    double playbackTime_ = 0;
    std::unique_ptr<detail::PlaybackPipeline, detail::PipelineRelease> pipeline_;
};

} // namespace media
