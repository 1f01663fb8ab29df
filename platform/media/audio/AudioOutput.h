#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace media {

// The program's sound output. Players write their sound into channels; the installed device (the
// window program's audio device) pulls the mix on its own thread. The device starts when the first
// channel opens, not when it is installed: opening a sound output (a sound server, every card
// probed) is no part of showing the first frame, and a session that plays nothing never pays it.
// Without a device (headless runs and tests, or one that could not start) written sound is dropped
// at once: players follow the clock, not the device, so their timing is the same either way.
// Every call is safe from any thread.
class AudioOutput {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channelCount = 2;
    // A channel holds at most this much sound not yet played; older sound is dropped beyond it.
    static constexpr double channelCapacitySeconds = 1.0;

    // A source of sound in the mix. Releasing it silences it at once.
    class Channel {
    public:
        ~Channel();
        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        // Interleaved stereo float samples at sampleRate.
        void write(std::span<const float> samples);
        // Drops the sound written and not yet played.
        void clear();
        void setVolume(float volume);

        struct State;

    private:
        friend class AudioOutput;
        Channel() = default;
        std::shared_ptr<State> state_;
    };

    // Something that plays sound: started with the function it calls, on its own thread, to fill
    // `frames` stereo frames of its buffer with the mix.
    class Device {
    public:
        using Pull = std::function<void(float* out, std::size_t frames)>;
        virtual ~Device() = default;
        virtual bool start(Pull pull) = 0;
        virtual void stop() = 0;
    };

    // Opens a channel, starting the installed device first if it has not started yet.
    static std::unique_ptr<Channel> openChannel();
    // Replaces the device (null: none); the previous one is stopped first. The new one starts
    // with the first channel opened after it (at once when channels are open already).
    static void installDevice(std::unique_ptr<Device> device);
    // Whether a device is installed and has not failed to start.
    static bool hasDevice();
    // The mix of every channel, as a device pulls it; silence fills what is missing.
    static void mix(float* out, std::size_t frames);
    // How many channels are open.
    static std::size_t openChannelCount();
};

} // namespace media
