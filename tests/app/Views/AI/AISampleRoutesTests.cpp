/*
 * Runs the assistants against a running sample back end instead of canned replies, from the tap to
 * the text, picture or sound that comes back. The fixture starts that back end, points the network
 * service at it and signs in, and a test then opens one screen after another. Answers arrive in
 * real time, so the tests wait for what the screen shows and give it up to ten seconds. The texts
 * looked for contain the choice or the input, which shows that both made the trip.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "Services/CacheService.h"
#include "Views/AI/AICodeAssistantViewController.h"
#include "Views/AI/AIEmotionRecognitionViewController.h"
#include "Views/AI/AIMusicGenerateViewController.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "Views/AI/AIStoryWriterViewController.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"

// Every path the assistants call answers on the sample back end, and the screen shows the answer.
namespace {

using testsupport::SampleBackend;

class AISampleRoutesTest : public AIScreenTest {
protected:
    // The order matters: the back end has to run before its address is known, and the address has
    // to be set before signing in, which needs it. A failed start stops the set-up with its
    // reason.
    void SetUp() override {
        AIScreenTest::SetUp();
        sample = std::make_unique<SampleBackend>();
        ASSERT_TRUE(sample->running()) << sample->failure();
        NetworkService::setBaseURLOverride(sample->baseURL());
        ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
    }
    // The back end goes last, so it is still there while the base class takes down the screens and
    // while the signed-in user is cleared.
    void TearDown() override {
        AIScreenTest::TearDown();
        CacheService::shared().clearUser();
        sample.reset();
    }
    // Waits (real time, bounded) until the window shows a text containing `part`.
    bool waitForText(const std::string& part) {
        // Looks for part of a text, because the answers wrap the input in words of their own.
        const bool shown = harness->waitUntil([&] { return harness->findContainingText(part) != nullptr; }, 10);
        harness->layout();
        return shown;
    }

    std::unique_ptr<SampleBackend> sample;
};

// A case without a choice, or with fewer choices than the screen has, leaves the rest at their
// defaults: Bug 修复 alone comes back with swift beside it.
TEST_F(AISampleRoutesTest, FormAssistantsShowTheSampleAnswers) {
    enum class Input { textView, textField };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::ViewController>()> make;
        std::vector<std::string> choices;
        Input input;
        const char* button;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"summary",
         Screens::makeAISummary,
         {"适中"},
         Input::textView,
         "生成摘要",
         {"（适中摘要）本文主要讲述：赛季回顾"}},
        {"polish", Screens::makeAIPolish, {"友好"}, Input::textView, "开始润色", {"【友好】赛季回顾"}},
        {"programming", Screens::makeAIProgramming, {"Python"}, Input::textView, "生成代码", {"# 赛季回顾"}},
        {"story",
         [] { return std::make_shared<AIStoryWriterViewController>(); },
         {"科幻", "长篇"},
         Input::textField,
         "开始创作",
         {"第3章：在科幻的世界里"}},
        {"code",
         [] { return std::make_shared<AICodeAssistantViewController>(); },
         {"Bug 修复"},
         Input::textView,
         "执行",
         {"Bug 修复（swift）"}},
        {"battle",
         Screens::makeAIBattleAnalysis,
         {},
         Input::textField,
         "分析对局",
         {"对局 赛季回顾", "残局处理出色", "多练习道具投掷"}},
    };
    // Choosing comes before typing and sending, so the request carries the choice: 适中 comes back
    // inside （适中摘要）.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.make());
        for (const std::string& choice : c.choices) choose(choice);
        typeInto(c.input == Input::textView ? static_cast<ui::View*>(inputTextView())
                                            : static_cast<ui::View*>(inputField()),
                 "赛季回顾");
        tapButton(c.button);
        for (const std::string& part : c.shown) EXPECT_TRUE(waitForText(part)) << part;
        // A toast would mean that some request failed, even if the expected text was shown.
        EXPECT_TRUE(harness->toastTexts().empty());
    }
}

// Three chats in a row on the same signed-in session. They differ in how a message is sent: by a
// symbol button, by a titled one and by a quick action.
TEST_F(AISampleRoutesTest, ChatsGetTheirAnswers) {
    open(Screens::makeAIChatBot());
    choose("游戏达人");
    typeInto(inputTextView(), "怎么上分");
    ASSERT_TRUE(harness->tap(buttonWithSymbol("paperplane.fill")));
    EXPECT_TRUE(waitForText("游戏达人：收到「怎么上分」"));

    open(Screens::makeAIChat());
    // This chat creates a session on opening. The test waits for that request and then for its
    // answer to be handled, so that the message is sent with the session in place.
    ASSERT_TRUE(sample->sawRequest("POST /api/v1/ai-tools/customer-service/session/create 200", 10));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay(0, 10)) << "the session's answer handled";
    typeInto(inputField(), "怎么充值");
    tapButton("发送");
    EXPECT_TRUE(waitForText("充值到账一般在1分钟内"));

    open(Screens::makeAIGeneralAssistant());
    // The quick action carries its own prompt, so nothing is typed.
    ASSERT_TRUE(harness->tap(buttonTitled("写一首诗")));
    EXPECT_TRUE(waitForText("这是全能 AI 助手的示例回答"));
    EXPECT_TRUE(harness->toastTexts().empty());
}

// Follows answers that are more than text: a recognised picture, two drawn ones and a track, where
// the file itself has to be fetched after the reply.
TEST_F(AISampleRoutesTest, PicturesAndTracksComeFromTheBackEndItself) {
    open(std::make_shared<AIEmotionRecognitionViewController>());
    tapButton("选择/拍摄图片");
    // Gives the picker time to come up before a picture is chosen.
    harness->advance(0.5);
    ASSERT_TRUE(harness->pickImage(ui::Image::fromColor(ui::Color::systemPink(), {32, 32})));
    EXPECT_TRUE(waitForText("置信度: 87%"));

    for (auto make : {Screens::makeAIDrawing, Screens::makeAIImageGenerate}) {
        open(make());
        // The two screens are handled by one loop, which takes the text field if there is one and
        // the text view otherwise.
        typeInto(inputField() ? static_cast<ui::View*>(inputField()) : static_cast<ui::View*>(inputTextView()), "星空");
        tapButton("生成图片");
        // An image view has no text to search for, so it is found by its height of 300. The same
        // view is then watched until it holds a picture.
        auto* picture =
            harness->find<ui::ImageView>([](const ui::ImageView& view) { return view.frame().height() == 300; });
        ASSERT_TRUE(picture);
        EXPECT_TRUE(harness->waitUntil([&] { return picture->image() != nullptr; }, 10)) << "drawn on loopback";
    }

    open(std::make_shared<AIMusicGenerateViewController>());
    typeInto(inputField(), "夏夜");
    tapButton("生成音乐");
    // Found while the symbol still says play. The pointer is kept, because the symbol changes once
    // the track runs.
    auto* play = harness->find<ui::Button>(
        [](const ui::Button& button) { return testsupport::ScreenHarness::symbolName(button) == "play.circle.fill"; });
    ASSERT_TRUE(play);
    // The button is enabled when the reply has named a track, and a tap before that would do
    // nothing.
    ASSERT_TRUE(harness->waitUntil([&] { return testsupport::ScreenHarness::isEnabled(*play); }, 10));
    ASSERT_TRUE(harness->scrollTo(play));
    ASSERT_TRUE(harness->tap(play));
    EXPECT_TRUE(waitForText("0:00 / 0:03")) << "the served tone plays";
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
