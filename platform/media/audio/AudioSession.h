#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "platform/media/audio/AudioError.h"

namespace media {

// The app's one audio session: what it uses sound for (the category, and a mode within it), and
// whether it is active. Recording needs a category that records; under Record nothing is heard.
// Record permission is the microphone's capture permission (see CaptureDevice): asked once in the
// window, answered by a setting headless, pinned in tests.
class AudioSession {
public:
    enum class Category { SoloAmbient, Ambient, Playback, Record, PlayAndRecord };
    enum class Mode { Default, VoiceChat, VideoChat, VideoRecording, Measurement, SpokenAudio };
    enum class RecordPermission { Undetermined, Denied, Granted };

    static AudioSession& sharedInstance();

    // A mode meant for recording is refused under a category that does not record.
    std::optional<AudioError> setCategory(Category category, Mode mode = Mode::Default);
    std::optional<AudioError> setActive(bool active);

    Category category() const;
    Mode mode() const;
    bool isActive() const;
    bool allowsRecording() const;
    bool allowsPlayback() const;

    RecordPermission recordPermission() const;
    // The answer comes on the main queue.
    void requestRecordPermission(std::function<void(bool granted)> response);

    // Back to the state of a fresh process (tests).
    void reset();

private:
    AudioSession() = default;

    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    Mode mode_ = Mode::Default;
    bool active_ = false;
};

} // namespace media
