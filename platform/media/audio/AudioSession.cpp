/*
 * Holds the process-wide category, mode and active flag behind one mutex, so that threads can read
 * them while another changes them. The setters only store values. AudioRecorder consults
 * allowsRecording() and recordPermission() before it starts; the first follows from the category,
 * the second is passed through from CaptureDevice.
 */
#include "platform/media/audio/AudioSession.h"

#include "platform/media/capture/CaptureDevice.h"
#include "platform/ui/system/SystemText.h"

namespace media {

AudioSession& AudioSession::sharedInstance() {
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static AudioSession* instance = new AudioSession;
    return *instance;
}

std::optional<AudioError> AudioSession::setCategory(Category category, Mode mode) {
    const bool records = category == Category::Record || category == Category::PlayAndRecord;
    const bool recordingMode = mode == Mode::VoiceChat || mode == Mode::VideoChat || mode == Mode::VideoRecording;
    // Checked before anything is stored: Playback with VoiceChat returns an error and the earlier
    // category and mode stand. Measurement and SpokenAudio go with any category.
    if (recordingMode && !records)
        return AudioError{ui::systemText("此模式需要可录音的类别", "This mode needs a category that records")};
    std::lock_guard lock(mutex_);
    category_ = category;
    mode_ = mode;
    return std::nullopt;
}

std::optional<AudioError> AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    active_ = active;
    return std::nullopt;
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

AudioSession::Mode AudioSession::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::allowsRecording() const {
    std::lock_guard lock(mutex_);
    return category_ == Category::Record || category_ == Category::PlayAndRecord;
}

bool AudioSession::allowsPlayback() const {
    std::lock_guard lock(mutex_);
    return category_ != Category::Record;
}

AudioSession::RecordPermission AudioSession::recordPermission() const {
    switch (CaptureDevice::authorizationStatus(MediaType::Audio)) {
    case AuthorizationStatus::NotDetermined: return RecordPermission::Undetermined;
    case AuthorizationStatus::Authorized: return RecordPermission::Granted;
    case AuthorizationStatus::Denied:
    // Callers see no difference between a restriction and the user's own refusal.
    case AuthorizationStatus::Restricted: return RecordPermission::Denied;
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when one is added.
    return RecordPermission::Undetermined;
}

void AudioSession::requestRecordPermission(std::function<void(bool)> response) {
    CaptureDevice::requestAccess(MediaType::Audio, std::move(response));
}

// The capture permission is kept elsewhere and is not reset here.
void AudioSession::reset() {
    std::lock_guard lock(mutex_);
    category_ = Category::SoloAmbient;
    mode_ = Mode::Default;
    active_ = false;
}

} // namespace media
