/*
 * Exercises the customer service chat, which creates its session as the screen loads and not at
 * the first question. A test hands the creation reply to openWithSession, which opens the screen
 * and returns once that reply is handled. Questions then go to one fixed path with the session id
 * in the body. The tests follow the text in the input field, the rows and the recorded requests
 * through normal answers, a send made too early, and creations or answers that fail.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "Views/AI/AssistantChat.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* serviceCreatePath = "/ai-tools/customer-service/session/create";
constexpr const char* sendPath = "/ai-tools/customer-service/message/send";
// Toast for a send that finds no open session; the typed text then stays in the field.
constexpr const char* pending = "客服会话创建中，请稍后重试";

class AIChatTest : public AIScreenTest {
protected:
    // The creation path gets no reply here, as each test chooses its own and passes it to
    // openWithSession.
    void SetUp() override {
        AIScreenTest::SetUp();
        backend().on("POST", sendPath, MockReply::envelope({{"id", 3}, {"content", "您好，请讲"}}));
    }
    void openWithSession(MockReply creation) {
        // This has to be registered before the screen opens, since loading the screen already
        // sends the request.
        backend().on("POST", serviceCreatePath, std::move(creation));
        open(Screens::makeAIChat());
        waitForRequests("POST", serviceCreatePath, 1);
        ASSERT_TRUE(harness->waitForRepliesOnTheirWay()) << "the session's answer handled";
    }
    void type(const std::string& text) {
        // replaceText names no view, so the field is tapped first to be the one that receives the
        // text.
        ASSERT_TRUE(harness->tap(inputField()));
        harness->replaceText(text);
        harness->advance(0.5);
    }
    void send(const std::string& text) {
        type(text);
        tapButton("发送");
    }
};

TEST_F(AIChatTest, TheSessionOpensOnLoadAndQuestionsGoToIt) {
    openWithSession(MockReply::envelope({{"id", 7}, {"status", 0}}));
    EXPECT_EQ(navigation->topViewController()->title(), "AI 助手");
    EXPECT_EQ(bodies(serviceCreatePath), (std::vector<json>{{{"category", "other"}}}));
    EXPECT_TRUE(conversation().empty()) << "no greeting";

    send("怎么充值");
    EXPECT_EQ(inputField()->text(), "") << "the field empties";
    waitFor([&] { return conversation().size() == 2; }, "the answer");
    type("密码");
    // The second question goes out by the return key and must take the same way as the button's.
    harness->pressReturn();
    waitFor([&] { return conversation().size() == 4; }, "the second answer");
    // Both bodies carry 7, the id from the creation reply, so one session serves the whole
    // conversation.
    EXPECT_EQ(bodies(sendPath), (std::vector<json>{{{"session_id", 7}, {"content", "怎么充值"}},
                                                   {{"session_id", 7}, {"content", "密码"}}}));
    const auto rows = conversation();
    EXPECT_EQ(rows[0].text, "怎么充值");
    EXPECT_EQ(rows[0].detail, "我");
    EXPECT_EQ(rows[0].detailColor, ui::Color::systemBlue());
    EXPECT_EQ(rows[1].text, "您好，请讲");
    EXPECT_EQ(rows[1].detail, "AI");
    EXPECT_EQ(rows[1].detailColor, AssistantChat::answerMarkColor()) << "the system orange, deeper in light";
    EXPECT_EQ(rows[2].alignment, ui::TextAlignment::Left) << "both kinds are left-aligned";
    dismissKeyboard();
    harness->layout();
    EXPECT_TRUE(harness->snapshot("ai/customer-service-chat.png"));
}

TEST_F(AIChatTest, OneQuestionAtATime) {
    openWithSession(MockReply::envelope({{"id", 7}}));
    auto answer = std::make_shared<testsupport::MockGate>();
    backend().on("POST", sendPath, MockReply::envelope({{"content", "慢慢来"}}).heldUntil(answer));
    send("一");
    waitForRequests("POST", sendPath, 1);
    // With the first answer still held, this send is refused: no request goes out, and the text is
    // neither queued nor lost.
    send("二");
    EXPECT_EQ(inputField()->text(), "二") << "a send while an answer is awaited keeps the text";
    answer->open();
    waitFor([&] { return conversation().size() == 2; }, "the answer");
    EXPECT_EQ(backend().requests("POST", sendPath).size(), 1u);
    // The kept text is sent by a plain tap, without typing it again, once the first answer is in.
    tapButton("发送");
    waitForRequests("POST", sendPath, 2);
    EXPECT_EQ(bodies(sendPath).back(), (json{{"session_id", 7}, {"content", "二"}}));
}

TEST_F(AIChatTest, WithoutASessionTheTextStaysAndAFailedCreationStartsAgain) {
    openWithSession(MockReply::envelope(nullptr, 500, "客服繁忙"));
    EXPECT_TRUE(harness->shows("客服繁忙")) << "the failed creation says why in the conversation's place";
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_TRUE(harness->toasts().empty());

    auto created = std::make_shared<testsupport::MockGate>();
    // From here a creation would succeed but is held, so both sends below meet a screen that still
    // has no session.
    backend().on("POST", serviceCreatePath, MockReply::envelope({{"id", 8}}).heldUntil(created));
    // This send starts the new creation but does not queue its question: the user is told to try
    // again later.
    send("在吗");
    EXPECT_TRUE(toastShows(pending));
    EXPECT_EQ(inputField()->text(), "在吗");
    EXPECT_TRUE(conversation().empty()) << "nothing looks sent";
    // A second try while the creation runs repeats the toast and starts nothing. The two requests
    // counted below are the failed one from loading and the one from the first try.
    tapButton("发送");
    EXPECT_TRUE(toastShows(pending));
    waitForRequests("POST", serviceCreatePath, 2);
    EXPECT_EQ(backend().requests("POST", serviceCreatePath).size(), 2u) << "one new creation while it runs";
    EXPECT_EQ(backend().requests("POST", sendPath).size(), 0u);
    ASSERT_TRUE(letThrough(*created)) << "the held answer came and was handled";
    EXPECT_FALSE(harness->shows("客服繁忙")) << "the failure page goes with the session's start";
    EXPECT_TRUE(harness->shows("您好，请描述您遇到的问题"));

    // The question goes out only on this tap, to session 8; the session's arrival alone did not
    // send it.
    tapButton("发送");
    waitFor([&] { return conversation().size() == 2; }, "the answer");
    EXPECT_EQ(bodies(sendPath), (std::vector<json>{{{"session_id", 8}, {"content", "在吗"}}}));
}

// The failure page's retry starts the session again; it fails again or it opens the conversation.
TEST_F(AIChatTest, TheFailurePagesRetryStartsTheSessionAgain) {
    openWithSession(MockReply::envelope(nullptr, 500, "客服繁忙"));
    // Served in order, these match the two texts of the loop: the first retry fails with a new
    // message, the second opens session 9.
    backend().on(
        "POST", serviceCreatePath,
        std::vector<MockReply>{MockReply::envelope(nullptr, 500, "客服仍然繁忙"), MockReply::envelope({{"id", 9}})});
    for (const char* says : {"客服仍然繁忙", "您好，请描述您遇到的问题"}) {
        SCOPED_TRACE(says);
        // The count is taken before the tap so that the wait is for this retry's own request: 1
        // before the first retry, 2 before the second.
        const std::size_t before = backend().requests("POST", serviceCreatePath).size();
        tapButton("重试");
        waitForRequests("POST", serviceCreatePath, before + 1);
        ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
        harness->advance(0.5);
        EXPECT_TRUE(harness->shows(says));
    }
    EXPECT_FALSE(harness->shows("重试"));
    send("在吗");
    waitFor([&] { return conversation().size() == 2; }, "the answer");
    EXPECT_EQ(bodies(sendPath), (std::vector<json>{{{"session_id", 9}, {"content", "在吗"}}}));
}

TEST_F(AIChatTest, AFailedQuestionShowsWhyAndTheNextOneGoes) {
    openWithSession(MockReply::envelope({{"id", 7}}));
    // The first answer has an id but no "content", so it cannot be read; the second is complete.
    // The session is untouched by the failure and no new one is registered.
    backend().on("POST", sendPath,
                 std::vector<MockReply>{MockReply::envelope({{"id", 1}}), MockReply::envelope({{"content", "好的"}})});
    send("第一问");
    EXPECT_TRUE(waitForToast("数据解析失败: "));
    EXPECT_EQ(conversationTexts(), std::vector<std::string>{"第一问"});
    send("第二问");
    waitFor([&] { return conversation().size() == 3; }, "the answer");
    // The failed question keeps its row without an answer, hence three rows for two questions.
    EXPECT_EQ(conversationTexts(), (std::vector<std::string>{"第一问", "第二问", "好的"}));
}

} // namespace
