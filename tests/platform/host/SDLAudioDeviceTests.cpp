#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/host/SDLAudioDevice.h"
#include "platform/media/audio/AudioOutput.h"

namespace {

// The SDL device, with a count of what it pulls and whether the mix it got carried our sound.
class WatchedDevice final : public media::AudioOutput::Device {
public:
    bool start(Pull pull) override {
        return inner_.start([this, pull](float* out, std::size_t frames) {
            pull(out, frames);
            framesPulled += frames;
            for (std::size_t i = 0; i < frames * media::AudioOutput::channelCount; ++i)
                if (out[i] > 0.4f) heardSound = true;
        });
    }
    void stop() override { inner_.stop(); }

    static inline std::atomic<std::size_t> framesPulled{0};
    static inline std::atomic<bool> heardSound{false};

private:
    ui::SDLAudioDevice inner_;
};

// SDL's dummy driver plays nothing but pulls sound at an output's pace from its own thread.
TEST(SDLAudioDeviceTest, PullsTheMixOnItsOwnThreadUntilRemoved) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    media::AudioOutput::installDevice(std::make_unique<WatchedDevice>());
    ASSERT_TRUE(media::AudioOutput::hasDevice());
    auto channel = media::AudioOutput::openChannel();
    channel->write(std::vector<float>(4800 * media::AudioOutput::channelCount, 0.5f));
    EXPECT_TRUE(core::RunLoop::main().runUntil([] { return WatchedDevice::heardSound.load(); }, 5));

    media::AudioOutput::installDevice(nullptr);
    EXPECT_FALSE(media::AudioOutput::hasDevice());
    const std::size_t pulled = WatchedDevice::framesPulled;
    core::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(WatchedDevice::framesPulled.load(), pulled); // stopped: pulls no more
    ::unsetenv("SDL_AUDIODRIVER");
}

} // namespace
