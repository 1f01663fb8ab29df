/*
 * Drives the music form and its player against sound files served by the mock back end. The usual
 * path is to generate a track, whose reply names an address, then tap play, which reads the file
 * from that address and starts the playback. The player's state is read from the symbol on its
 * button, from the time label and from the slider. Time moves when a test advances the clock,
 * while reading and decoding take real time and have to be waited for. Counting the reads of a
 * file shows when a track is fetched again.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Views/AI/AIMusicGenerateViewController.h"
#include "platform/ui/controls/Slider.h"
#include "support/HostileInputs.h"
#include "support/StateSnapshots.h"

// The music assistant and its small player, on the silent sound output of the tests.
namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* musicPath = "/ai/music/generate";
// 65.5 s of silence at 8 kHz: the label reads 1:05.
const std::string track = testsupport::waveBytes(8000, 1, 8000 * 2 * 655 / 10);
// 1.5 s.
const std::string shortTrack = testsupport::waveBytes(8000, 1, 8000 * 2 * 3 / 2);

class AIMusicGenerateTest : public AIScreenTest {
protected:
    // The sounds are registered before the screen opens. page.wav answers with a web page under a
    // sound's name, for the test about bytes that can't be played.
    void SetUp() override {
        AIScreenTest::SetUp();
        backend().onRoot("GET", "/audio/track.wav", MockReply::text(track, 200, "audio/wav"));
        backend().onRoot("GET", "/audio/short.wav", MockReply::text(shortTrack, 200, "audio/wav"));
        backend().onRoot("GET", "/audio/slow.wav", MockReply::text(track, 200, "audio/wav"));
        backend().onRoot("GET", "/audio/page.wav", MockReply::text("<html>oops</html>", 200, "text/html"));
        open(std::make_shared<AIMusicGenerateViewController>());
    }
    // A full address, since the reply of the music request has to name one.
    std::string address(const std::string& name) const { return harness->backend().origin() + "/audio/" + name; }
    // Looks for either symbol, so the same button is found whether it offers to play or to pause.
    ui::Button* playButton() const {
        return harness->find<ui::Button>([](const ui::Button& button) {
            const std::string symbol = ScreenHarness::symbolName(button);
            return symbol == "play.circle.fill" || symbol == "pause.circle.fill";
        });
    }
    // Gives an empty string while there is no such button, so waits can poll it without a null
    // check.
    std::string playSymbol() const { return playButton() ? ScreenHarness::symbolName(*playButton()) : ""; }
    // Generates a track whose answer names `audioUrl`.
    void generate(const std::string& audioUrl) {
        backend().on("POST", musicPath, MockReply::envelope({{"audio_url", audioUrl}}));
        // The count from before the tap makes a repeated call wait for its own request: with one
        // already sent, it waits for the second.
        const std::size_t before = backend().requests("POST", musicPath).size();
        // Types a theme only into an empty field, so a test can set its own beforehand and keep it
        // over several calls.
        if (inputField()->text().empty()) typeInto(inputField(), "夏日海边");
        tapButton("生成音乐");
        waitForRequests("POST", musicPath, before + 1);
    }
    std::size_t reads(const std::string& name) const {
        return harness->backend().requests("GET", "/audio/" + name).size();
    }
    // The button is scrolled into view before the tap.
    void tapPlay() {
        ASSERT_TRUE(harness->scrollTo(playButton()));
        ASSERT_TRUE(harness->tap(playButton()));
    }
    // Records a failure itself, with the toasts as a hint to the cause, and also returns the
    // result so that a caller can stop with ASSERT. The layout is refreshed for checks of labels
    // and frames that follow.
    bool waitForSymbol(const std::string& symbol) {
        const bool shown = harness->waitUntil([&] { return playSymbol() == symbol; });
        harness->layout();
        EXPECT_TRUE(shown) << symbol << "; toasts: " << testing::PrintToString(harness->toastTexts());
        return shown;
    }
};

// Covers what the form sends and what happens when the answer names nothing playable. The three
// addresses are an empty one, a text that is no address and a file address. With each the play
// button stays disabled and no message appears.
TEST_F(AIMusicGenerateTest, BodiesAndAddressesThatAreNoTrack) {
    EXPECT_EQ(navigation->topViewController()->title(), "AI 音乐创作");
    EXPECT_TRUE(harness->findByText("0:00 / 0:00"));
    ASSERT_TRUE(playButton());
    EXPECT_FALSE(ScreenHarness::isEnabled(*playButton()));
    tapButton("生成音乐");
    settle();
    EXPECT_EQ(backend().requests("POST", musicPath).size(), 0u) << "an empty theme sends nothing";

    choose("电子");
    choose("神秘");
    // Spaces count as a theme and go out untrimmed. As the field is no longer empty, generate()
    // leaves them in place.
    typeInto(inputField(), "   ");
    for (const char* bad : {"", "不是地址", "file:///etc/passwd"}) {
        SCOPED_TRACE(bad);
        generate(bad);
        EXPECT_FALSE(ScreenHarness::isEnabled(*playButton()));
        EXPECT_TRUE(harness->toastTexts().empty());
    }
    EXPECT_EQ(bodies(musicPath).front(), (json{{"theme", "   "}, {"style", "electronic"}, {"mood", "mysterious"}}));

    // Here audio_url is missing altogether, which is a failed reply and not just a useless
    // address, so this time a message is shown.
    backend().on("POST", musicPath, MockReply::envelope({{"url", "x"}}));
    tapButton("生成音乐");
    EXPECT_TRUE(waitForToast("数据解析失败: "));
    EXPECT_TRUE(testsupport::ScreenHarness::isEnabled(*buttonTitled("生成音乐")));
}

// A tap during playback pauses, but the tap after it doesn't resume: it fetches the file once more
// and starts over.
TEST_F(AIMusicGenerateTest, PlayPausesAndPlayAgainReadsTheTrackAnew) {
    generate(address("track.wav"));
    ASSERT_TRUE(ScreenHarness::isEnabled(*playButton()));
    EXPECT_EQ(playSymbol(), "play.circle.fill");

    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    EXPECT_TRUE(harness->findByText("0:00 / 1:05"));
    auto* slider = harness->find<ui::Slider>();
    ASSERT_TRUE(slider);
    EXPECT_DOUBLE_EQ(slider->minimumValue(), 0);
    // The slider keeps the exact length of 65.5 s, although the label cuts it to 1:05.
    EXPECT_NEAR(slider->maximumValue(), 65.5, 0.01);
    dismissKeyboard();
    EXPECT_TRUE(harness->snapshot("ai/music-generate.png"));

    harness->advance(10);
    // No wait is needed after this tap: pausing takes effect at once, unlike a start, which has to
    // read the file first.
    tapPlay();
    EXPECT_EQ(playSymbol(), "play.circle.fill") << "a tap while playing pauses";
    EXPECT_EQ(reads("track.wav"), 1u);
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    EXPECT_EQ(reads("track.wav"), 2u) << "the track is read anew and starts from its beginning";
}

// At the end the button has to offer play again by itself, and the next tap reads the file a
// second time.
TEST_F(AIMusicGenerateTest, ThePlaySymbolComesBackAtTheEndAndTheNextTapPlaysAgain) {
    generate(address("short.wav"));
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    EXPECT_TRUE(harness->findByText("0:00 / 0:01"));
    // The short track is decoded whole before it starts: the clock alone carries it to its end.
    for (int step = 0; step < 30 && playSymbol() == "pause.circle.fill"; ++step) harness->advance(0.1);
    EXPECT_TRUE(waitForSymbol("play.circle.fill")) << "the play symbol is back at the end";
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    EXPECT_EQ(reads("short.wav"), 2u);
}

// Holds the file back with a gate so that further taps fall into the time of reading.
TEST_F(AIMusicGenerateTest, TapsWhileTheTrackIsReadAreIgnored) {
    auto read = std::make_shared<testsupport::MockGate>();
    // Replaces the plain answer from the set-up with one that waits for the gate.
    backend().onRoot("GET", "/audio/slow.wav", MockReply::text(track, 200, "audio/wav").heldUntil(read));
    generate(address("slow.wav"));
    tapPlay();
    waitFor([&] { return reads("slow.wav") == 1; }, "the track's read");
    tapPlay();
    tapPlay();
    EXPECT_EQ(reads("slow.wav"), 1u) << "taps while it is read start no other read";
    read->open();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    // Gives a second read, had the extra taps started one, the time to show up before the count is
    // taken again.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_EQ(reads("slow.wav"), 1u);
    EXPECT_EQ(playSymbol(), "pause.circle.fill");
}

// One name gives a page of HTML, the other has no file registered. Both have to end in the same
// message, with the button back at play.
TEST_F(AIMusicGenerateTest, BytesThatAreNoSoundShowPlaybackFailed) {
    for (const char* name : {"page.wav", "missing.wav"}) {
        SCOPED_TRACE(name);
        // Removes the first round's toast, which has the same text and would satisfy the second
        // round's wait.
        Toast::hide();
        harness->advance(1);
        generate(address(name));
        tapPlay();
        EXPECT_TRUE(waitForToast("播放失败"));
        EXPECT_EQ(playSymbol(), "play.circle.fill");
    }
}

// Label and slider have to move together during playback and stand still after a pause.
TEST_F(AIMusicGenerateTest, TheTimePlayedFollowsThePlayback) {
    generate(address("track.wav"));
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    EXPECT_TRUE(harness->findByText("0:00 / 1:05"));
    auto* slider = harness->find<ui::Slider>();
    ASSERT_TRUE(slider);
    // The clock plays the track on, as far as the player's worker has decoded it.
    ASSERT_TRUE(harness->waitUntil([&] {
        // Each poll moves the clock by half a second, so the wait itself drives the playback until
        // the label leaves 0:00.
        harness->advance(0.5);
        harness->layout();
        return !harness->findByText("0:00 / 1:05");
    })) << "the time played moves on";
    // How far the playback got depends on the decoding, so the expected label is built from the
    // slider instead of a fixed time. The fraction is dropped, as in the label: 7.5 gives 0:07 /
    // 1:05.
    const auto seconds = static_cast<int>(slider->value());
    EXPECT_GE(seconds, 1) << "the slider moves with it";
    const std::string played =
        std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60) + " / 1:05";
    EXPECT_TRUE(harness->findByText(played)) << textOf(harness->findContainingText(" / "));
    dismissKeyboard();
    EXPECT_TRUE(testsupport::snapshotState(*harness, "ai/music-playing", true));
    tapPlay();
    ASSERT_EQ(playSymbol(), "play.circle.fill");
    // The label is taken after the pause and compared again once two more seconds have passed on
    // the clock.
    const std::string paused = textOf(harness->findContainingText(" / "));
    harness->advance(2);
    harness->layout();
    EXPECT_EQ(textOf(harness->findContainingText(" / ")), paused) << "a pause stops it where it was";
}

// A track that arrives during playback doesn't interrupt it. The first tap pauses the old track
// and the second starts the new one, so each file is read once.
TEST_F(AIMusicGenerateTest, ANewTrackWaitsForTheNextStart) {
    generate(address("track.wav"));
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    generate(address("slow.wav"));
    EXPECT_EQ(playSymbol(), "pause.circle.fill") << "the playing track goes on";
    // The tracks have the same length, so the label shows that the time was not reset to unknown;
    // the read counts at the end tell which one played.
    EXPECT_TRUE(harness->findByText("0:00 / 1:05")) << "the time is the playing track's";
    tapPlay();
    EXPECT_EQ(playSymbol(), "play.circle.fill");
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    EXPECT_EQ(reads("slow.wav"), 1u);
    EXPECT_EQ(reads("track.wav"), 1u);
}

// A track that arrives while nothing plays is the one the player stands for: the time and length of
// the one before are not shown for it.
TEST_F(AIMusicGenerateTest, ANewTrackWhileNothingPlaysTakesThePlayersPlace) {
    // The short track is started and paused first, so the player has a known length of 0:01 that
    // could wrongly remain.
    generate(address("short.wav"));
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    tapPlay();
    ASSERT_EQ(playSymbol(), "play.circle.fill");
    generate(address("track.wav"));
    // Dashes stand for the length until the file has been read, which happens on the next tap.
    EXPECT_TRUE(harness->findByText("0:00 / --:--")) << "the new track's length is not known yet";
    EXPECT_FALSE(harness->findByText("0:00 / 0:01"));
    tapPlay();
    ASSERT_TRUE(waitForSymbol("pause.circle.fill"));
    EXPECT_TRUE(harness->findByText("0:00 / 1:05"));
    EXPECT_EQ(reads("track.wav"), 1u);
}

} // namespace
