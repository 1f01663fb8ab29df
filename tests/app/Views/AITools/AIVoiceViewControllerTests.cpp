/*
 * Checks the voice screen's two modes, speech to text and text to speech, by what is visible, what
 * is sent and what the clock brings. The first mode plays a timed demonstration that ends in a
 * fixed sample text and sends nothing; the second posts the typed text and confirms with a toast.
 * The tests switch modes through the segmented row and advance the harness clock to move the
 * demonstration on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "platform/ui/controls/Label.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::MockReply;
using testsupport::ScreenHarness;

class AIVoiceTest : public AIToolScreenTest {
protected:
    void SetUp() override {
        AIToolScreenTest::SetUp();
        screen = open<AIVoiceViewController>();
    }
    // Which of the four controls under the mode row show: input, record, output, synthesize.
    std::vector<bool> shown() const {
        // A control that is not found counts as hidden, so the lookups below may return null.
        auto visible = [&](ui::View* view) { return view && ScreenHarness::isVisible(*view); };
        // Matched under both titles, because the button changes its title while the demonstration
        // runs.
        ui::View* record = harness->find<ui::Button>(
            [](const ui::Button& b) { return b.currentTitle() == "语音识别演示" || b.currentTitle() == "演示中..."; });
        return {visible(byId("aiVoice.input")), visible(record), visible(byId("aiVoice.output")),
                visible(buttonTitled("合成语音"))};
    }
    std::weak_ptr<AIVoiceViewController> screen;
};

TEST_F(AIVoiceTest, TheModeRowSwitchesBetweenTheTwoControlSets) {
    EXPECT_EQ(selections(), std::vector<int>{0}) << "speech to text first";
    struct Case {
        int mode;
        std::vector<bool> shown;
    };
    // Mode 0 comes twice, so the way back is checked as well as the way out.
    const Case cases[] = {
        {0, {false, true, false, false}},
        {1, {true, false, true, true}},
        {0, {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        chooseSegment(0, c.mode);
        EXPECT_EQ(shown(), c.shown);
    }
    // The input shows in mode 1 alone, so the mode is chosen before typing.
    chooseSegment(0, 1);
    typeInto("aiVoice.input", "留下的文字");
    chooseSegment(0, 0);
    chooseSegment(0, 1);
    EXPECT_EQ(textOf(byId("aiVoice.input")), "留下的文字") << "the text survives a mode change";
}

// Nothing is recorded, and no word on the screen says otherwise.
TEST_F(AIVoiceTest, TheSpeechDemonstrationRunsTwoSecondsOnTheClock) {
    EXPECT_FALSE(harness->findContainingText("录音"));
    ASSERT_TRUE(tapButton("语音识别演示"));
    EXPECT_TRUE(buttonTitled("演示中..."));
    EXPECT_FALSE(harness->findContainingText("录音"));
    harness->advance(1.0);
    ASSERT_TRUE(buttonTitled("演示中..."));
    // Tapped one second in, this would start a second run ending at 3.0 seconds on the test's
    // clock. The first ends at 2.0, inside the 2.05 reached below, and the later advance to 3.05
    // covers the second.
    ASSERT_TRUE(harness->tap(buttonTitled("演示中...")));
    harness->advance(1.05);
    EXPECT_EQ(textOf(byId("aiVoice.output")), "这是语音识别的示例文本");
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false})) << "the sample text instead of the button";
    const ui::View* output = byId("aiVoice.output");
    ASSERT_TRUE(output && output->superview());
    // A frame is measured in its superview's coordinates, so it can be compared directly with that
    // view's bounds.
    const core::Rect text = output->frame(), box = output->superview()->bounds();
    EXPECT_GE(text.minX() - box.minX(), 12) << "the text stands inside its grey box, not flush with it";
    EXPECT_GE(box.maxX() - text.maxX(), 12);
    EXPECT_TRUE(testsupport::snapshotState(*harness, "aitools/voice-demonstration", true));
    harness->advance(1.0);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false})) << "the second tap changes the same";
    EXPECT_EQ(backend().requestCount(), 0u) << "nothing is recorded or sent";

    // A mode change does not stop a demonstration under way.
    chooseSegment(0, 1);
    // Leaving the mode and coming back replaces the sample text with the button, which the next
    // tap needs.
    chooseSegment(0, 0);
    ASSERT_TRUE(tapButton("语音识别演示"));
    chooseSegment(0, 1);
    // The demonstration ends while the other mode is showing, and must not change which controls
    // are visible there.
    harness->advance(2.0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, true}));
    chooseSegment(0, 0);
    EXPECT_TRUE(buttonTitled("语音识别演示")) << "back in speech mode the button shows again";
}

TEST_F(AIVoiceTest, ASynthesisIsConfirmedByAToastOnly) {
    backend().on("POST", "/ai/tts", MockReply::envelope({{"audio_url", "http://127.0.0.1:1/speech.mp3"}}));
    chooseSegment(0, 1);
    typeInto("aiVoice.input", "欢迎来到直播间");
    ASSERT_TRUE(tapButton("合成语音"));
    EXPECT_TRUE(waitForToast("语音合成完成"));
    EXPECT_EQ(textOf(byId("aiVoice.output")), "") << "the speech is neither shown nor played";
    // The one request is the POST, so the address in its answer was not followed.
    EXPECT_EQ(backend().requestCount(), 1u) << "nor fetched";
    EXPECT_TRUE(harness->snapshot("aitools/voice.png"));
}

TEST_F(AIVoiceTest, AClosedScreenLetsItsDemonstrationGo) {
    ASSERT_TRUE(tapButton("语音识别演示"));
    close();
    EXPECT_TRUE(screen.expired());
    // Goes past the two seconds at which the demonstration would have ended, so a callback still
    // pending would run with the screen already gone.
    harness->advance(2.5);
}

} // namespace
