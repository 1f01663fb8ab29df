#pragma once

#include <cstdint>
#include <expected>
#include <memory>

#include "platform/core/URL.h"
#include "platform/media/audio/AudioError.h"

namespace media {

// A format as its four-character code: 'ima4' is IMA 4:1 ADPCM, 'lpcm' linear PCM.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 | static_cast<unsigned char>(code[3]);
}
inline constexpr std::uint32_t audioFormatAppleIMA4 = fourCharCode("ima4");
inline constexpr std::uint32_t audioFormatLinearPCM = fourCharCode("lpcm");

struct AudioRecorderSettings {
    std::uint32_t formatID = audioFormatLinearPCM;
    double sampleRate = 44100;
    int numberOfChannels = 1;
    int bitDepthHint = 16; // linear PCM: 16, 24 or 32
};

class AudioRecorder;

class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    // Told on the main queue once the file of a recording is closed.
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) = 0;
};

// Records the default microphone into a file: IMA ADPCM into CAF, linear PCM into CAF (or WAVE
// for a ".wav" file). The file is readable by its owner alone. Use it on the main thread.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    // A recorder for a file address, or why there can be none (not a file address, a folder, a
    // folder that cannot be written, an unknown format, no channels or no rate).
    static std::expected<std::shared_ptr<AudioRecorder>, AudioError> make(const core::URL& url, AudioRecorderSettings settings);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    const core::URL& url() const { return url_; }
    const AudioRecorderSettings& settings() const { return settings_; }
    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }

    // Starts a recording (a new file each time); false without a microphone, without permission,
    // under a session category that does not record, or while recording.
    bool record();
    // Ends the recording; the delegate hears once the file is closed.
    void stop();
    bool isRecording() const { return recording_; }
    // Seconds recorded so far, on the clock; 0 when not recording.
    double currentTime() const;

    struct Capture;

private:
    AudioRecorder(core::URL url, std::string path, AudioRecorderSettings settings);

    core::URL url_;
    std::string path_;
    AudioRecorderSettings settings_;
    std::weak_ptr<AudioRecorderDelegate> delegate_;
    bool recording_ = false;
    double startedAt_ = 0;
    std::shared_ptr<Capture> capture_;
};

} // namespace media
