/*
 * Drives the general assistant's chat: the greeting, the quick actions, typed messages and a
 * failed answer. The fixture registers a standard answer and opens the screen, and a test that
 * needs another answer registers its own before sending. What the user sees is read from the
 * conversation rows, and what went out is read from the recorded bodies. Row counts serve as the
 * signal that an answer has landed, since question and answer each add one row to the greeting.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* assistantPath = "/ai-tools/copywriting/generate";
constexpr const char* greeting = "你好！我是全能 AI 助手，有什么可以帮你的吗？";

class AIGeneralAssistantTest : public AIScreenTest {
protected:
    // The base class goes first, because it provides the back end and the window used here. The
    // answer is in place before the screen opens, so even an early request would find it.
    void SetUp() override {
        AIScreenTest::SetUp();
        backend().on("POST", assistantPath, MockReply::envelope({{"content", "好的"}}));
        open(Screens::makeAIGeneralAssistant());
    }
    // The button has a symbol and no title, so it is found by the symbol. The tap has to hit, or
    // the test is marked as failed here.
    void send(const std::string& text) {
        typeInto(inputTextView(), text);
        ASSERT_TRUE(harness->tap(buttonWithSymbol("paperplane.fill")));
    }
};

// The greeting is made on the device: it is there although the request count stays at zero.
TEST_F(AIGeneralAssistantTest, GreetsOnOpeningAndSendsNothing) {
    EXPECT_EQ(navigation->topViewController()->title(), "AI 助手");
    const auto rows = conversation();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, greeting);
    EXPECT_EQ(rows[0].alignment, ui::TextAlignment::Left);
    EXPECT_EQ(rows[0].color, ui::Color::label());
    for (const char* title : {"天气查询", "日程提醒", "翻译文本", "写一首诗"})
        EXPECT_TRUE(buttonTitled(title)) << title;
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
    EXPECT_TRUE(harness->snapshot("ai/general-assistant.png"));
}

// A quick action sends a prompt of its own and leaves typed text alone, while the send button
// empties the input. Three rows are the greeting, the prompt and its answer; five include the
// draft and its answer.
TEST_F(AIGeneralAssistantTest, AQuickActionSendsItsPromptAndKeepsTheDraft) {
    typeInto(inputTextView(), "随便写点");
    ASSERT_TRUE(harness->tap(buttonTitled("翻译文本")));
    waitFor([&] { return conversation().size() == 3; }, "the answer");
    EXPECT_EQ(textOf(inputTextView()), "随便写点") << "the draft stays where it was typed";
    const auto rows = conversation();
    EXPECT_EQ(rows[1].text, "翻译：Hello, how are you?");
    EXPECT_EQ(rows[1].alignment, ui::TextAlignment::Right);
    EXPECT_EQ(rows[1].color, ui::Color::systemBlue());
    EXPECT_EQ(rows[2].text, "好的");
    ASSERT_TRUE(harness->tap(buttonWithSymbol("paperplane.fill")));
    waitFor([&] { return conversation().size() == 5; }, "the draft's answer");
    EXPECT_EQ(textOf(inputTextView()), "");
    // Each body carries just its own message as context, with nothing of the conversation before
    // it.
    EXPECT_EQ(bodies(assistantPath), (std::vector<json>{{{"type", "AI助手"}, {"context", "翻译：Hello, how are you?"}},
                                                        {{"type", "AI助手"}, {"context", "随便写点"}}}));
    ASSERT_EQ(conversation().size(), 5u);
    EXPECT_EQ(conversation()[3].text, "随便写点");
}

TEST_F(AIGeneralAssistantTest, EachMessageGoesAloneAndAnswersLandInArrivalOrder) {
    // The first message's answer is held until the second's has landed.
    auto slow = std::make_shared<testsupport::MockGate>();
    // The reply is computed per request, so one path can hold the answer to 慢 and let the other
    // through. The answer repeats the message, which shows whose it is.
    backend().on("POST", assistantPath, [slow](const testsupport::RecordedRequest& request) {
        const std::string context = request.json().value("context", "");
        MockReply reply = MockReply::envelope({{"content", "答" + context}});
        return context == "慢" ? reply.heldUntil(slow) : reply;
    });
    send("慢");
    waitForRequests("POST", assistantPath, 1);
    send("   ");
    // Four rows are the greeting, both messages and the one answer that is not held.
    waitFor([&] { return conversation().size() == 4; }, "the second answer");
    slow->open();
    waitFor([&] { return conversation().size() == 5; }, "both answers");
    EXPECT_EQ(bodies(assistantPath),
              (std::vector<json>{{{"type", "AI助手"}, {"context", "慢"}}, {{"type", "AI助手"}, {"context", "   "}}}));
    EXPECT_EQ(conversationTexts(), (std::vector<std::string>{greeting, "慢", "   ", "答   ", "答慢"}));
}

// The reply has a text field where content is expected, so reading it fails. The user's own
// message stays in the conversation.
TEST_F(AIGeneralAssistantTest, AFailureShowsWhyAndAddsNoRow) {
    backend().on("POST", assistantPath, MockReply::envelope({{"text", "x"}}));
    send("你好");
    EXPECT_TRUE(waitForToast("数据解析失败: "));
    EXPECT_EQ(conversationTexts(), (std::vector<std::string>{greeting, "你好"}));
}

} // namespace
