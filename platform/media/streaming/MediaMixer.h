#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/media/AudioBuffer.h"
#include "platform/media/VideoFrame.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/streaming/StreamingError.h"

namespace media {

class MediaMixer;

// Something the mixer feeds: a stream that encodes and sends, a preview that shows. Called on the
// capturing devices' threads: implementations hand the work on and return at once.
class MixerOutput {
public:
    virtual ~MixerOutput() = default;
    virtual void mixerDidOutput(const VideoFramePtr& frame) { (void)frame; }
    virtual void mixerDidOutput(const AudioBuffer& buffer) { (void)buffer; }
    // Which inputs the mixer has now; told when added and whenever an input is attached or detached.
    virtual void mixerInputsChanged(bool hasVideo, bool hasAudio) { (void)hasVideo, (void)hasAudio; }
};

// Gathers a camera and a microphone and hands what they capture to its outputs while running.
// Attaching opens the device at once (so that a missing permission or a busy device is reported
// there); stopping releases the devices until the next start. Operations run in order on a queue
// of the mixer's own; completions come once, on the main queue.
class MediaMixer : public std::enable_shared_from_this<MediaMixer> {
public:
    struct Settings {
        bool multiTrackAudioMixing = false; // one audio input only: the setting is accepted and kept
    };

    static std::shared_ptr<MediaMixer> make();
    static std::shared_ptr<MediaMixer> make(Settings settings);
    ~MediaMixer();
    MediaMixer(const MediaMixer&) = delete;
    MediaMixer& operator=(const MediaMixer&) = delete;

    // Attaches a camera (null detaches the current one). Fails without permission for the media
    // type, for a device of the other type, or a device that cannot be opened.
    void attachVideo(std::shared_ptr<CaptureDevice> device, StreamingCompletion completion);
    void attachAudio(std::shared_ptr<CaptureDevice> device, StreamingCompletion completion);
    void startRunning(std::function<void()> completion = nullptr);
    void stopRunning(std::function<void()> completion = nullptr);
    void addOutput(std::shared_ptr<MixerOutput> output);
    void removeOutput(const std::shared_ptr<MixerOutput>& output, std::function<void()> completion = nullptr);

    bool isRunning() const;
    std::shared_ptr<CaptureDevice> videoDevice() const;
    std::shared_ptr<CaptureDevice> audioDevice() const;
    const Settings& settings() const { return settings_; }

    struct State;

private:
    explicit MediaMixer(Settings settings);

    Settings settings_;
    std::shared_ptr<State> state_;
};

} // namespace media
