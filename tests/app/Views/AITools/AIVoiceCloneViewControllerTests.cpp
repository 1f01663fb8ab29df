/*
 * Drives the voice cloning screen through its own buttons and text fields, with a synthetic
 * microphone and a mock back end. A test records a sample, fills in text and a name, asks for
 * speech, then checks the requests sent, the toasts and the audio player the screen holds.
 * Recording and playback are moved on by advancing the harness clock, while requests and replies
 * have to be waited for. Microphone permission and the audio session are shared by the whole
 * process, so the fixture sets them before the screen opens and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AIVoiceCloneViewController.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "platform/core/FileLocations.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/media/capture/CaptureDevice.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Half a second of a tone as 16-bit PCM in a WAVE file, as the back end answers speech.
std::string toneWave() {
    // 16000 / 2 gives 8000 mono samples, which at two bytes each make 16000 bytes of data.
    const std::uint32_t rate = 16000, count = rate / 2;
    std::string samples;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        // WAVE stores PCM low byte first: a value of -2, 0xfffe, is written as fe then ff.
        samples += static_cast<char>(value & 0xff);
        samples += static_cast<char>((value >> 8) & 0xff);
    }
    // Each char() keeps just the low eight bits of the shifted value, so 16000, 0x3e80, becomes 80
    // 3e 00 00.
    auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size counts what follows that field: 4 bytes of "WAVE", 24 of format chunk and 8 of
    // data chunk header make 36, plus 16000 of samples. The format fields say PCM, one channel,
    // 16000 samples and 32000 bytes a second, 2 bytes a frame and 16 bits a sample; they must
    // change together with the rate or the sample width.
    return "RIFF" + le32(36 + static_cast<std::uint32_t>(samples.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" +
           le32(static_cast<std::uint32_t>(samples.size())) + samples;
}

class AIVoiceCloneTest : public AIToolScreenTest {
protected:
    void SetUp() override {
        AIToolScreenTest::SetUp();
        core::UserDefaults::standard().setBool(media::CaptureDevice::syntheticDevicesKey, true);
        // A static override, so it outlasts the fixture object; TearDown lifts it again with
        // nullopt.
        media::CaptureDevice::setAuthorizationOverride(media::MediaType::Audio, media::AuthorizationStatus::Authorized);
        media::AudioSession::sharedInstance().reset();
        backend().onRoot("GET", "/media/speech.wav", MockReply::text(toneWave(), 200, "audio/wav"));
        backend().onRoot("GET", "/media/missing.wav", MockReply::text("<html>没有这个文件</html>", 404, "text/html"));
        // The address is built from the mock's own origin, so a download the screen makes comes
        // back to the reply registered above.
        speech = backend().origin() + "/media/speech.wav";
        screen = open<AIVoiceCloneViewController>();
    }
    void TearDown() override {
        media::CaptureDevice::setAuthorizationOverride(media::MediaType::Audio, std::nullopt);
        media::AudioSession::sharedInstance().reset();
        AIToolScreenTest::TearDown();
    }

    // Tries the idle title, then the recording one, so a caller can read the colour in either
    // state. Null when neither title is on the screen.
    ui::Button* recordButton() const {
        ui::Button* button = buttonTitled("开始录音");
        return button ? button : buttonTitled("停止录音");
    }
    // Records `seconds` of the synthetic microphone and waits for the screen to hear the end.
    void record(double seconds) {
        // An ASSERT that fails here leaves record() but not the test that called it, which then
        // runs on without a sample.
        ASSERT_TRUE(tapButton("开始录音"));
        ASSERT_TRUE(buttonTitled("停止录音"));
        EXPECT_EQ(recordButton()->backgroundColor(), ui::Color::systemOrange());
        harness->advance(seconds);
        ASSERT_TRUE(tapButton("停止录音"));
        waitFor([&] { return buttonTitled("开始录音") != nullptr; }, "the recording to end");
    }
    void fillForm() {
        typeInto("aiVoiceClone.name", "我的声音");
        typeInto("aiVoiceClone.text", "今晚八点开播");
    }
    // Needs an open screen: after close() the weak pointer locks to null and this would
    // dereference it.
    std::shared_ptr<media::AudioPlayer> player() const { return screen.lock()->currentPlayer(); }
    // Counts the requests of the whole test so far, so cases in a loop compare it with a running
    // total.
    std::size_t generated() { return backend().requests("POST", "/ai/voice/clone").size(); }
    // Looks the folder up on each call and so follows a home changed in mid-test. The iterator
    // throws if the folder does not exist.
    static std::size_t samplesInTemporaryFolder() {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(core::FileLocations::temporaryDirectory())) {
            const std::string name = entry.path().filename().string();
            count += name.starts_with("voice_") && name.ends_with(".caf");
        }
        return count;
    }

    // Held weakly so the fixture does not keep the screen alive and a test can check that closing
    // it destroys it.
    std::weak_ptr<AIVoiceCloneViewController> screen;
    std::string speech;
};

// The label drops the fraction rather than rounding: 1.9 seconds reads as 1 and 0.4 as 0, while
// the file keeps the full length, as the player's duration shows.
TEST_F(AIVoiceCloneTest, ARecordingShowsItsWholeSecondsAndThePreviewPlaysIt) {
    EXPECT_EQ(textOf(harness->findContainingText("录音时长")), "录音时长: 0秒");
    EXPECT_FALSE(ScreenHarness::isEnabled(*buttonTitled("试听录音")));
    EXPECT_EQ(recordButton()->backgroundColor(), ui::Color::systemRed());
    EXPECT_EQ(placeholder(*textViewById("aiVoiceClone.text")), "输入要生成的文本...");

    // Compared as a difference, so samples already in the folder do not matter.
    const std::size_t filesBefore = samplesInTemporaryFolder();
    record(1.9);
    EXPECT_EQ(textOf(harness->findContainingText("录音时长")), "录音时长: 1秒");
    EXPECT_EQ(recordButton()->backgroundColor(), ui::Color::systemRed());
    EXPECT_EQ(samplesInTemporaryFolder(), filesBefore + 1) << "the sample stays in the temporary folder";
    ASSERT_TRUE(ScreenHarness::isEnabled(*buttonTitled("试听录音")));
    ASSERT_TRUE(tapButton("试听录音"));
    ASSERT_TRUE(player());
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_NEAR(player()->duration(), 1.9, 0.05);

    // Two seconds outlast the 1.9 second sample, so its playback is over before the next recording
    // starts.
    harness->advance(2);
    record(0.4);
    EXPECT_EQ(textOf(harness->findContainingText("录音时长")), "录音时长: 0秒");
}

TEST_F(AIVoiceCloneTest, ASampleIsRecordedWhereverTheTemporaryFolderLies) {
    // A home whose path holds a space and letters beyond ASCII, as /home/张三 would, and what a URL
    // reads otherwise: a "#", a "?" and a "%25" that is an escape in a URL and three characters in
    // a path. Only a file URL that encodes the path names that folder. The environment is put back
    // after the case.
    const std::filesystem::path odd = home.path() / "张三 的 100%25 #2?";
    std::filesystem::create_directories(odd);
    ::setenv("ORV_HOME", odd.c_str(), 1);
    // Set again after the home moves, so the microphone stays synthetic whether or not the
    // defaults follow ORV_HOME.
    core::UserDefaults::standard().setBool(media::CaptureDevice::syntheticDevicesKey, true);
    // Without this check the case could pass on the former folder and prove nothing about the odd
    // path.
    ASSERT_EQ(core::FileLocations::temporaryDirectory().parent_path(), odd);

    record(1.2);
    EXPECT_EQ(textOf(harness->findContainingText("录音时长")), "录音时长: 1秒");
    EXPECT_EQ(samplesInTemporaryFolder(), 1u);
    ASSERT_TRUE(ScreenHarness::isEnabled(*buttonTitled("试听录音")));
    ASSERT_TRUE(tapButton("试听录音"));
    ASSERT_TRUE(player());
    EXPECT_NEAR(player()->duration(), 1.2, 0.05) << "the sample read back from that folder";
}

// The cases share one screen and run in order, each leaving its permission and session settings to
// the next. In each of them a tap must end in the failure toast, with the red start button back
// and the preview still disabled.
TEST_F(AIVoiceCloneTest, ARecordingThatCannotStartSaysSoAndKeepsTheIdleLook) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"access refused",
         [] {
             media::CaptureDevice::setAuthorizationOverride(media::MediaType::Audio,
                                                            media::AuthorizationStatus::Denied);
         }},
        {"asked first and refused",
         [] {
             // Lifting the override makes the screen ask for access, and the stored false is the
             // answer it gets.
             media::CaptureDevice::setAuthorizationOverride(media::MediaType::Audio, std::nullopt);
             core::UserDefaults::standard().setBool(media::CaptureDevice::accessAllowedKey, false);
         }},
        {"a session that only plays",
         [] {
             // Access is granted again after the two refusals, so the playback category is the one
             // thing left to stop the recording.
             media::CaptureDevice::setAuthorizationOverride(media::MediaType::Audio,
                                                            media::AuthorizationStatus::Authorized);
             media::AudioSession::sharedInstance().setCategory(media::AudioSession::Category::Playback);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases expect the same toast text, so one left from the case before would satisfy the
        // wait below.
        Toast::hide();
        c.arrange();
        ASSERT_TRUE(tapButton("开始录音"));
        harness->advance(0.1);
        EXPECT_TRUE(waitForToast("录音失败"));
        ASSERT_TRUE(buttonTitled("开始录音")) << "still idle";
        EXPECT_EQ(recordButton()->backgroundColor(), ui::Color::systemRed());
        EXPECT_FALSE(ScreenHarness::isEnabled(*buttonTitled("试听录音")));
    }
}

// Takes away one of the three needs at a time: first the sample, then the text, then the name. A
// tap must then send nothing and, for the two fields, show no toast either.
TEST_F(AIVoiceCloneTest, GeneratingNeedsTextANameAndASample) {
    backend().on("POST", "/ai/voice/clone", MockReply::envelope({{"audio_url", speech}}));
    fillForm();
    ASSERT_TRUE(tapButton("生成语音"));
    // A count of zero means something only once a request the tap might have started has had time
    // to arrive.
    settle();
    EXPECT_EQ(generated(), 0u) << "no sample yet";

    record(1.2);
    struct Case {
        const char* name;
        const char* field;
        const char* refill;
    };
    for (const Case c :
         {Case{"no text", "aiVoiceClone.text", "今晚八点开播"}, Case{"no name", "aiVoiceClone.name", "我的声音"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(harness->tap(byId(c.field)));
        harness->replaceText("");
        endEditing();
        ASSERT_TRUE(tapButton("生成语音"));
        settle();
        EXPECT_EQ(generated(), 0u);
        EXPECT_TRUE(harness->toasts().empty());
        // Put back so the next case lacks one field alone, and so the form is complete after the
        // loop.
        typeInto(c.field, c.refill);
    }
    ASSERT_TRUE(tapButton("生成语音"));
    waitForRequests("POST", "/ai/voice/clone", 1);
    EXPECT_EQ(generated(), 1u) << "with all three it goes";
}

// Runs four answers past one finished sample. Its player must stay in place and silent until an
// answer brings real sound, which is why the playable speech is the last case.
TEST_F(AIVoiceCloneTest, TheSpeechIsDownloadedAndOnlyRealSoundPlays) {
    record(1.0);
    fillForm();
    ASSERT_TRUE(tapButton("试听录音"));
    const std::shared_ptr<media::AudioPlayer> sample = player();
    ASSERT_TRUE(sample);
    harness->advance(2);
    // Its end is noted by the player's worker, which a loaded machine may hold up for a while.
    ASSERT_TRUE(harness->waitUntil([&] {
        harness->advance(0.1);
        return !sample->isPlaying();
    })) << "the sample plays to its end";

    struct Case {
        const char* name;
        std::string audioUrl;
        bool plays;
        // Requests expected beyond the POST itself: one for an address on the back end, none for
        // an address that is refused before fetching.
        std::size_t downloads;
    };
    const std::string missing = backend().origin() + "/media/missing.wav";
    const Case cases[] = {
        {"bytes that are no sound", missing, false, 1},
        {"a relative address", "/media/speech.wav", false, 0},
        {"a file address", "file:///etc/hosts", false, 0},
        {"the speech", speech, true, 1},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<media::AudioPlayer> before = player();
        // Taken before the tap, so the sum below covers this case alone: the missing file adds two
        // requests, POST and download, and the relative address adds one.
        const std::size_t fetched = backend().requests().size();
        backend().on("POST", "/ai/voice/clone", MockReply::envelope({{"audio_url", c.audioUrl}}));
        ASSERT_TRUE(tapButton("生成语音"));
        waitForRequests("POST", "/ai/voice/clone", ++sent);
        EXPECT_EQ(backend().requests("POST", "/ai/voice/clone").back().json(),
                  (json{{"text", "今晚八点开播"}, {"voice_name", "我的声音"}}));
        // The answer, and the download it starts, if any, come and are handled.
        ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
        EXPECT_EQ(backend().requests().size(), fetched + 1 + c.downloads);
        EXPECT_TRUE(harness->toasts().empty()) << "silent either way";
        if (c.plays) {
            // A different player object marks the arrival of the speech; its 0.5 seconds are the
            // length toneWave() writes, unlike the 1.0 second sample.
            waitFor([&] { return player() != before; }, "the speech's own player");
            EXPECT_TRUE(player()->isPlaying());
            EXPECT_NEAR(player()->duration(), 0.5, 0.05);
        } else {
            EXPECT_EQ(player(), before);
            EXPECT_FALSE(before->isPlaying()) << "the sample is not played again";
        }
    }
    EXPECT_FALSE(sample->isPlaying());
    EXPECT_TRUE(harness->snapshot("aitools/voice-clone.png"));
}

TEST_F(AIVoiceCloneTest, AFailedRequestSaysWhyAndAClosedScreenHearsNothing) {
    record(1.0);
    fillForm();
    // The envelope is a success but has no audio_url, so the failure comes from reading the answer
    // and not from the request.
    backend().on("POST", "/ai/voice/clone", MockReply::envelope({{"voice", "x"}}));
    ASSERT_TRUE(tapButton("生成语音"));
    EXPECT_TRUE(waitForToast("数据解析失败"));

    Toast::hide();
    auto answer = std::make_shared<testsupport::MockGate>();
    // The gate keeps the answer back until letThrough(), which leaves time to close the screen
    // while the request is out.
    backend().on("POST", "/ai/voice/clone", MockReply(MockReply::envelope({{"audio_url", speech}})).heldUntil(answer));
    ASSERT_TRUE(tapButton("生成语音"));
    waitForRequests("POST", "/ai/voice/clone", 2);
    close();
    // Expiry at this point shows that the pending request does not keep the screen alive.
    EXPECT_TRUE(screen.expired());
    ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
    // The two are the POSTs of this test. The late answer carries a playable address, so a handler
    // still acting for the closed screen would add a third.
    EXPECT_EQ(backend().requests().size(), 2u) << "no download";
    EXPECT_TRUE(harness->toasts().empty());
}

// Holds each answer at a gate so the busy state can be inspected, then checks that the button
// comes back after a success and after a failure alike.
TEST_F(AIVoiceCloneTest, OneRequestAtATimeWithTheButtonSayingSo) {
    record(1.0);
    fillForm();
    struct Case {
        const char* name;
        MockReply reply;
        // Null means that no toast is checked for that case.
        const char* toast;
    };
    const Case cases[] = {
        {"a success", MockReply::envelope({{"audio_url", speech}}), nullptr},
        {"a failure", MockReply::envelope(nullptr, 500, "服务繁忙", 400), "服务繁忙"},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        auto answer = std::make_shared<testsupport::MockGate>();
        backend().on("POST", "/ai/voice/clone", MockReply(c.reply).heldUntil(answer));
        ASSERT_TRUE(tapButton("生成语音"));
        waitForRequests("POST", "/ai/voice/clone", ++sent);
        ui::Button* busy = buttonTitled("生成中...");
        ASSERT_TRUE(busy) << "the button says a voice is being made";
        EXPECT_FALSE(ScreenHarness::isEnabled(*busy));
        EXPECT_FALSE(buttonTitled("生成语音"));
        // Tapped twice while the answer is held; the count below must still equal the number of
        // rounds, 1 and then 2.
        harness->tap(busy);
        harness->tap(busy);
        ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
        EXPECT_EQ(generated(), sent) << "taps while one is out send nothing";
        ui::Button* idle = buttonTitled("生成语音");
        ASSERT_TRUE(idle);
        EXPECT_TRUE(ScreenHarness::isEnabled(*idle));
        if (c.toast) {
            EXPECT_TRUE(waitForToast(c.toast));
        }
    }
}

} // namespace
