/*
 * Puts the AI chats and forms through their idle, offline, long-text and keyboard-up states
 * against the mock back end. Two static tables, one of chats and one of forms, say how to make
 * each screen, where its input goes and which path it posts to; the looping tests walk a table, so
 * a new row is picked up by them without further code. A pass registers the replies it needs,
 * opens the screen, types and sends through the fixture's helpers, then checks the text and takes
 * a picture. Replies have to be registered before the request that uses them, and for the customer
 * service that request goes out on opening.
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
#include "Views/Common/Toast.h"
#include "Views/AI/AICodeAssistantViewController.h"
#include "Views/AI/AIEmotionRecognitionViewController.h"
#include "Views/AI/AIMusicGenerateViewController.h"
#include "Views/AI/AIStoryWriterViewController.h"
#include "Views/AI/AssistantChat.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/StateSnapshots.h"

// The AI assistants in the states users meet: a conversation not begun, an answer that cannot come
// (the network down), a long question and a long answer, and the keyboard up; each pictured in
// both appearances.
namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

// A question a user types in one go: longer than a line, with no break of its own.
const std::string longQuestion = "周末的城市联赛我们战队报了名，小组赛在周六上午，淘汰赛在周日下午，想请你帮我安排一下"
                                 "训练计划，并说说每个位置该重点练什么。";
// An answer that takes long to read: several paragraphs, more than a screen holds at once.
const std::string longAnswer =
    "好的，下面是一份为期五天的训练计划，按位置分开说明。\n\n"
    "第一天和第二天以基本功为主：对线补刀、技能衔接和视野布置，每天两小时，结束后一起复盘录像。\n\n"
    "第三天练团战配合：开团时机、集火目标和撤退路线，由指挥统一喊话，其他人只报关键信息。\n\n"
    "第四天打三场训练赛，对手尽量选与小组赛相近的风格，赛后记下每局的三个失误和一个亮点。\n\n"
    "第五天休息调整，检查设备和网络，比赛当天提前三十分钟到场签到，祝你们取得好成绩！";

// Decides which finder input() uses. For a chat it also decides which send button ask() looks for:
// the one titled "发送" beside a text field, the paper plane symbol beside a text view.
enum class InputKind { textView, textField };

// A chat of the family: where it is made, the path its questions go to, what it shows before the
// first question (a greeting row, or words in the middle), and the mark of a question not sent.
struct Chat {
    // Becomes the failure trace and the start of the picture's name: "chat-bot" gives
    // "ai/chat-bot-empty". Keep it different from the names of the forms too, because both tables
    // use the endings -offline, -long and -keyboard.
    const char* name;
    // A factory and not a controller, so that the static table keeps no screen alive between
    // tests.
    std::function<std::shared_ptr<ui::ViewController>()> make;
    InputKind input;
    // For the chat bot this holds the session id 42, which must match the id in the reply
    // registered by SetUp().
    const char* path;
    const char* emptyText;
    // Compared whole with the detail of the conversation's last row, so a prefix such as "我 · "
    // belongs in it.
    const char* failedMark;
};

// Built on the first call and kept until the program ends, so references into it stay valid for a
// whole test.
const std::vector<Chat>& chats() {
    static const std::vector<Chat> all = {
        {"chat-bot", Screens::makeAIChatBot, InputKind::textView, "/ai-tools/companion/session/42/message",
         "选好聊天伙伴，发一条消息开始聊天吧", "发送失败"},
        {"general-assistant", Screens::makeAIGeneralAssistant, InputKind::textView, "/ai-tools/copywriting/generate",
         "你好！我是全能 AI 助手，有什么可以帮你的吗？", "发送失败"},
        {"customer-service", Screens::makeAIChat, InputKind::textField, "/ai-tools/customer-service/message/send",
         "您好，请描述您遇到的问题", "我 · 发送失败"},
    };
    return all;
}

// A form of the family: its input, its button, the path it sends to, and (for those answering in
// text) the reply's key and a reply holding `text`.
struct Form {
    const char* name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    InputKind input;
    // Matched exactly against the button's current title, both to tap it and to find it again
    // afterwards.
    const char* button;
    const char* path;
    // Left null by the picture and music forms; ALongAnswerReadsInItsForm skips those, while the
    // offline and keyboard tests run them like the others.
    std::function<json(const std::string& text)> reply = nullptr;
};

// The drawing and image-generate rows share a path and a button title. That causes no mix-up,
// since a pass opens one form and sets the reply for its path itself.
const std::vector<Form>& forms() {
    static const std::vector<Form> all = {
        {"summary", Screens::makeAISummary, InputKind::textView, "生成摘要", "/ai/summary",
         [](const std::string& text) {
             return json{{"summary", text}};
         }},
        {"polish", Screens::makeAIPolish, InputKind::textView, "开始润色", "/ai/polish",
         [](const std::string& text) {
             return json{{"polishedText", text}};
         }},
        {"programming", Screens::makeAIProgramming, InputKind::textView, "生成代码", "/ai/programming",
         [](const std::string& text) {
             return json{{"code", text}, {"language", "python"}};
         }},
        {"story", [] { return std::make_shared<AIStoryWriterViewController>(); }, InputKind::textField, "开始创作",
         "/ai/story/generate",
         [](const std::string& text) {
             return json{{"title", "训练计划"}, {"content", text}};
         }},
        {"code", [] { return std::make_shared<AICodeAssistantViewController>(); }, InputKind::textView, "执行",
         "/ai/code/assist",
         [](const std::string& text) {
             return json{{"result", text}};
         }},
        {"battle", Screens::makeAIBattleAnalysis, InputKind::textField, "分析对局", "/ai-tools/data-analysis/analyze",
         [](const std::string& text) {
             // The summary is the text up to its first line break, which for longAnswer is the
             // opening paragraph. Without a break, find() gives npos and substr() takes the whole
             // text. The other two keys carry the full text, and that is what the test searches
             // for.
             return json{{"summary", text.substr(0, text.find('\n'))}, {"keyMoments", text}, {"suggestions", text}};
         }},
        {"drawing", Screens::makeAIDrawing, InputKind::textField, "生成图片", "/ai-tools/image/generate"},
        {"image-generate", Screens::makeAIImageGenerate, InputKind::textView, "生成图片", "/ai-tools/image/generate"},
        {"music-generate", [] { return std::make_shared<AIMusicGenerateViewController>(); }, InputKind::textField,
         "生成音乐", "/ai/music/generate"},
    };
    return all;
}

class AIStatesTest : public AIScreenTest {
protected:
    // The fixture's own set-up comes first, since the replies go into the back end it provides.
    // Tests that want a session to fail register the same path again and count on the later reply
    // taking over.
    void SetUp() override {
        AIScreenTest::SetUp();
        backend().on("POST", "/ai-tools/companion/session/create", MockReply::envelope({{"id", 42}}));
        backend().on("POST", "/ai-tools/customer-service/session/create", MockReply::envelope({{"id", 7}}));
    }

    // Both branches are cast because a conditional needs one common pointer type. The result is
    // null when the screen has no such input, which typeInto() turns into a failure; callers that
    // dereference it do so after typing.
    ui::View* input(InputKind kind) const {
        return kind == InputKind::textView ? static_cast<ui::View*>(inputTextView())
                                           : static_cast<ui::View*>(inputField());
    }
    void openChat(const Chat& chat) {
        open(chat.make());
        // The customer service opens its session as it opens.
        settle();
    }
    // Types `text` into the chat and sends it, leaving the keyboard up.
    void ask(const Chat& chat, const std::string& text) {
        typeInto(input(chat.input), text);
        // The button is looked up after the text has been typed, so it is the one on screen at the
        // moment of sending.
        ui::Button* send =
            chat.input == InputKind::textField ? buttonTitled("发送") : buttonWithSymbol("paperplane.fill");
        ASSERT_TRUE(send);
        ASSERT_TRUE(harness->tap(send));
        settle();
    }
    // Types `text` into the form and taps its button.
    void submit(const Form& form, const std::string& text) {
        // Unlike ask(), this does not settle after the tap: the caller waits for the toast or the
        // answer it expects.
        typeInto(input(form.input), text);
        tapButton(form.button);
    }

    // Height of `view` a user sees between the navigation bar and the keyboard, in points.
    double heightAboveKeyboard(const ui::View& view) const {
        // The view's frame is cut at the navigation bar's bottom and the keyboard's top. With the
        // bar ending at 100 and the keyboard starting at 500, a view from 450 to 520 counts 50.
        // One from 510 to 550 counts -10, so a wholly hidden view fails a minimum-height check
        // instead of passing as zero.
        const core::Rect frame = ScreenHarness::frameInWindow(view);
        const double top = ScreenHarness::frameInWindow(navigation->navigationBar()).maxY();
        const double bottom = ui::Keyboard::shared().frame().minY();
        return std::min(frame.maxY(), bottom) - std::max(frame.minY(), top);
    }
    // Scrolls as a finger would, as far as the content goes, until `view` clears the keyboard.
    void scrollAboveKeyboard(ui::View& view) {
        // Frames are read below, so pending layout has to be done first.
        harness->layout();
        for (ui::View* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
            auto* scrollView = dynamic_cast<ui::ScrollView*>(ancestor);
            if (!scrollView) continue;
            // Measured afresh for each enclosing scroll view, from the innermost outwards, so that
            // an outer one makes up what an inner one could not.
            const double below = ScreenHarness::frameInWindow(view).maxY() - ui::Keyboard::shared().frame().minY();
            if (below <= 0) return;
            const core::Point offset = scrollView->contentOffset();
            // The 8 points leave a gap between view and keyboard. With the view ending 60 points
            // below the keyboard's top and an offset of 20, the target is 88; if the content
            // allows 50 at most, it stops there, and the 30 points still missing are left to the
            // next scroll view outwards.
            harness->scrollTo(*scrollView,
                              {offset.x, std::min(offset.y + below + 8, scrollView->maximumContentOffset().y)});
            harness->layout();
        }
    }
    bool picture(const std::string& name) { return snapshotState(*harness, "ai/" + name, true); }
};

// ---- The chats ---------------------------------------------------------------------------------------

TEST_F(AIStatesTest, AConversationNotYetBegunSaysHowToBegin) {
    for (const Chat& chat : chats()) {
        SCOPED_TRACE(chat.name);
        openChat(chat);
        // A greeting kept as a row counts one; words in the middle of the page leave the table
        // with none.
        EXPECT_LE(conversation().size(), 1u) << "at most a greeting";
        EXPECT_TRUE(harness->shows(chat.emptyText)) << "not an empty page";
        EXPECT_TRUE(harness->toastTexts().empty());
        EXPECT_TRUE(picture(std::string(chat.name) + "-empty"));
    }
}

TEST_F(AIStatesTest, OfflineAQuestionStaysAndTheChatSaysWhyNoAnswerCame) {
    for (const Chat& chat : chats()) {
        SCOPED_TRACE(chat.name);
        backend().on("POST", chat.path, MockReply::drop());
        // The chat bot's first question opens its session: that is what finds the network down.
        backend().on("POST", "/ai-tools/companion/session/create", MockReply::drop());
        openChat(chat);
        ask(chat, "今晚八点开黑吗？");
        EXPECT_TRUE(waitForToast("网络错误"));
        harness->advance(0.3);
        dismissKeyboard();
        EXPECT_TRUE(picture(std::string(chat.name) + "-offline"));

        // Once the toast has gone the question still says it was not sent.
        harness->advance(5);
        EXPECT_TRUE(harness->toastTexts().empty());
        const auto rows = conversation();
        // back() on an empty vector is undefined, so this has to stop the test first.
        ASSERT_FALSE(rows.empty());
        // The failed question must be the last row, which also shows that no answer row was added
        // after it.
        EXPECT_EQ(rows.back().text, "今晚八点开黑吗？");
        EXPECT_EQ(rows.back().detail, chat.failedMark);
        // The row's colour is optional, so a row without a detail label compares unequal and fails
        // here instead of crashing.
        EXPECT_EQ(rows.back().detailColor, AssistantChat::failedMarkColor());
        EXPECT_TRUE(picture(std::string(chat.name) + "-offline-later"));
    }
}

TEST_F(AIStatesTest, TheCustomerServiceOfflineFromTheStart) {
    // Replaces the good reply from SetUp() before the screen opens, because the session is asked
    // for on opening.
    backend().on("POST", "/ai-tools/customer-service/session/create", MockReply::drop());
    open(Screens::makeAIChat());
    // Waits for the request to go out first; waiting for replies before that could end with
    // nothing yet on its way.
    waitForRequests("POST", "/ai-tools/customer-service/session/create", 1);
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->advance(0.3);
    // The conversation's place says why there is none, with a retry, and says it for good.
    EXPECT_TRUE(harness->shows("网络错误: 与服务器的连接已中断"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("您好，请描述您遇到的问题"));
    EXPECT_TRUE(picture("customer-service-no-session"));
    // The same wait outlasts the toast in the offline test above, so words still shown after it
    // are part of the page.
    harness->advance(5);
    EXPECT_TRUE(harness->shows("网络错误: 与服务器的连接已中断"));
    EXPECT_TRUE(harness->shows("重试"));
}

TEST_F(AIStatesTest, ALongQuestionAndALongAnswerReadWhole) {
    for (const Chat& chat : chats()) {
        SCOPED_TRACE(chat.name);
        backend().on("POST", chat.path, MockReply::envelope({{"content", longAnswer}}));
        openChat(chat);
        // Counts the greeting row, if there is one. With a greeting the wait below is for 1 + 2 =
        // 3 rows, without it for 2: the question and its answer.
        const std::size_t before = conversation().size();
        ask(chat, longQuestion);
        waitFor([&] { return conversation().size() == before + 2; }, "the answer");
        EXPECT_EQ(conversationTexts().back(), longAnswer);
        dismissKeyboard();
        EXPECT_TRUE(picture(std::string(chat.name) + "-long"));
    }
}

TEST_F(AIStatesTest, WithTheKeyboardUpAChatsInputAndSendStayInSight) {
    for (const Chat& chat : chats()) {
        SCOPED_TRACE(chat.name);
        openChat(chat);
        typeInto(input(chat.input), "今晚八点");
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        // Typing comes first because it brings the keyboard up, and the height is measured against
        // the keyboard's frame.
        EXPECT_GE(heightAboveKeyboard(*input(chat.input)), 40) << "the text being typed shows";
        EXPECT_TRUE(picture(std::string(chat.name) + "-keyboard"));
        dismissKeyboard();
    }
}

// ---- The forms -----------------------------------------------------------------------------------

TEST_F(AIStatesTest, OfflineAFormSaysWhyAndKeepsWhatWasTyped) {
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        backend().on("POST", form.path, MockReply::drop());
        open(form.make());
        submit(form, "城市联赛决赛");
        EXPECT_TRUE(waitForToast("网络错误"));
        harness->advance(0.3);
        EXPECT_EQ(textOf(input(form.input)), "城市联赛决赛") << "the input stays";
        // Found again by title after the failure, so a button that kept a busy title would fail
        // here too.
        ui::Button* button = buttonTitled(form.button);
        ASSERT_TRUE(button);
        EXPECT_TRUE(ScreenHarness::isEnabled(*button)) << "usable again";
        dismissKeyboard();
        EXPECT_TRUE(picture(std::string(form.name) + "-offline"));
        // The toast's text is the same for each form, so one left over would satisfy the next
        // pass's wait before its own request had failed.
        Toast::hide();
    }
}

TEST_F(AIStatesTest, ALongAnswerReadsInItsForm) {
    for (const Form& form : forms()) {
        // An empty std::function tests false, and calling one would throw.
        if (!form.reply) continue;
        SCOPED_TRACE(form.name);
        backend().on("POST", form.path, MockReply::envelope(form.reply(longAnswer)));
        open(form.make());
        submit(form, longQuestion);
        waitFor([&] { return harness->findByText(longAnswer) != nullptr; }, "the answer");
        // The answer must not push the question out of the input.
        EXPECT_EQ(textOf(input(form.input)), longQuestion);
        dismissKeyboard();
        // Picks the boxes whose text runs past their top or bottom edge; a form that shows the
        // answer whole gives none, and the check then passes.
        for (ui::TextView* box : harness->findAll<ui::TextView>(
                 [](const ui::TextView& box) { return box.hasTextAbove() || box.hasTextBelow(); }))
            EXPECT_TRUE(box->fadesClippedText()) << "a box holding more than it shows says so: " << box->text();
        EXPECT_TRUE(picture(std::string(form.name) + "-long"));
    }
}

TEST_F(AIStatesTest, WithTheKeyboardUpAFormsInputAndButtonStayInSight) {
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        open(form.make());
        // The long question makes the input hold more than one line, a harder case for the room
        // left above the keyboard.
        typeInto(input(form.input), longQuestion);
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        EXPECT_GE(heightAboveKeyboard(*input(form.input)), 40) << "the text being typed shows";
        ui::Button* button = buttonTitled(form.button);
        ASSERT_TRUE(button);
        // The button may start out under the keyboard. What is checked is that scrolling can bring
        // 44 points of it into view.
        scrollAboveKeyboard(*button);
        EXPECT_GE(heightAboveKeyboard(*button), 44) << "the button can be reached with the keyboard up";
        EXPECT_TRUE(picture(std::string(form.name) + "-keyboard"));
        dismissKeyboard();
    }
}

TEST_F(AIStatesTest, TheBattleAnalysisShowsNoEmptyBoxes) {
    // The name is a C string, so it is compared through std::string; a plain == would compare
    // addresses. The result is dereferenced without a check, so the "battle" row must stay in the
    // table.
    const Form& battle = *std::find_if(forms().begin(), forms().end(),
                                       [](const Form& form) { return form.name == std::string("battle"); });
    open(battle.make());
    // The form's own input is a text field, so a text view found here could not be the input.
    EXPECT_TRUE(harness->findAll<ui::TextView>().empty()) << "no result boxes before the first analysis";

    // Leaves out keyMoments, so the screen has to cope with a missing key.
    backend().on("POST", battle.path, MockReply::envelope({{"summary", "发挥稳定"}, {"suggestions", "多练道具"}}));
    submit(battle, "731");
    waitFor([&] { return harness->findByText("多练道具") != nullptr; }, "the analysis");
    const auto boxes = harness->findAll<ui::TextView>();
    // The answer has a summary as well, yet one box is expected: the summary is not meant to sit
    // in a text view.
    ASSERT_EQ(boxes.size(), 1u) << "no box for the key moments the answer left out";
    EXPECT_EQ(textOf(boxes[0]), "多练道具");
}

TEST_F(AIStatesTest, TheEmotionRecognitionBeforeAnyPhoto) {
    open(std::make_shared<AIEmotionRecognitionViewController>());
    EXPECT_TRUE(picture("emotion-recognition-empty"));
}

} // namespace
