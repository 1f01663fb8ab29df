#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/host/SDLAudioDevice.h"
#include "platform/media/audio/AudioOutput.h"
#include "support/TempHome.h"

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
    // SDL's thread pulls on the sound card's real clock (every ~10 ms with the dummy driver), which
    // no test clock drives: a tenth of a second of it is the stretch in which a device left running
    // would have pulled again. On a loaded machine the thread may not run in it, so the check can
    // pass without proving much there; it never fails a device that stopped.
    core::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(WatchedDevice::framesPulled.load(), pulled); // stopped: pulls no more
    ::unsetenv("SDL_AUDIODRIVER");
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A machine without a sound card: ALSA's own complaints stay unprinted and the program says that
// it plays without sound once, in one line, however often an output is asked for.
TEST(SDLAudioDeviceTest, WithoutASoundCardSaysSoOnceAndALSAStaysQuiet) {
    testsupport::TempHome home;
    const auto config = home.path() / "asound.conf";
    // A default output on a card that no machine has, named through one of ALSA's functions, which
    // complains in print when the card is missing.
    std::ofstream(config) << "pcm.!default { type hw card { @func card_inum card \"nosuchcard57\" } }\n"
                             "ctl.!default { type hw card { @func card_inum card \"nosuchcard57\" } }\n";
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);

    ui::SDLAudioDevice first;
    ui::SDLAudioDevice second;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool firstStarted = first.start([](float*, std::size_t) {});
    const std::string firstErrors = testing::internal::GetCapturedStderr();
    const std::string firstOutput = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool secondStarted = second.start([](float*, std::size_t) {});
    const std::string secondErrors = testing::internal::GetCapturedStderr();
    const std::string secondOutput = testing::internal::GetCapturedStdout();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("ALSA_CONFIG_PATH");

    EXPECT_FALSE(firstStarted);
    EXPECT_FALSE(secondStarted);
    EXPECT_EQ((firstErrors + secondErrors).find("ALSA lib"), std::string::npos) << firstErrors << secondErrors;
    // Said by the first, unless an earlier case of this process (a window host) said it already.
    EXPECT_LE(occurrences(firstOutput, "\n"), 1u) << firstOutput;
    EXPECT_EQ(occurrences(firstOutput, "\n"), occurrences(firstOutput, "[audio] no sound output")) << firstOutput;
    EXPECT_EQ(secondOutput, "");
}

// With ORV_HOME set, the sound library's files of the user stay in it: with no session runtime
// folder, PulseAudio's client made ~/.config/pulse/<machine id>-runtime at the first sound (and a
// folder in /tmp for it to point at). A session's runtime folder, or one already named, is left as
// it is; without ORV_HOME nothing changes.
TEST(SDLAudioDeviceTest, WithORVHomeTheSoundLibrarysFilesStayInIt) {
    testsupport::TempHome home;
    // The user's own home folder, which must stay as it is.
    const std::filesystem::path user = home.path() / "the-user";
    std::filesystem::create_directories(user);
    ::setenv("HOME", user.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("PULSE_RUNTIME_PATH");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);

    ui::keepSoundClientFilesInAppHome();
    const char* runtime = std::getenv("PULSE_RUNTIME_PATH");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(std::string(runtime).rfind(home.path().string() + "/", 0), 0u) << runtime;
    {
        ui::SDLAudioDevice device;
        testing::internal::CaptureStdout();
        if (device.start([](float*, std::size_t) {})) device.stop();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_FALSE(std::filesystem::exists(user / ".config")) << "the sound library wrote into the user's home";

    struct Case {
        const char* name;
        const char* orvHome;
        const char* sessionRuntime;
        const char* runtimeNamed;
        const char* expected;
    };
    const Case kept[] = {
        {"a session's runtime folder", home.path().c_str(), "/run/user/1000", nullptr, nullptr},
        {"a runtime folder already named", home.path().c_str(), nullptr, "/tmp/elsewhere", "/tmp/elsewhere"},
        {"no ORV_HOME", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.name);
        const auto set = [](const char* name, const char* value) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        };
        set("ORV_HOME", c.orvHome);
        set("XDG_RUNTIME_DIR", c.sessionRuntime);
        set("PULSE_RUNTIME_PATH", c.runtimeNamed);
        ui::keepSoundClientFilesInAppHome();
        const char* after = std::getenv("PULSE_RUNTIME_PATH");
        EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt,
                  c.expected ? std::optional<std::string>(c.expected) : std::nullopt);
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

} // namespace
