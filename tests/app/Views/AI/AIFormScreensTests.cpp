/*
 * Runs six form screens through the same checks, driven by one table that says how to build a
 * screen, where it posts, which input it has and what its reply looks like. A typical test
 * registers a reply on the mock back end, opens the screen, types, taps the button, waits for the
 * request or the result, and then looks at the window and the recorded bodies. Replies are
 * registered before the tap, because the request may go out at once. Replies held by a gate let a
 * test look at the moments between request and answer. The later tests reach for single rows by
 * name, or by position at the end of the table.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "Views/AI/AICodeAssistantViewController.h"
#include "Views/AI/AIStoryWriterViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/Window.h"

// What the form assistants share, screen by screen: the body each choice sends, the input check,
// the busy button, and how replies and failures end.
namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Picks between the two lookups of the fixture: a screen's input is found either by
// inputTextView() or by inputField().
enum class Input { textView, textField };

// One row of the table. Rows are filled by position, so a field added or moved here has to be
// added or moved in each row as well.
struct FormScreen {
    const char* name;
    // A factory and not a ready controller: the table lives as long as the program, and a
    // controller held in it could not be released when its screen closes, which the late reply
    // test checks.
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* title;
    const char* path;
    Input input;
    // The in-text hint of the input, if it has one.
    const char* hint;
    const char* button;
    // The button's title while the request runs; none: it keeps its title.
    const char* busyTitle;
    // A successful reply and the text it shows.
    json reply;
    // For a reply with several fields this is the one that tests wait for: the code without its
    // language, the story without its title, the battle's summary without its other two parts.
    const char* shown;
};

// The rows are built once, on the first call, and references to them stay good for the rest of the
// run. The battle row has to stay last, because the test about missing key moments takes it with
// back(). The names are lookup keys for the case tables below and also become snapshot file names.
const std::vector<FormScreen>& formScreens() {
    static const std::vector<FormScreen> screens = {
        {"summary",
         Screens::makeAISummary,
         "AI 摘要",
         "/ai/summary",
         Input::textView,
         "请粘贴需要摘要的文章内容...",
         "生成摘要",
         "生成中...",
         {{"summary", "一段摘要"}},
         "一段摘要"},
        {"polish",
         Screens::makeAIPolish,
         "AI 润色",
         "/ai/polish",
         Input::textView,
         "请输入需要润色的文本...",
         "开始润色",
         "润色中...",
         {{"polishedText", "润色后的文本"}},
         "润色后的文本"},
        {"programming",
         Screens::makeAIProgramming,
         "AI 编程",
         "/ai/programming",
         Input::textView,
         "描述你想要实现的功能...",
         "生成代码",
         "生成中...",
         {{"code", "print(1)"}, {"language", "python"}},
         "print(1)"},
        {"story",
         [] { return std::make_shared<AIStoryWriterViewController>(); },
         "AI 故事创作",
         "/ai/story/generate",
         Input::textField,
         nullptr,
         "开始创作",
         nullptr,
         {{"title", "标题"}, {"content", "从前有一座山。"}},
         "从前有一座山。"},
        {"code",
         [] { return std::make_shared<AICodeAssistantViewController>(); },
         "AI 编程助手",
         "/ai/code/assist",
         Input::textView,
         nullptr,
         "执行",
         nullptr,
         {{"result", "func f() {\n    return\n}"}},
         "func f() {\n    return\n}"},
        {"battle",
         Screens::makeAIBattleAnalysis,
         "AI 对局分析",
         "/ai-tools/data-analysis/analyze",
         Input::textField,
         nullptr,
         "分析对局",
         nullptr,
         {{"summary", "发挥稳定"}, {"keyMoments", "第 3 回合"}, {"suggestions", "多练道具"}},
         "发挥稳定"},
    };
    return screens;
}

class AIFormScreensTest : public AIScreenTest {
protected:
    // Forgets the requests of the screen before, so that a test looping over the table counts from
    // zero for each row. This overload hides the base class's open, hence the qualified call. The
    // title check guards against a row that builds another screen; a failed ASSERT here leaves
    // this helper but not the calling test.
    void open(const FormScreen& screen) {
        harness->backend().clearRequests();
        AIScreenTest::open(screen.make());
        ASSERT_EQ(navigation->topViewController()->title(), screen.title);
    }
    // Both branches are cast to the common base, since a conditional expression can't join two
    // unrelated pointer types by itself.
    ui::View* input(const FormScreen& screen) const {
        return screen.input == Input::textView ? static_cast<ui::View*>(inputTextView())
                                               : static_cast<ui::View*>(inputField());
    }
    // Types `text` into the screen's input and taps its button.
    void send(const FormScreen& screen, const std::string& text) {
        typeInto(input(screen), text);
        tapButton(screen.button);
    }
    // The text view or label showing `text`, if any shows it.
    bool shows(const std::string& text) const { return harness->findByText(text) != nullptr; }
    // Whether a segment's title fits its segment on one line, in the wider (selected) font and
    // with the room the control keeps at its sides.
    static bool titleFits(const ui::SegmentedControl& row, int index) {
        // Measures the title with no width limit given, so a long one comes out wider than its
        // segment instead of wrapping. The 8 is taken off the segment once: in a segment 80 wide a
        // title of 72 still fits and one of 73 does not.
        ui::TextLayout title(
            ui::AttributedString(row.titleForSegment(index), row.titleTextAttributes(ui::ControlState::Selected)));
        return title.size().width <= row.segmentRect(index).width() - 8;
    }
};

// Checks how choices on screen turn into values in the body. A case without choices pins the
// defaults: story with none sends fantasy and short, while tapping 科幻 and 长篇 sends scifi and long.
// Several cases type nothing but spaces and expect them back unchanged, so blank text counts as
// input and is not trimmed.
TEST_F(AIFormScreensTest, EachChoiceSendsItsWireValue) {
    struct Case {
        const char* screen;
        std::vector<std::string> choices;
        std::string input;
        json body;
    };
    // The bodies are compared whole, so a key too many fails as well as a wrong value. In the
    // battle case the typed 731 goes out as the string user_game_data, while game_id stays the
    // number 0.
    const Case cases[] = {
        {"summary", {}, "文章", {{"text", "文章"}, {"length", "short"}}},
        {"summary", {"适中"}, "文章", {{"text", "文章"}, {"length", "medium"}}},
        {"summary", {"详细"}, "  ", {{"text", "  "}, {"length", "long"}}},
        {"polish", {}, "文本", {{"text", "文本"}, {"tone", "professional"}}},
        {"polish", {"简洁"}, " ", {{"text", " "}, {"tone", "concise"}}},
        {"programming", {}, "排序", {{"prompt", "排序"}, {"language", "swift"}}},
        {"programming", {"Go"}, "排序", {{"prompt", "排序"}, {"language", "go"}}},
        {"story", {}, "龙", {{"topic", "龙"}, {"genre", "fantasy"}, {"length", "short"}}},
        {"story", {"科幻", "长篇"}, "   ", {{"topic", "   "}, {"genre", "scifi"}, {"length", "long"}}},
        {"story", {"悬疑", "中篇"}, "案", {{"topic", "案"}, {"genre", "mystery"}, {"length", "medium"}}},
        {"code", {}, "x", {{"code", "x"}, {"language", "swift"}, {"action", "generate"}}},
        {"code", {"Go", "Bug 修复"}, "x", {{"code", "x"}, {"language", "go"}, {"action", "fix"}}},
        {"code", {"Java", "代码解释"}, " ", {{"code", " "}, {"language", "java"}, {"action", "explain"}}},
        {"battle",
         {},
         "731",
         {{"game_id", 0}, {"analysis_type", "performance"}, {"time_range", "week"}, {"user_game_data", "731"}}},
    };
    for (const Case& c : cases) {
        // The name is turned into a string so that characters are compared and not pointers. A
        // case must name a row that exists, because the result of the search is dereferenced
        // without a check.
        const FormScreen& screen = *std::find_if(formScreens().begin(), formScreens().end(),
                                                 [&](const FormScreen& s) { return c.screen == std::string(s.name); });
        SCOPED_TRACE(std::string(c.screen) + " " + c.body.dump());
        harness->backend().on("POST", screen.path, MockReply::envelope(screen.reply));
        open(screen);
        for (const std::string& choice : c.choices) choose(choice);
        send(screen, c.input);
        // The tap returns before the request has arrived, so the body is read after this wait.
        waitForRequests("POST", screen.path, 1);
        const auto sent = bodies(screen.path);
        // Stops the test here if the count is wrong, since the next line indexes the list.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.body);
    }
}

// Nothing may go out while the input is empty or holds the hint. The hint is real text in the
// view, not a drawn placeholder, so the screens have to tell it apart from typed text.
TEST_F(AIFormScreensTest, EmptyInputOrTheHintSendsNothing) {
    for (const FormScreen& screen : formScreens()) {
        SCOPED_TRACE(screen.name);
        open(screen);
        // Three taps cover three states: the hint as it stands on opening, an input emptied by
        // editing, and the hint's own words typed in by hand. The last one is treated like the
        // untouched hint.
        if (screen.hint) {
            EXPECT_EQ(textOf(input(screen)), screen.hint) << "the hint shows in the input";
            tapButton(screen.button);
            EXPECT_EQ(textOf(input(screen)), screen.hint);
            typeInto(input(screen), "");
            EXPECT_EQ(textOf(input(screen)), "") << "editing takes the hint away for good";
            tapButton(screen.button);
            typeInto(input(screen), screen.hint);
            tapButton(screen.button);
        } else {
            tapButton(screen.button);
        }
        // A request that must not come can't be waited for, so the screen is left to settle before
        // the count is taken.
        settle();
        EXPECT_EQ(harness->backend().requests("POST", screen.path).size(), 0u);
        // The tap is ignored silently: no message tells the user that the input is missing, and
        // the button below stays ready.
        EXPECT_TRUE(harness->toastTexts().empty());
        ui::Button* button = buttonTitled(screen.button);
        ASSERT_TRUE(button);
        EXPECT_TRUE(ScreenHarness::isEnabled(*button));
    }
}

// Six screens with two reply shapes make twelve rounds. The reply is either the bare object or the
// same object inside an envelope, and both have to end in the same text on screen.
TEST_F(AIFormScreensTest, TheButtonIsBusyUntilTheReplyAndBareOrEnvelopeRepliesShow) {
    for (const FormScreen& screen : formScreens()) {
        for (bool inEnvelope : {false, true}) {
            SCOPED_TRACE(std::string(screen.name) + (inEnvelope ? " envelope" : " bare"));
            MockReply reply = inEnvelope ? MockReply::envelope(screen.reply) : MockReply::json(screen.reply);
            // The gate keeps the answer back until the busy state has been looked at; without it
            // the reply could land before the checks.
            auto answer = std::make_shared<testsupport::MockGate>();
            harness->backend().on("POST", screen.path, reply.heldUntil(answer));
            open(screen);
            send(screen, "输入");
            waitForRequests("POST", screen.path, 1);
            // Summary, polish and programming change their title while busy. The other three keep
            // it, so for them the disabled state is the sign that the request runs.
            const std::string busyTitle = screen.busyTitle ? screen.busyTitle : screen.button;
            ui::Button* busy = buttonTitled(busyTitle);
            ASSERT_TRUE(busy);
            EXPECT_FALSE(ScreenHarness::isEnabled(*busy));
            // This tap must have no effect. The proof comes further down, where the request count
            // is still one after the answer was shown.
            harness->tap(busy);
            answer->open();
            waitFor([&] { return shows(screen.shown); }, "the result");
            // The button is looked up again under its idle title, which also shows that a changed
            // title was put back.
            ui::Button* idle = buttonTitled(screen.button);
            ASSERT_TRUE(idle);
            EXPECT_TRUE(ScreenHarness::isEnabled(*idle));
            EXPECT_EQ(harness->backend().requests("POST", screen.path).size(), 1u) << "taps while busy send nothing";
            EXPECT_TRUE(textOf(input(screen)) == "输入") << "the input stays";
        }
    }
}

// Gets one good result first and then lets four failures follow on the same open screen, so every
// failure has an earlier result that it could wrongly wipe out.
TEST_F(AIFormScreensTest, FailuresShowTheUserMessageAndKeepTheResult) {
    struct Case {
        const char* what;
        MockReply reply;
        const char* toast;
    };
    // The four ways to fail: an error with a message, which is shown as it is; an error code
    // without one, which gets a general text; a successful envelope with null data; and data that
    // lacks the field the screen reads. The screens share these texts, so one table serves them
    // all.
    const Case cases[] = {
        {"server message", MockReply::envelope(nullptr, 500, "服务繁忙"), "服务繁忙"},
        {"no message", MockReply::json({{"code", 400}}), "请求失败"},
        {"no data", MockReply::envelope(nullptr, 0), "没有数据返回"},
        {"missing field", MockReply::envelope({{"other", 1}}), "数据解析失败: "},
    };
    for (const FormScreen& screen : formScreens()) {
        harness->backend().on("POST", screen.path, MockReply::envelope(screen.reply));
        open(screen);
        send(screen, "输入");
        waitFor([&] { return shows(screen.shown); }, "the first result");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + " " + c.what);
            // Clears the toast of the case before and moves the clock on, so that the wait below
            // can't be met by an old message.
            Toast::hide();
            harness->advance(1);
            // Registering the same path again puts this reply in place of the one before.
            harness->backend().on("POST", screen.path, c.reply);
            // Nothing is typed again: the input still holds the text of the first send, so the tap
            // passes the check for empty input.
            tapButton(screen.button);
            EXPECT_TRUE(waitForToast(c.toast));
            EXPECT_TRUE(shows(screen.shown)) << "the earlier result stays";
            ui::Button* idle = buttonTitled(screen.button);
            ASSERT_TRUE(idle);
            EXPECT_TRUE(ScreenHarness::isEnabled(*idle));
        }
    }
}

// Closes a screen while its request is still out, then lets the answer come. The screen has to be
// gone by then, and its answer must not reach the user.
TEST_F(AIFormScreensTest, AReplyAfterTheScreenClosedChangesNothing) {
    for (const FormScreen& screen : formScreens()) {
        SCOPED_TRACE(screen.name);
        auto answer = std::make_shared<testsupport::MockGate>();
        // A failure is used because it would be visible: on an open screen this message comes up
        // as a toast.
        harness->backend().on("POST", screen.path, MockReply::envelope(nullptr, 500, "太迟了").heldUntil(answer));
        open(screen);
        // A weak pointer, so the test itself doesn't keep the screen alive and can see whether the
        // waiting request does.
        std::weak_ptr<ui::ViewController> opened = navigation->topViewController()->weak_from_this();
        send(screen, "输入");
        waitForRequests("POST", screen.path, 1);
        // A plain controller takes the screen's place. The base class's open is used because there
        // is no table row for it, and because it leaves the recorded requests alone.
        AIScreenTest::open(std::make_shared<ui::ViewController>());
        harness->advance(1);
        EXPECT_TRUE(opened.expired());
        // Without this the last check would prove little: a missing toast could also mean that the
        // answer had not come yet.
        ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
        EXPECT_FALSE(toastShows("太迟了"));
    }
}

// Uses replies that differ from the table's. polished_text and key_moments show that the snake
// case keys are read as well as polishedText and keyMoments. The language of the code and the
// title of the story come with the reply but must not appear as texts of their own.
TEST_F(AIFormScreensTest, RepliesFillOnlyTheirOwnViews) {
    struct Case {
        const char* screen;
        json reply;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    const Case cases[] = {
        {"polish", {{"polished_text", "蛇形键"}}, {"蛇形键"}, {}},
        {"programming", {{"code", "fmt.Println()"}, {"language", "swift"}}, {"fmt.Println()"}, {"swift"}},
        {"story", {{"title", "山中记"}, {"content", "故事正文"}}, {"故事正文"}, {"山中记"}},
        {"battle",
         {{"summary", "总结"}, {"key_moments", "关键"}, {"suggestions", "建议"}},
         {"总结", "关键", "建议"},
         {}},
    };
    for (const Case& c : cases) {
        const FormScreen& screen = *std::find_if(formScreens().begin(), formScreens().end(),
                                                 [&](const FormScreen& s) { return c.screen == std::string(s.name); });
        SCOPED_TRACE(c.screen);
        harness->backend().on("POST", screen.path, MockReply::envelope(c.reply));
        open(screen);
        send(screen, "输入");
        // Waiting for the first text is enough, as the others belong to the same reply and are
        // checked right after it.
        waitFor([&] { return shows(c.shown.front()); }, "the result");
        for (const std::string& text : c.shown) EXPECT_TRUE(shows(text)) << text;
        for (const std::string& text : c.notShown) EXPECT_FALSE(shows(text)) << text;
    }
}

// A second analysis replaces the first as a whole. Its reply leaves out keyMoments, and the old 残局
// must not stay behind as if it belonged to the new result.
TEST_F(AIFormScreensTest, AnAnalysisWithoutKeyMomentsEmptiesTheirView) {
    const char* path = "/ai-tools/data-analysis/analyze";
    // The list is served in order: the first tap gets the first reply and the second tap the
    // other.
    harness->backend().on(
        "POST", path,
        std::vector<MockReply>{
            MockReply::envelope({{"summary", "第一次"}, {"keyMoments", "残局"}, {"suggestions", "多练"}}),
            MockReply::envelope({{"summary", std::string(300, 'x')}, {"suggestions", "少冒进"}}),
        });
    open(formScreens().back());
    send(formScreens().back(), "731");
    waitFor([&] { return shows("残局"); }, "the first analysis");
    // The input still holds 731, so a tap alone asks again.
    tapButton("分析对局");
    waitFor([&] { return shows("少冒进"); }, "the second analysis");
    EXPECT_FALSE(shows("残局"));
    EXPECT_FALSE(shows("第一次"));
    // The label is found by its length of 300 characters, which no other text in this test has.
    auto* summary = harness->find<ui::Label>([](const ui::Label& label) { return label.text().size() == 300; });
    ASSERT_TRUE(summary);
    EXPECT_GT(summary->frame().height(), 40) << "a long summary wraps";
}

// The code screen's reply has line breaks and an indent of four spaces, and it is looked up in
// exactly that form, so any reflowing or trimming would make the search fail.
TEST_F(AIFormScreensTest, CodeShowsVerbatimInTheMonospacedFont) {
    for (const char* name : {"code", "programming"}) {
        SCOPED_TRACE(name);
        const FormScreen& screen = *std::find_if(formScreens().begin(), formScreens().end(),
                                                 [&](const FormScreen& s) { return name == std::string(s.name); });
        harness->backend().on("POST", screen.path, MockReply::envelope(screen.reply));
        open(screen);
        send(screen, "输入");
        waitFor([&] { return shows(screen.shown); }, "the code");
        // The result must be a text view. A label showing the same text would give null here and
        // stop the test before the font is asked for.
        auto* output = dynamic_cast<ui::TextView*>(harness->findByText(screen.shown));
        ASSERT_TRUE(output);
        EXPECT_TRUE(output->font().isMonospaced());
        EXPECT_FALSE(output->isEditable());
    }
}

// Takes a picture of each screen in its finished state, with input and result both filled, after
// checking the parts that a picture check alone would not explain.
TEST_F(AIFormScreensTest, EachScreenShowsItsResultUnderTheKeptInputLegibly) {
    for (const FormScreen& screen : formScreens()) {
        SCOPED_TRACE(screen.name);
        harness->backend().on("POST", screen.path, MockReply::envelope(screen.reply));
        open(screen);
        // The longest option is shown chosen: "JavaScript" beside "Go" whole, not cut.
        if (std::string(screen.name) == "code") choose("JavaScript");
        // A longer input than in the other tests, so that the picture shows text of a realistic
        // length.
        send(screen, "最近的比赛回顾与心得");
        waitFor([&] { return shows(screen.shown); }, "the result");
        // The keyboard goes first and the layout is brought up to date after it, so that the
        // segment widths and the picture come from the final frames.
        dismissKeyboard();
        harness->layout();
        EXPECT_EQ(textOf(input(screen)), "最近的比赛回顾与心得") << "the input stays";
        ui::Button* idle = buttonTitled(screen.button);
        ASSERT_TRUE(idle);
        EXPECT_TRUE(ScreenHarness::isEnabled(*idle));
        for (ui::SegmentedControl* row : optionRows())
            for (int index = 0; index < row->numberOfSegments(); ++index) {
                // Names the segment in a failure message, since the loops run over every segment
                // of every option row.
                SCOPED_TRACE(row->titleForSegment(index));
                EXPECT_TRUE(titleFits(*row, index)) << "a whole title in its segment";
            }
        // The layout check: nothing cut, overlapping or off screen.
        EXPECT_TRUE(harness->snapshot(std::string("ai/") + screen.name + ".png"));
    }
}

} // namespace
