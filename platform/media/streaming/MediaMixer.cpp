/*
 * Routes frames and sound from up to two capture devices to a list of outputs. The public calls
 * that change something post a block to one serial queue, so attaching, starting and stopping do
 * not overlap; the block holds State rather than the mixer, which may be gone by then. The mutex
 * in State guards the running flag, the two device slots and the output list, because capture
 * handlers and getters read them from other threads. Devices and outputs are called with the mutex
 * released, on copies taken under it.
 */
#include "platform/media/streaming/MediaMixer.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace media {

// Shared with the devices' handlers, which hold it weakly.
struct MediaMixer::State : std::enable_shared_from_this<MediaMixer::State> {
    std::shared_ptr<core::DispatchQueue> queue = core::DispatchQueue::makeSerial("media.mixer");
    mutable std::mutex mutex;
    bool running = false;
    std::shared_ptr<CaptureDevice> video;
    std::shared_ptr<CaptureDevice> audio;
    std::vector<std::shared_ptr<MixerOutput>> outputs;

    // Returns a copy, so the caller can run output code without the lock, and an output removed
    // meanwhile stays alive until that round ends. The capture handlers pass true and get an empty
    // list while stopped, which drops the frame; tellInputs passes false because inputs can change
    // on a stopped mixer too.
    std::vector<std::shared_ptr<MixerOutput>> currentOutputs(bool onlyWhileRunning) const {
        std::lock_guard lock(mutex);
        if (onlyWhileRunning && !running) return {};
        return outputs;
    }

    void tellInputs() {
        bool hasVideo, hasAudio;
        {
            std::lock_guard lock(mutex);
            hasVideo = video != nullptr;
            hasAudio = audio != nullptr;
        }
        for (const auto& output : currentOutputs(false)) output->mixerInputsChanged(hasVideo, hasAudio);
    }

    // Opening a device does not by itself feed the outputs: the handlers look the list up afresh
    // for each frame and find it empty until running is set.
    StreamingResult open(const std::shared_ptr<CaptureDevice>& device) {
        // State holds the device in a slot, so a strong pointer in the device's handler would
        // close a ring that keeps both alive.
        std::weak_ptr<State> weakSelf = weak_from_this();
        auto opened = device->mediaType() == MediaType::Video
                          ? device->startVideo([weakSelf](const VideoFramePtr& frame) {
                                if (auto self = weakSelf.lock())
                                    for (const auto& output : self->currentOutputs(true)) output->mixerDidOutput(frame);
                            })
                          : device->startAudio([weakSelf](const AudioBuffer& buffer) {
                                if (auto self = weakSelf.lock())
                                    for (const auto& output : self->currentOutputs(true)) output->mixerDidOutput(buffer);
                            });
        if (!opened) return std::unexpected(StreamingError::make(StreamingError::Code::DeviceUnavailable, opened.error()));
        return {};
    }

    // The type and permission checks come before anything changes, so failing them leaves the
    // current device attached and capturing.
    StreamingResult attach(MediaType type, std::shared_ptr<CaptureDevice> device) {
        std::shared_ptr<CaptureDevice>& slot = type == MediaType::Video ? video : audio;
        if (device && device->mediaType() != type)
            return std::unexpected(StreamingError::make(StreamingError::Code::DeviceUnavailable, device->localizedName()));
        if (device && CaptureDevice::authorizationStatus(type) != AuthorizationStatus::Authorized)
            return std::unexpected(StreamingError::make(StreamingError::Code::NotAuthorized, device->localizedName()));
        std::shared_ptr<CaptureDevice> previous;
        {
            std::lock_guard lock(mutex);
            // The same device again, or null on an empty slot, succeeds without a restart and
            // without telling the outputs.
            if (slot == device) return {};
            previous = slot;
        }
        if (previous) previous->stop();
        if (device) {
            if (auto opened = open(device); !opened) {
                {
                    std::lock_guard lock(mutex);
                    // The previous device was stopped before the new one was tried, so after a
                    // failed open the slot is emptied instead of going back to it.
                    slot = nullptr;
                }
                tellInputs();
                return opened;
            }
        }
        {
            std::lock_guard lock(mutex);
            slot = std::move(device);
        }
        tellInputs();
        return {};
    }

    // Stops the devices; once it returns no handler of theirs holds this state any more.
    void shutDown() {
        std::shared_ptr<CaptureDevice> devices[2];
        {
            std::lock_guard lock(mutex);
            // Cleared before the devices stop, so that frames still arriving meanwhile are
            // dropped. The slots keep their devices for startRunning to open again.
            running = false;
            devices[0] = video;
            devices[1] = audio;
        }
        // Stopped outside the lock, because a handler still at work takes the same mutex in
        // currentOutputs.
        for (const auto& device : devices)
            if (device) device->stop();
    }
};

std::shared_ptr<MediaMixer> MediaMixer::make() { return make(Settings{}); }

std::shared_ptr<MediaMixer> MediaMixer::make(Settings settings) { return std::shared_ptr<MediaMixer>(new MediaMixer(settings)); }

MediaMixer::MediaMixer(Settings settings) : settings_(settings), state_(std::make_shared<State>()) {}

MediaMixer::~MediaMixer() {
    // After the operations already queued, off the main thread.
    auto state = state_;
    // Captures the state alone, since the mixer may be gone when the block runs.
    state->queue->async([state] { state->shutDown(); });
}

namespace {

void finish(const std::function<void()>& completion) {
    if (completion) core::DispatchQueue::main().async(completion);
}

void finish(const StreamingCompletion& completion, StreamingResult result) {
    if (completion) core::DispatchQueue::main().async([completion, result = std::move(result)] { completion(result); });
}

} // namespace

void MediaMixer::attachVideo(std::shared_ptr<CaptureDevice> device, StreamingCompletion completion) {
    auto state = state_;
    // The block is mutable so that the device can be moved out of it into attach.
    state->queue->async([state, device = std::move(device), completion = std::move(completion)]() mutable {
        finish(completion, state->attach(MediaType::Video, std::move(device)));
    });
}

void MediaMixer::attachAudio(std::shared_ptr<CaptureDevice> device, StreamingCompletion completion) {
    auto state = state_;
    state->queue->async([state, device = std::move(device), completion = std::move(completion)]() mutable {
        finish(completion, state->attach(MediaType::Audio, std::move(device)));
    });
}

void MediaMixer::startRunning(std::function<void()> completion) {
    auto state = state_;
    state->queue->async([state, completion = std::move(completion)] {
        std::shared_ptr<CaptureDevice> devices[2];
        {
            std::lock_guard lock(state->mutex);
            // Set before the devices open, so that their first frames already reach the outputs.
            state->running = true;
            devices[0] = state->video;
            devices[1] = state->audio;
        }
        // Devices stopped by an earlier stopRunning open again.
        for (const auto& device : devices) {
            // A device opened by attach before the first start is already running and is left
            // alone.
            if (!device || device->isRunning()) continue;
            // A failed open is only logged: the device keeps its slot, the mixer still counts as
            // running and the completion is still called.
            if (auto opened = state->open(device); !opened) core::log("[Mixer] " + opened.error().logText());
        }
        finish(completion);
    });
}

void MediaMixer::stopRunning(std::function<void()> completion) {
    auto state = state_;
    state->queue->async([state, completion = std::move(completion)] {
        state->shutDown();
        finish(completion);
    });
}

void MediaMixer::addOutput(std::shared_ptr<MixerOutput> output) {
    if (!output) return;
    auto state = state_;
    state->queue->async([state, output = std::move(output)] {
        bool hasVideo, hasAudio;
        {
            std::lock_guard lock(state->mutex);
            // Compared by pointer, so adding an output twice does not feed it each frame twice.
            if (std::find(state->outputs.begin(), state->outputs.end(), output) != state->outputs.end()) return;
            state->outputs.push_back(output);
            hasVideo = state->video != nullptr;
            hasAudio = state->audio != nullptr;
        }
        // Only the newcomer is told; the inputs have not changed for the others.
        output->mixerInputsChanged(hasVideo, hasAudio);
    });
}

void MediaMixer::removeOutput(const std::shared_ptr<MixerOutput>& output, std::function<void()> completion) {
    auto state = state_;
    state->queue->async([state, output, completion = std::move(completion)] {
        {
            std::lock_guard lock(state->mutex);
            std::erase(state->outputs, output);
        }
        finish(completion);
    });
}

// Shows what the queue has carried out so far, so it can still be false just after startRunning
// returns.
bool MediaMixer::isRunning() const {
    std::lock_guard lock(state_->mutex);
    return state_->running;
}

std::shared_ptr<CaptureDevice> MediaMixer::videoDevice() const {
    std::lock_guard lock(state_->mutex);
    return state_->video;
}

std::shared_ptr<CaptureDevice> MediaMixer::audioDevice() const {
    std::lock_guard lock(state_->mutex);
    return state_->audio;
}

} // namespace media
