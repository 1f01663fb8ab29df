#include "platform/media/audio/AudioOutput.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <utility>

namespace media {

struct AudioOutput::Channel::State {
    std::mutex mutex;
    std::deque<float> pending;
    float volume = 1;
};

namespace {

struct Mixer {
    // Guards the channels; a device's thread takes it to mix.
    std::mutex mutex;
    std::vector<std::weak_ptr<AudioOutput::Channel::State>> channels;
    // Guards installing, starting and stopping the device (taken before `mutex`, never by a device's
    // thread, so a device can be stopped while holding it).
    std::mutex deviceMutex;
    std::unique_ptr<AudioOutput::Device> device;
    bool started = false;
    std::atomic<bool> hasDevice{false};
};

Mixer& mixer() {
    static Mixer* instance = new Mixer; // lives to the end of the process: device threads may still pull
    return *instance;
}

constexpr std::size_t capacitySamples =
    static_cast<std::size_t>(AudioOutput::channelCapacitySeconds * AudioOutput::sampleRate) * AudioOutput::channelCount;

// Starts the installed device unless it runs already; one that cannot start is dropped (the sound
// is then dropped as without a device). Called with deviceMutex held.
void startDevice(Mixer& m) {
    if (!m.device || m.started) return;
    if (m.device->start([](float* out, std::size_t frames) { AudioOutput::mix(out, frames); })) {
        m.started = true;
        return;
    }
    m.device.reset();
    m.hasDevice = false;
}

} // namespace

AudioOutput::Channel::~Channel() {
    auto& m = mixer();
    std::lock_guard lock(m.mutex);
    std::erase_if(m.channels, [this](const auto& weak) {
        auto s = weak.lock();
        return !s || s == state_;
    });
}

void AudioOutput::Channel::write(std::span<const float> samples) {
    if (!mixer().hasDevice) return;
    std::lock_guard lock(state_->mutex);
    state_->pending.insert(state_->pending.end(), samples.begin(), samples.end());
    if (state_->pending.size() > capacitySamples)
        state_->pending.erase(state_->pending.begin(),
                              state_->pending.begin() + static_cast<std::ptrdiff_t>(state_->pending.size() - capacitySamples));
}

void AudioOutput::Channel::clear() {
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
}

void AudioOutput::Channel::setVolume(float volume) {
    std::lock_guard lock(state_->mutex);
    state_->volume = std::clamp(volume, 0.0f, 1.0f);
}

std::unique_ptr<AudioOutput::Channel> AudioOutput::openChannel() {
    std::unique_ptr<Channel> channel(new Channel);
    channel->state_ = std::make_shared<Channel::State>();
    auto& m = mixer();
    {
        std::lock_guard deviceLock(m.deviceMutex);
        startDevice(m);
    }
    std::lock_guard lock(m.mutex);
    m.channels.push_back(channel->state_);
    return channel;
}

void AudioOutput::installDevice(std::unique_ptr<Device> device) {
    auto& m = mixer();
    std::lock_guard deviceLock(m.deviceMutex);
    std::unique_ptr<Device> previous = std::move(m.device);
    const bool previousStarted = std::exchange(m.started, false);
    m.hasDevice = false;
    if (previous && previousStarted) previous->stop();
    previous.reset();
    if (!device) return;
    m.device = std::move(device);
    m.hasDevice = true;
    // Sound already playing moves to the new device at once.
    if (openChannelCount() > 0) startDevice(m);
}

bool AudioOutput::hasDevice() { return mixer().hasDevice; }

void AudioOutput::mix(float* out, std::size_t frames) {
    const std::size_t count = frames * channelCount;
    std::fill(out, out + count, 0.0f);
    std::vector<std::shared_ptr<Channel::State>> live;
    {
        auto& m = mixer();
        std::lock_guard lock(m.mutex);
        for (const auto& weak : m.channels)
            if (auto s = weak.lock()) live.push_back(std::move(s));
    }
    for (const auto& state : live) {
        std::lock_guard lock(state->mutex);
        const std::size_t n = std::min(count, state->pending.size());
        for (std::size_t i = 0; i < n; ++i) out[i] += state->pending[i] * state->volume;
        state->pending.erase(state->pending.begin(), state->pending.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::size_t AudioOutput::openChannelCount() {
    auto& m = mixer();
    std::lock_guard lock(m.mutex);
    return static_cast<std::size_t>(std::count_if(m.channels.begin(), m.channels.end(), [](const auto& w) { return !w.expired(); }));
}

} // namespace media
