/*
 * Runs capture devices on a clock that the tests move by hand, checking how camera access is
 * decided and kept, which device is the default, and what the synthetic camera and microphone
 * deliver. Choices go in through user defaults, an environment variable and static setters on
 * CaptureDevice, so they outlast a single call and have to be cleared between cases. The camera
 * calls its consumer on another thread: tests advance the clock, wait for the delivery, then read
 * what the consumer recorded. The microphone is flushed before its count is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

#include "MediaTestSupport.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "support/ManualClockTest.h"
#include "support/TempHome.h"

using media::AuthorizationStatus;
using media::CaptureDevice;
using media::MediaType;

namespace {

class CaptureDeviceTest : public testsupport::ManualClockTest {
protected:
    void TearDown() override {
        // A test's prompt captures that test's locals by reference, so it must not stay installed
        // once the test has returned.
        CaptureDevice::setAccessPrompt(nullptr);
        // Pins are static: one left behind would decide the status seen by the next test, whatever
        // that test had stored.
        CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, std::nullopt);
        ::unsetenv("ORV_SYNTHETIC_CAPTURE");
        testsupport::ManualClockTest::TearDown();
    }
    // Built before the test body runs and destroyed after TearDown, so it covers each use of the
    // user defaults in between.
    testsupport::TempHome home;
};

// The system devices read through FFmpeg's device inputs, which are opened when capture first
// needs them rather than linked into the program: once they are set up, they are there.
TEST(CaptureDeviceInputsTest, TheSystemDevicesInputsAreThereOnceSetUp) {
    ASSERT_TRUE(media::ffmpeg::ensureDevicesInitialized().has_value());
    // FFmpeg's lookup gives null for a name that no registered input format carries, so a missing
    // input shows up by name in the failure message.
    for (const char* input : {"video4linux2", "alsa"}) EXPECT_NE(av_find_input_format(input), nullptr) << input;
}

TEST_F(CaptureDeviceTest, AuthorisationIsAskedOnceThenStoredOrPinned) {
    // Each row sets up one starting state, and `{}` leaves an optional empty. The rows also fix
    // the precedence: in "stored denial is not asked again" both the setting and the prompt would
    // say yes, yet the stored "denied" wins and the prompt count stays 0; in "pinned over a stored
    // denial" the pin wins over that.
    struct Case {
        const char* name;
        std::optional<std::string> stored;         // the answer already kept
        std::optional<bool> allowedSetting;        // the headless answer
        std::optional<bool> promptAnswer;          // a prompt installed, answering this
        std::optional<AuthorizationStatus> pinned; // a test's override
        AuthorizationStatus before;
        bool granted;
        AuthorizationStatus after;
        int prompts;
    } cases[] = {
        {"nothing stored, headless default",
         {},
         {},
         {},
         {},
         AuthorizationStatus::NotDetermined,
         true,
         AuthorizationStatus::Authorized,
         0},
        {"nothing stored, headless refusal",
         {},
         false,
         {},
         {},
         AuthorizationStatus::NotDetermined,
         false,
         AuthorizationStatus::Denied,
         0},
        {"asked in the window, allowed",
         {},
         {},
         true,
         {},
         AuthorizationStatus::NotDetermined,
         true,
         AuthorizationStatus::Authorized,
         1},
        {"asked in the window, refused",
         {},
         {},
         false,
         {},
         AuthorizationStatus::NotDetermined,
         false,
         AuthorizationStatus::Denied,
         1},
        {"stored denial is not asked again",
         "denied",
         true,
         true,
         {},
         AuthorizationStatus::Denied,
         false,
         AuthorizationStatus::Denied,
         0},
        {"stored grant",
         "authorized",
         false,
         false,
         {},
         AuthorizationStatus::Authorized,
         true,
         AuthorizationStatus::Authorized,
         0},
        {"restricted",
         "restricted",
         true,
         true,
         {},
         AuthorizationStatus::Restricted,
         false,
         AuthorizationStatus::Restricted,
         0},
        {"pinned over a stored denial",
         "denied",
         {},
         true,
         AuthorizationStatus::Authorized,
         AuthorizationStatus::Authorized,
         true,
         AuthorizationStatus::Authorized,
         0},
        {"pinned refusal",
         {},
         {},
         true,
         AuthorizationStatus::Denied,
         AuthorizationStatus::Denied,
         false,
         AuthorizationStatus::Denied,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = core::UserDefaults::standard();
        // The requests of the row before have stored their answer. Without this, the second row
        // would start as Authorized instead of NotDetermined.
        defaults.removeAll();
        // Written straight to the key, as if the question had been answered before this row began.
        if (c.stored) defaults.setString("CaptureAccess.video", *c.stored);
        if (c.allowedSetting) defaults.setBool(CaptureDevice::accessAllowedKey, *c.allowedSetting);
        int prompts = 0;
        // The prompt of the row before refers to that row's `prompts`, which is gone by now, and a
        // row without a prompt would not replace it.
        CaptureDevice::setAccessPrompt(nullptr);
        if (c.promptAnswer) {
            // The prompt replies before it returns, so a row that expects `answers` to be empty
            // right after the request also shows that an immediate reply is still passed on later.
            CaptureDevice::setAccessPrompt(
                [&, answer = *c.promptAnswer](MediaType type, std::function<void(bool)> reply) {
                    EXPECT_EQ(type, MediaType::Video);
                    ++prompts;
                    reply(answer);
                });
        }
        // Set for rows without a pin too, since std::nullopt takes away whatever an earlier row
        // pinned.
        CaptureDevice::setAuthorizationOverride(MediaType::Video, c.pinned);
        EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::Video), c.before);

        std::vector<bool> answers;
        CaptureDevice::requestAccess(MediaType::Video, [&](bool granted) { answers.push_back(granted); });
        EXPECT_TRUE(answers.empty()); // on the main queue, not at once
        drain();
        // Asked again after the first answer has arrived, to show that the answer was kept: "asked
        // in the window, refused" expects two refusals from a single prompt.
        CaptureDevice::requestAccess(MediaType::Video, [&](bool granted) { answers.push_back(granted); });
        drain();
        EXPECT_EQ(answers, (std::vector<bool>{c.granted, c.granted}));
        EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::Video), c.after);
        EXPECT_EQ(prompts, c.prompts);
        // Audio keeps its own answer.
        EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::Audio), AuthorizationStatus::NotDetermined);
    }
}

TEST_F(CaptureDeviceTest, DefaultDevicesWithAndWithoutTheSyntheticOnes) {
    using Position = CaptureDevice::Position;
    using DeviceType = CaptureDevice::DeviceType;
    // A real camera may be the default ahead of the synthetic one, so the checks on the synthetic
    // camera's properties run only on a machine without this device node.
    const bool machineHasCamera = std::filesystem::exists("/dev/video0");
    if (!machineHasCamera) {
        EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::Video), nullptr);
    }

    core::UserDefaults::standard().setBool(CaptureDevice::syntheticDevicesKey, true);
    auto camera = CaptureDevice::defaultDevice(MediaType::Video);
    ASSERT_NE(camera, nullptr);
    if (!machineHasCamera) {
        EXPECT_TRUE(camera->isSynthetic());
        EXPECT_EQ(camera->deviceType(), DeviceType::BuiltInWideAngleCamera);
        EXPECT_EQ(camera->position(), Position::Front);
        // The position has to match as well as the type: Front finds the very same object, Back
        // finds nothing.
        EXPECT_EQ(CaptureDevice::defaultDevice(DeviceType::BuiltInWideAngleCamera, MediaType::Video, Position::Front),
                  camera);
        EXPECT_EQ(CaptureDevice::defaultDevice(DeviceType::BuiltInWideAngleCamera, MediaType::Video, Position::Back),
                  nullptr);
    }
    // Not guarded by a look at the hardware: with the setting on, the default microphone is
    // expected to be synthetic on every machine.
    auto microphone = CaptureDevice::defaultDevice(MediaType::Audio);
    ASSERT_NE(microphone, nullptr);
    EXPECT_TRUE(microphone->isSynthetic());
    EXPECT_EQ(microphone->mediaType(), MediaType::Audio);
    EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::Audio), microphone); // one shared instance

    // Turned off first, so that only the environment variable can account for the microphone found
    // next.
    core::UserDefaults::standard().setBool(CaptureDevice::syntheticDevicesKey, false);
    ::setenv("ORV_SYNTHETIC_CAPTURE", "1", 1); // the scripts' switch
    EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::Audio), microphone);

    // A test's own source comes before every camera.
    auto own = media::TestPatternCamera::make();
    CaptureDevice::installTestVideoSource(own);
    EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::Video), own);
    // TearDown does not clear an installed source, so it is removed here. The check before it is
    // an EXPECT, which lets a failing test still reach this line.
    CaptureDevice::installTestVideoSource(nullptr);
}

TEST_F(CaptureDeviceTest, TestPatternCameraFollowsTheClock) {
    auto camera = media::TestPatternCamera::make();
    // 64 pixels wide at 15 pictures a second, so a picture falls due every 1/15 s.
    camera->setActiveFormat({64, 48, 15});
    std::mutex mutex;
    std::vector<media::VideoFramePtr> frames;
    const double start = clock->now();
    ASSERT_TRUE(camera->startVideo([&](const media::VideoFramePtr& frame) {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
    }));
    EXPECT_FALSE(camera->startVideo([](const media::VideoFramePtr&) {})); // one consumer at a time
    EXPECT_FALSE(camera->startAudio([](const media::AudioBuffer&) {}));
    // A second, a picture at a time, each made and handed over before the next falls due.
    for (std::uint64_t n = 0; n < 16; ++n) {
        // Worked out from `start` each time rather than by adding 1/15 repeatedly, so rounding
        // errors do not build up over the sixteen steps.
        advance(start + n / 15.0 - clock->now() + 1e-9); // to picture n's time, past any rounding
        // The clock must not move on before picture n has been handed over: a picture due while
        // the camera is busy is dropped, and the numbers would then have gaps.
        ASSERT_TRUE(mediatest::waitUntil([&] { return camera->framesDelivered() == n + 1; })) << "picture " << n;
    }
    for (std::size_t n = 0; n < frames.size(); ++n) {
        // The number is read back out of the picture itself, so a match with the index proves that
        // none was skipped, repeated or reordered.
        EXPECT_EQ(media::TestPattern::frameNumber(*frames[n]), n);
        EXPECT_NEAR(frames[n]->time(), start + n / 15.0, 1e-9);
        EXPECT_EQ(frames[n]->width(), 64);
    }
    camera->stop();
    // Were the camera still running, about 15 more pictures would fall due in this second.
    advance(1.0);
    // Started again for another consumer: once its first picture has come, whatever the first
    // run still had on the way would have come before it.
    std::atomic<int> later{0};
    // That this start succeeds also shows that stop() gave up the single consumer's place.
    ASSERT_TRUE(camera->startVideo([&](const media::VideoFramePtr&) { ++later; }));
    advance(1.0 / 15);
    ASSERT_TRUE(mediatest::waitUntil([&] { return later > 0; }));
    camera->stop();
    std::lock_guard lock(mutex);
    EXPECT_EQ(frames.size(), 16u); // nothing after stop
}

TEST_F(CaptureDeviceTest, TestPatternCameraDropsThePicturesDueWhileItIsBusy) {
    // A consumer that holds the first picture for two seconds: the pictures due meanwhile are
    // dropped, not queued to come late one after another once it lets go.
    auto camera = media::TestPatternCamera::make();
    camera->setActiveFormat({64, 48, 15});
    std::mutex mutex;
    std::condition_variable released;
    bool holding = true;
    std::vector<std::uint32_t> numbers;
    ASSERT_TRUE(camera->startVideo([&](const media::VideoFramePtr& frame) {
        std::unique_lock lock(mutex);
        numbers.push_back(media::TestPattern::frameNumber(*frame).value_or(~0u));
        // Waiting releases the mutex, so the test can read `numbers` while the consumer is still
        // held inside its callback.
        released.wait(lock, [&] { return !holding; });
    }));
    ASSERT_TRUE(mediatest::waitUntil([&] {
        std::lock_guard lock(mutex);
        return numbers.size() == 1;
    }));
    // At 15 pictures a second, numbers 1 to 30 fall due during these two seconds.
    advance(2.0);
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex; otherwise the consumer could test the flag, miss the
        // notification and sleep on.
        holding = false;
    }
    released.notify_all();
    // The next picture delivered is one due after the consumer let go.
    for (int step = 0; step < 30; ++step) {
        {
            std::lock_guard lock(mutex);
            if (numbers.size() > 1) break;
        }
        advance(1.0 / 15);
        // The result is ignored on purpose: a step that brings no picture is no failure, and the
        // loop moves the clock on by another interval.
        mediatest::waitUntil(
            [&] {
                std::lock_guard lock(mutex);
                return numbers.size() > 1;
            },
            0.2);
    }
    camera->stop();
    std::lock_guard lock(mutex);
    // An ASSERT, because numbers[1] is read below.
    ASSERT_GE(numbers.size(), 2u);
    EXPECT_EQ(numbers[0], 0u);
    EXPECT_GT(numbers[1], 30u) << "a picture due while the consumer held the first came late";
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

TEST_F(CaptureDeviceTest, ToneMicrophoneDeliversExactlyTheTimeAdvanced) {
    auto microphone = media::ToneMicrophone::make();
    std::size_t samples = 0;
    // Negative means that no buffer has come yet, so only the first buffer sets it.
    double firstTime = -1;
    ASSERT_TRUE(microphone->startAudio([&](const media::AudioBuffer& buffer) {
        if (firstTime < 0) firstTime = buffer.time;
        EXPECT_EQ(buffer.sampleRate, 48000);
        EXPECT_EQ(buffer.channels, 1);
        samples += buffer.frameCount();
    }));
    advance(0.505);
    // `samples` is a plain counter without a lock, so the buffers due must have been delivered
    // before it is read.
    microphone->flush();
    // 0.505 s x 48000 samples a second = 24240: the odd 5 ms counts in full, neither dropped nor
    // rounded up.
    EXPECT_EQ(samples, 24240u);
    EXPECT_DOUBLE_EQ(firstTime, 0);
    microphone->stop();
    // Another half second would add 24000 samples if stop() had left the microphone running.
    advance(0.5);
    microphone->flush();
    EXPECT_EQ(samples, 24240u);
}

} // namespace
