#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/audio/AudioError.h"

namespace media {

class AudioPlayer;
class Player;
class PlayerItem;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // Told on the main queue when the sound has played to its end.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) { (void)player, (void)successfully; }
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const AudioError& error) { (void)player, (void)error; }
};

// Plays sound held in memory: CAF (IMA ADPCM or PCM), WAVE, MP3, AAC and MPEG-4 audio, Ogg, FLAC
// or AIFF. It opens no address of its own: download the bytes first. Decoding runs on a worker;
// the playing position follows the clock and the sound goes to the AudioOutput. Releasing a player
// silences it at once. Use it on the main thread.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // A player, or why the bytes are no sound it plays (an error page, garbage, nothing).
    static std::expected<std::shared_ptr<AudioPlayer>, AudioError> make(std::vector<std::uint8_t> data);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Starts decoding ahead, so that play() starts at once.
    bool prepareToPlay();
    // Plays from the current time; whether playback started.
    bool play();
    void pause();
    // Pauses and lets go of what was decoded ahead; the current time stays.
    void stop();
    bool isPlaying() const;
    double duration() const { return duration_; }
    double currentTime() const;
    void setCurrentTime(double time);
    double volume() const;
    void setVolume(double volume);

private:
    AudioPlayer() = default;
    void finished();

    std::shared_ptr<const std::vector<std::uint8_t>> data_;
    double duration_ = 0;
    std::shared_ptr<Player> player_;
    std::shared_ptr<PlayerItem> item_;
    std::optional<double> pendingTime_; // a time set before decoding began
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    std::uint64_t endObserver_ = 0;
    std::uint64_t statusObserver_ = 0;
};

} // namespace media
