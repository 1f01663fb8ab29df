/*
 * Drives the companion chat screen against a mock back end and checks its two steps: a POST that
 * creates a session for the chosen companion, then message POSTs to a path that contains the
 * session id. The fixture registers working replies for id 42 and opens the screen; the tests
 * register a path anew to change, hold or fail its reply. A held reply hangs on a gate, so a test
 * can act while the answer is under way and then let it through. The checks read the conversation
 * rows, the recorded request bodies and the toasts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* companionCreatePath = "/ai-tools/companion/session/create";

class AIChatBotTest : public AIScreenTest {
protected:
    // The replies are registered before the screen opens. The 42 in the creation reply is the id
    // that the message path must then carry.
    void SetUp() override {
        AIScreenTest::SetUp();
        backend().on("POST", companionCreatePath, MockReply::envelope({{"id", 42}}));
        backend().on("POST", "/ai-tools/companion/session/42/message", MockReply::envelope({{"content", "收到"}}));
        open(Screens::makeAIChatBot());
    }
    // A failed ASSERT_TRUE returns from this helper but not from the calling test, and it compiles
    // here because the helper returns void.
    void send(const std::string& text) {
        typeInto(inputTextView(), text);
        ASSERT_TRUE(harness->tap(buttonWithSymbol("paperplane.fill")));
    }
    std::size_t sent(const std::string& path) { return backend().requests("POST", path).size(); }
};

TEST_F(AIChatBotTest, OpensQuietWithTheFirstCompanionChosen) {
    EXPECT_EQ(navigation->topViewController()->title(), "AI 聊天");
    ASSERT_EQ(optionRows().size(), 1u);
    EXPECT_EQ(optionRows()[0]->selectedSegmentIndex(), 0);
    EXPECT_TRUE(conversation().empty()) << "no greeting until a companion is picked";
    // Settling first gives a creation started by the opening time to be counted; the session is
    // left to the first send.
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(AIChatBotTest, TheFirstSendOpensASessionAndTheAnswerFollows) {
    send("你好");
    EXPECT_EQ(textOf(inputTextView()), "");
    // Two rows are the question and its answer, so by then both POSTs have been made and their
    // bodies can be compared without a race.
    waitFor([&] { return conversation().size() == 2; }, "the answer");
    EXPECT_EQ(bodies(companionCreatePath), (std::vector<json>{{{"companion_type", "customer_service"}}}));
    EXPECT_EQ(bodies("/ai-tools/companion/session/42/message"), (std::vector<json>{{{"content", "你好"}}}));
    const auto rows = conversation();
    EXPECT_EQ(rows[0].text, "你好");
    EXPECT_EQ(rows[0].alignment, ui::TextAlignment::Right);
    EXPECT_EQ(rows[0].color, ui::Color::systemBlue());
    EXPECT_EQ(rows[1].text, "收到");
    EXPECT_EQ(rows[1].alignment, ui::TextAlignment::Left);
    EXPECT_EQ(rows[1].color, ui::Color::label());
    dismissKeyboard();
    harness->layout();
    EXPECT_TRUE(harness->snapshot("ai/chat-bot.png"));
}

TEST_F(AIChatBotTest, ANewCompanionGetsItsOwnConversation) {
    // The reply depends on the body: game_expert gets id 43 and other companions get 42. A message
    // sent to the wrong session therefore turns up under the wrong path below.
    backend().on("POST", companionCreatePath, [](const testsupport::RecordedRequest& request) {
        return MockReply::envelope({{"id", request.json().value("companion_type", "") == "game_expert" ? 43 : 42}});
    });
    backend().on("POST", "/ai-tools/companion/session/43/message",
                 MockReply::envelope({{"content", "游戏达人：收到"}}));
    send("第一句");
    waitFor([&] { return conversation().size() == 2; }, "the answer");
    // Choosing a companion replaces the conversation: the two rows from before give way to the
    // single greeting.
    choose("游戏达人");
    const auto rows = conversation();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "你好！我是游戏达人，有什么可以帮你的吗？");
    EXPECT_EQ(rows[0].alignment, ui::TextAlignment::Left);
    send("在吗");
    waitFor([&] { return conversation().size() == 3; }, "the new companion's answer");
    // Three spaces count as a question on this screen. They are sent untrimmed and answered, which
    // takes the rows from 3 to 5.
    send("   ");
    waitFor([&] { return conversation().size() == 5; }, "the second answer");
    EXPECT_EQ(bodies(companionCreatePath),
              (std::vector<json>{{{"companion_type", "customer_service"}}, {{"companion_type", "game_expert"}}}));
    EXPECT_EQ(bodies("/ai-tools/companion/session/42/message"), (std::vector<json>{{{"content", "第一句"}}}));
    EXPECT_EQ(bodies("/ai-tools/companion/session/43/message"),
              (std::vector<json>{{{"content", "在吗"}}, {{"content", "   "}}}))
        << "the conversation keeps its session";
    EXPECT_EQ(conversationTexts(), (std::vector<std::string>{"你好！我是游戏达人，有什么可以帮你的吗？", "在吗",
                                                             "游戏达人：收到", "   ", "游戏达人：收到"}));
    dismissKeyboard();
    EXPECT_TRUE(testsupport::snapshotState(*harness, "ai/chat-bot-second-companion", true));
}

TEST_F(AIChatBotTest, WhatTheEarlierCompanionHadOnItsWayIsDropped) {
    // heldPath is the POST whose reply is still under way when the companion is switched.
    struct Case {
        const char* name;
        const char* heldPath;
    };
    const Case cases[] = {
        {"the session", companionCreatePath},
        {"the answer", "/ai-tools/companion/session/42/message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(Screens::makeAIChatBot());
        auto gate = std::make_shared<testsupport::MockGate>();
        // Each round registers both plain replies again, because the round before left a gated one
        // on one of these paths. The gated reply comes last so that it takes the plain one's
        // place.
        backend().on("POST", companionCreatePath, MockReply::envelope({{"id", 42}}));
        backend().on("POST", "/ai-tools/companion/session/42/message", MockReply::envelope({{"content", "收到"}}));
        backend().on("POST", c.heldPath,
                     MockReply(MockReply::envelope(std::string(c.heldPath) == companionCreatePath
                                                       ? json{{"id", 42}}
                                                       : json{{"content", "客服小智：收到"}}))
                         .heldUntil(gate));
        send("在吗");
        // The switch has to happen while the reply is really held, or the round would test an
        // ordinary switch.
        waitFor([&] { return backend().heldReplyCount() == 1; }, c.heldPath);
        choose("游戏达人");
        // The late reply is let through and handled before the rows are read. Checked any earlier,
        // its absence would prove nothing.
        ASSERT_TRUE(letThrough(*gate));
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(conversationTexts(), std::vector<std::string>{"你好！我是游戏达人，有什么可以帮你的吗？"});
        EXPECT_TRUE(harness->toastTexts().empty());
        // With the creation held, the question never had a session to go to, so no message is
        // posted. With the answer held, the question had already gone out once.
        EXPECT_EQ(sent("/ai-tools/companion/session/42/message"),
                  std::string(c.heldPath) == companionCreatePath ? 0u : 1u)
            << "the question of the earlier conversation goes nowhere";
        // The gate is open by now, so this exchange runs through at once. Its three rows are the
        // greeting, the question and the answer. Both companions get id 42 here, so the creation
        // body tells their sessions apart, not the path.
        send("你好");
        waitFor([&] { return conversation().size() == 3; }, "the answer");
        EXPECT_EQ(bodies(companionCreatePath).back(), (json{{"companion_type", "game_expert"}}))
            << "the new companion opens its own session";
        // The message count above covers the whole record, so the next round must start from an
        // empty one.
        backend().clearRequests();
    }
}

TEST_F(AIChatBotTest, QuestionsSentWhileTheSessionOpensWaitForIt) {
    auto gate = std::make_shared<testsupport::MockGate>();
    backend().on("POST", companionCreatePath, MockReply(MockReply::envelope({{"id", 42}})).heldUntil(gate));
    send("一");
    // The second question must be sent with the creation still in flight; the screen then has to
    // keep it until the id arrives instead of opening another session.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    send("二");
    ASSERT_TRUE(letThrough(*gate));
    waitFor([&] { return conversation().size() == 4; }, "both answers");
    EXPECT_EQ(sent(companionCreatePath), 1u) << "one session for the conversation";
    // Both go out at once, as sends do not wait for each other's answers: on two connections, which
    // comes in first is the network's.
    std::vector<json> asked = bodies("/ai-tools/companion/session/42/message");
    // Sorting by the dumped text makes the order fixed: in UTF-8 "一" comes before "二", which
    // matches the expected list.
    std::ranges::sort(asked, {}, [](const json& body) { return body.dump(); });
    EXPECT_EQ(asked, (std::vector<json>{{{"content", "一"}}, {{"content", "二"}}}));
}

TEST_F(AIChatBotTest, AFailedCreationShowsWhyAndTheNextSendTriesAgain) {
    // The replies are served in order: the first creation fails, the next one yields id 42.
    backend().on(
        "POST", companionCreatePath,
        std::vector<MockReply>{MockReply::envelope(nullptr, 500, "会话创建失败"), MockReply::envelope({{"id", 42}})});
    send("一");
    EXPECT_TRUE(waitForToast("会话创建失败"));
    EXPECT_EQ(conversationTexts(), std::vector<std::string>{"一"}) << "the user's row stays unanswered";
    // The switch swaps the unanswered row for a greeting, so the wait below is for greeting,
    // question and answer, three rows and not four.
    choose("游戏达人");
    send("二");
    waitFor([&] { return conversation().size() == 3; }, "the answer");
    EXPECT_EQ(bodies(companionCreatePath).back(), (json{{"companion_type", "game_expert"}}));
    EXPECT_EQ(bodies("/ai-tools/companion/session/42/message"), (std::vector<json>{{{"content", "二"}}}));
}

TEST_F(AIChatBotTest, AnAnswerThatFailsOrDoesNotReadAddsNoRow) {
    // The first reply succeeds but has no "content" to read; the second is an error with its own
    // message.
    for (MockReply reply : {MockReply::envelope({{"text", "x"}}), MockReply::envelope(nullptr, 503, "稍后再试")}) {
        backend().on("POST", "/ai-tools/companion/session/42/message", reply);
        const std::size_t before = conversation().size();
        send("问");
        // Each round adds one row and one request, so the row count also serves as the request
        // count: 0 + 1 in the first round, 1 + 1 in the second.
        waitForRequests("POST", "/ai-tools/companion/session/42/message", before + 1);
        EXPECT_TRUE(harness->waitUntil([&] { return !harness->toastTexts().empty(); }));
        EXPECT_EQ(conversation().size(), before + 1) << "only the question";
        // The toast is taken down and a second passes, so the next round's wait cannot be met by
        // the toast of this one.
        Toast::hide();
        harness->advance(1);
    }
}

} // namespace
