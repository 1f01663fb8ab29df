/*
 * Runs the AI text tool screens against the mock back end through one table, so that the same
 * checks on empty input, busy button, failures, reply shapes and closing go over each tool. A test
 * opens a tool from its row, types, taps the action and then reads the request log, the output
 * view or the toast. Requests are counted per path and two of the tools share /ai/translate, so
 * loops either clear the log or count from a number taken before the run. The voice tool has no
 * output view and answers with a toast.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AITextSummaryViewController.h"
#include "Views/AITools/AITranslateProViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AITranslationViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// What the text tools share, one row per screen: where the text goes in, what the button reads
// idle and busy, where the answer shows and under which key it comes.
struct TextTool {
    const char* name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* path;
    const char* input;
    const char* output; // none: the voice tool only says "语音合成完成"
    const char* action;
    // Equal to action for some tools, such as the summary, so there the title alone does not tell
    // busy from idle; the tests check whether the button is enabled as well.
    const char* busy;
    // In snake case. The camel case form is worked out from it in the test of the spellings.
    const char* replyKey;
    const char* textKey = "text"; // the body key of the typed text
    // Null leaves the tool out of the layout test.
    const char* snapshot = nullptr;
    int mode = -1; // the option row 0 segment to choose first (the voice tool's text mode)
};

// Wraps the construction of Screen so that each opening of a tool gets a new one, with nothing
// typed or chosen.
template <class Screen>
std::function<std::shared_ptr<ui::ViewController>()> maker() {
    return [] { return std::make_shared<Screen>(); };
}

// Tests refer to rows by position, 0 for writing up to 5 for voice, so a new tool belongs at the
// end.
const std::vector<TextTool>& textTools() {
    static const std::vector<TextTool> tools{
        {"writing", maker<AIWritingViewController>(), "/ai-tools/copywriting/generate", "aiWriting.prompt",
         "aiWriting.result", "生成内容", "生成中...", "content", "context", "aitools/writing.png"},
        {"summary", maker<AITextSummaryViewController>(), "/ai/text/summarize", "aiSummary.input", "aiSummary.output",
         "生成摘要", "生成摘要", "summary", "text", "aitools/summary.png"},
        {"translate", maker<AITranslateViewController>(), "/ai/translate", "aiTranslate.source", "aiTranslate.target",
         "翻译", "翻译中...", "translated_text", "text", "aitools/translate.png"},
        {"translation with detection", maker<AITranslationViewController>(), "/ai/translate", "aiTranslation.source",
         "aiTranslation.target", "翻译", "翻译", "translated_text", "text", "aitools/translation.png"},
        {"professional translation", maker<AITranslateProViewController>(), "/ai/translate-pro",
         "aiTranslatePro.source", "aiTranslatePro.target", "专业翻译", "翻译中...", "translated_text", "text",
         "aitools/translate-pro.png"},
        {"voice", maker<AIVoiceViewController>(), "/ai/tts", "aiVoice.input", nullptr, "合成语音", "合成语音",
         "audio_url", "text", nullptr, 1},
    };
    return tools;
}

class AIToolScreensTest : public AIToolScreenTest {
protected:
    std::weak_ptr<ui::ViewController> openTool(const TextTool& tool) {
        auto screen = tool.make();
        push(screen);
        // The row has to be on screen before it can be tapped, so the mode is chosen after the
        // push.
        if (tool.mode >= 0) chooseSegment(0, tool.mode);
        return screen;
    }
    // Types `text`, taps the action and waits for the reply to be handled.
    void run(const TextTool& tool, const std::string& text, std::size_t requestsBefore) {
        typeInto(tool.input, text);
        ASSERT_TRUE(tapButton(tool.action));
        // requestsBefore is the number of requests to this path before the tap, and the wait is
        // for that number plus one. Tests that read the output wait for it on their own.
        waitForRequests("POST", tool.path, requestsBefore + 1);
    }
    std::string output(const TextTool& tool) const { return tool.output ? textOf(byId(tool.output)) : ""; }
    std::size_t sent(const TextTool& tool) const { return backend().requests("POST", tool.path).size(); }
    testsupport::MockBackend& backend() const { return harness->backend(); }
};

// Each case opens a new screen, chooses segments and compares the whole body, so an extra key
// fails as well as a wrong value. An empty list of choices checks what the screen opens with.
TEST_F(AIToolScreensTest, BodiesCarryTheTextAndTheWireValueOfEachChosenSegment) {
    struct Case {
        const char* name;
        std::size_t tool;
        std::vector<std::pair<std::size_t, int>> choices; // option row, segment
        json body;
    };
    // A segment's wire value depends on its row. With detection, the source row starts with auto,
    // so 韩文 is source 4 there and source 3 on the professional screen, while 法文 is target 4 on
    // both.
    const Case cases[] = {
        {"writing opens on 正式, sent as 专业",
         0,
         {},
         {{"type", "文案创作"}, {"context", "夏日赛事"}, {"style", "专业"}}},
        {"writing 幽默", 0, {{0, 1}}, {{"type", "文案创作"}, {"context", "夏日赛事"}, {"style", "幽默"}}},
        {"writing 简洁", 0, {{0, 2}}, {{"type", "文案创作"}, {"context", "夏日赛事"}, {"style", "简洁"}}},
        {"summary opens on 简短", 1, {}, {{"text", "夏日赛事"}, {"length", "short"}}},
        {"summary 中等", 1, {{0, 1}}, {{"text", "夏日赛事"}, {"length", "medium"}}},
        {"summary 详细 is detailed", 1, {{0, 2}}, {{"text", "夏日赛事"}, {"length", "detailed"}}},
        {"translate opens on 中文 to 英文",
         2,
         {},
         {{"text", "夏日赛事"}, {"source_lang", "zh"}, {"target_lang", "en"}}},
        {"translate 中文 to 中文 still goes",
         2,
         {{1, 0}},
         {{"text", "夏日赛事"}, {"source_lang", "zh"}, {"target_lang", "zh"}}},
        {"translate 英文 to 日文",
         2,
         {{0, 1}, {1, 2}},
         {{"text", "夏日赛事"}, {"source_lang", "en"}, {"target_lang", "ja"}}},
        {"detection opens on 自动 to 中文",
         3,
         {},
         {{"text", "夏日赛事"}, {"source_lang", "auto"}, {"target_lang", "zh"}}},
        {"detection: index 1 is zh as a source, en as a target",
         3,
         {{0, 1}, {1, 1}},
         {{"text", "夏日赛事"}, {"source_lang", "zh"}, {"target_lang", "en"}}},
        {"detection 韩文 to 法文",
         3,
         {{0, 4}, {1, 4}},
         {{"text", "夏日赛事"}, {"source_lang", "ko"}, {"target_lang", "fr"}}},
        {"professional opens on 中文 to 英文, 普通",
         4,
         {},
         {{"text", "夏日赛事"}, {"source_lang", "zh"}, {"target_lang", "en"}, {"formality", "normal"}}},
        {"professional 正式",
         4,
         {{2, 1}},
         {{"text", "夏日赛事"}, {"source_lang", "zh"}, {"target_lang", "en"}, {"formality", "formal"}}},
        {"professional 商务, 韩文 to 法文",
         4,
         {{0, 3}, {1, 4}, {2, 2}},
         {{"text", "夏日赛事"}, {"source_lang", "ko"}, {"target_lang", "fr"}, {"formality", "business"}}},
        {"voice", 5, {}, {{"text", "夏日赛事"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextTool& tool = textTools()[c.tool];
        backend().on("POST", tool.path, MockReply::envelope({{tool.replyKey, "好"}}));
        openTool(tool);
        for (const auto& [row, segment] : c.choices) chooseSegment(row, segment);
        // The log is not cleared between cases, so the count goes on from the case before.
        const std::size_t before = sent(tool);
        run(tool, "夏日赛事", before);
        ASSERT_EQ(sent(tool), before + 1);
        EXPECT_EQ(backend().requests("POST", tool.path).back().json(), c.body);
    }
}

TEST_F(AIToolScreensTest, NothingIsSentWithoutText) {
    for (const TextTool& tool : textTools()) {
        SCOPED_TRACE(tool.name);
        openTool(tool);
        ASSERT_TRUE(tapButton(tool.action));
        // Gives a request sent by mistake time to reach the log before the count is read.
        settle();
        EXPECT_EQ(sent(tool), 0u);
        EXPECT_TRUE(harness->toasts().empty()) << "nothing said either";
        EXPECT_TRUE(buttonTitled(tool.action)) << "the button as it was";
    }

    // The writing tool's hint counts as no text: untouched, cleared by a tap and left empty, or
    // typed out word for word.
    const TextTool& writing = textTools()[0];
    openTool(writing);
    EXPECT_EQ(textOf(byId(writing.input)), AIWritingViewController::promptPlaceholder);
    EXPECT_EQ(textViewById(writing.input)->textColor(), ui::Color::placeholderText());
    ASSERT_TRUE(harness->tap(byId(writing.input)));
    endEditing();
    EXPECT_EQ(textOf(byId(writing.input)), "") << "the hint is gone for good";
    ASSERT_TRUE(tapButton(writing.action));
    // The typed text equals the hint but has the normal text colour. Nothing may be sent for it
    // either, so the colour cannot be what decides.
    typeInto(writing.input, AIWritingViewController::promptPlaceholder);
    EXPECT_EQ(textViewById(writing.input)->textColor(), ui::Color::label());
    ASSERT_TRUE(tapButton(writing.action));
    settle();
    // Covers both taps above, the one on the emptied field and the one on the typed hint.
    EXPECT_EQ(sent(writing), 0u);
}

TEST_F(AIToolScreensTest, SpacesAreSentUnchanged) {
    for (const TextTool& tool : textTools()) {
        SCOPED_TRACE(tool.name);
        backend().on("POST", tool.path, MockReply::envelope({{tool.replyKey, "好"}}));
        openTool(tool);
        // 0 is right as the number before, because the log is cleared at the end of each round.
        run(tool, "  ", 0);
        ASSERT_EQ(sent(tool), 1u);
        EXPECT_EQ(backend().requests("POST", tool.path).back().json()[tool.textKey], "  ");
        backend().clearRequests();
    }
}

TEST_F(AIToolScreensTest, TheButtonIsBusyWhileARequestRuns) {
    for (const TextTool& tool : textTools()) {
        SCOPED_TRACE(tool.name);
        auto answer = std::make_shared<testsupport::MockGate>();
        backend().on("POST", tool.path, MockReply(MockReply::envelope({{tool.replyKey, "好"}})).heldUntil(answer));
        openTool(tool);
        typeInto(tool.input, "夏日赛事");
        ASSERT_TRUE(tapButton(tool.action));
        waitForRequests("POST", tool.path, 1);
        ui::Button* busy = buttonTitled(tool.busy);
        ASSERT_TRUE(busy);
        EXPECT_FALSE(ScreenHarness::isEnabled(*busy));
        harness->tap(busy);
        answer->open();
        // Where both titles are equal the title is there all along, so the wait also asks for the
        // button to be enabled.
        waitFor([&] { return buttonTitled(tool.action) && ScreenHarness::isEnabled(*buttonTitled(tool.action)); },
                "the button to come back");
        settle();
        EXPECT_EQ(sent(tool), 1u) << "a tap while busy sends nothing";
        backend().clearRequests();
    }
}

TEST_F(AIToolScreensTest, AFailureSaysWhyAndKeepsTheOutput) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* toast;
    };
    for (const TextTool& tool : textTools()) {
        // Built for each tool, since the last case puts a number under the tool's own reply key,
        // where a string is needed.
        const Case cases[] = {
            {"refused", MockReply::envelope(nullptr, 500, "服务繁忙，请稍后再试", 400), "服务繁忙，请稍后再试"},
            {"no answer field", MockReply::envelope({{"other", "好"}}), "数据解析失败"},
            {"an answer of the wrong kind", MockReply::json({{tool.replyKey, 7}}), "数据解析失败"},
        };
        openTool(tool);
        // A first good answer gives the output a text that the failures below must leave in place.
        backend().on("POST", tool.path, MockReply::envelope({{tool.replyKey, "第一次的结果"}}));
        run(tool, "夏日赛事", 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool.name) + ": " + c.name);
            // Two cases expect the same message, so a toast left from the one before would satisfy
            // the wait.
            Toast::hide();
            backend().on("POST", tool.path, c.reply);
            ASSERT_TRUE(tapButton(tool.action));
            EXPECT_TRUE(waitForToast(c.toast));
            if (tool.output) {
                EXPECT_EQ(output(tool), "第一次的结果");
            }
            EXPECT_EQ(textOf(byId(tool.input)), "夏日赛事");
            ASSERT_TRUE(buttonTitled(tool.action));
            EXPECT_TRUE(ScreenHarness::isEnabled(*buttonTitled(tool.action)));
        }
        backend().clearRequests();
    }
}

TEST_F(AIToolScreensTest, AnswersReadBareOrInTheEnvelopeInEitherSpelling) {
    for (const TextTool& tool : textTools()) {
        const std::string snake = tool.replyKey;
        std::string camel;
        // At an underscore the index moves on and the next letter is added in upper case:
        // translated_text becomes translatedText and audio_url becomes audioUrl. A key without an
        // underscore, such as content, stays as it is, so both spellings are the same there.
        for (std::size_t i = 0; i < snake.size(); ++i)
            camel += snake[i] == '_' ? static_cast<char>(std::toupper(snake[++i])) : snake[i];
        struct Case {
            const char* name;
            MockReply reply;
            const char* text;
        };
        const Case cases[] = {
            {"bare, snake case", MockReply::json({{snake, "答案一"}}), "答案一"},
            {"bare, camel case", MockReply::json({{camel, "答案二"}}), "答案二"},
            {"envelope, snake case", MockReply::envelope({{snake, "答案三"}}), "答案三"},
            {"envelope, camel case", MockReply::envelope({{camel, "答案四"}}), "答案四"},
        };
        openTool(tool);
        typeInto(tool.input, "夏日赛事");
        // The log is not cleared between the cases of one tool, so the total expected goes up by
        // one with each.
        std::size_t count = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool.name) + ": " + c.name);
            Toast::hide();
            backend().on("POST", tool.path, c.reply);
            ASSERT_TRUE(tapButton(tool.action));
            waitForRequests("POST", tool.path, ++count);
            if (tool.output) {
                // The four answers differ, so the wait cannot be met by the text of the case
                // before.
                waitFor([&] { return output(tool) == c.text; }, "the answer to replace the last one");
            } else {
                EXPECT_TRUE(waitForToast("语音合成完成"));
            }
        }
        backend().clearRequests();
    }
}

// The screen has to be gone while its reply is still held, which shows that the request does not
// keep it alive. Letting the reply through must then leave no toast, not even the voice tool's
// message of success.
TEST_F(AIToolScreensTest, AClosedScreenIgnoresItsReply) {
    for (const TextTool& tool : textTools()) {
        SCOPED_TRACE(tool.name);
        auto answer = std::make_shared<testsupport::MockGate>();
        backend().on("POST", tool.path, MockReply(MockReply::envelope({{tool.replyKey, "好"}})).heldUntil(answer));
        std::weak_ptr<ui::ViewController> screen = openTool(tool);
        typeInto(tool.input, "夏日赛事");
        ASSERT_TRUE(tapButton(tool.action));
        waitForRequests("POST", tool.path, 1);
        close();
        EXPECT_TRUE(screen.expired());
        ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
        EXPECT_TRUE(harness->toasts().empty());
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the screen below stays as it was";
        backend().clearRequests();
    }
}

TEST_F(AIToolScreensTest, ALongAnswerShowsWholeUnderTheKeptInputLegibly) {
    const std::string input = "周末的城市联赛吸引了上千名玩家报名，决赛将在市体育馆举行，现场还有主播解说和抽奖活动。";
    for (const TextTool& tool : textTools()) {
        if (!tool.snapshot) continue;
        SCOPED_TRACE(tool.name);
        backend().on(
            "POST", tool.path,
            MockReply::envelope({{tool.replyKey, "城市联赛周末开赛，决赛在市体育馆举行，现场有解说和抽奖。"}}));
        openTool(tool);
        // Cannot be taken as 0: the second tool on /ai/translate finds the first one's request in
        // the log.
        const std::size_t before = sent(tool);
        run(tool, input, before);
        waitFor([&] { return !output(tool).empty(); }, "the answer");
        EXPECT_EQ(output(tool), "城市联赛周末开赛，决赛在市体育馆举行，现场有解说和抽奖。");
        EXPECT_EQ(textOf(byId(tool.input)), input) << "the input stays";
        // The button has to be back in its idle state before the picture is taken.
        ASSERT_TRUE(buttonTitled(tool.action));
        EXPECT_TRUE(ScreenHarness::isEnabled(*buttonTitled(tool.action)));
        // The layout check: nothing cut, overlapping or off screen.
        EXPECT_TRUE(harness->snapshot(tool.snapshot));
    }
}

} // namespace
