#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "AIScreenTest.h"
#include "Navigation/Screens/AI.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* companionCreatePath = "/ai-tools/companion/session/create";

class AIChatBotTest : public AIScreenTest {
protected:
    void SetUp() override {
        AIScreenTest::SetUp();
        backend().on("POST", companionCreatePath, MockReply::envelope({{"id", 42}}));
        backend().on("POST", "/ai-tools/companion/session/42/message", MockReply::envelope({{"content", "收到"}}));
        open(Screens::makeAIChatBot());
    }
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
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(AIChatBotTest, TheFirstSendOpensASessionAndTheAnswerFollows) {
    send("你好");
    EXPECT_EQ(textOf(inputTextView()), "");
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

TEST_F(AIChatBotTest, ASwitchGreetsInTheNewNameAndKeepsTheSession) {
    send("第一句");
    waitFor([&] { return conversation().size() == 2; }, "the answer");
    choose("文学创作");
    const auto rows = conversation();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "你好！我是文学创作，有什么可以帮你的吗？");
    EXPECT_EQ(rows[0].alignment, ui::TextAlignment::Left);
    send("   ");
    waitFor([&] { return conversation().size() == 3; }, "the answer");
    EXPECT_EQ(sent(companionCreatePath), 1u) << "the session stays";
    EXPECT_EQ(bodies("/ai-tools/companion/session/42/message").back(), (json{{"content", "   "}}));
    EXPECT_EQ(conversationTexts(),
              (std::vector<std::string>{"你好！我是文学创作，有什么可以帮你的吗？", "   ", "收到"}));
}

TEST_F(AIChatBotTest, AFailedCreationShowsWhyAndTheNextSendTriesAgain) {
    backend().on(
        "POST", companionCreatePath,
        std::vector<MockReply>{MockReply::envelope(nullptr, 500, "会话创建失败"), MockReply::envelope({{"id", 42}})});
    send("一");
    EXPECT_TRUE(waitForToast("会话创建失败"));
    EXPECT_EQ(conversationTexts(), std::vector<std::string>{"一"}) << "the user's row stays unanswered";
    choose("游戏达人");
    send("二");
    waitFor([&] { return conversation().size() == 3; }, "the answer");
    EXPECT_EQ(bodies(companionCreatePath).back(), (json{{"companion_type", "game_expert"}}));
    EXPECT_EQ(bodies("/ai-tools/companion/session/42/message"), (std::vector<json>{{{"content", "二"}}}));
}

TEST_F(AIChatBotTest, AnAnswerThatFailsOrDoesNotReadAddsNoRow) {
    for (MockReply reply : {MockReply::envelope({{"text", "x"}}), MockReply::envelope(nullptr, 503, "稍后再试")}) {
        backend().on("POST", "/ai-tools/companion/session/42/message", reply);
        const std::size_t before = conversation().size();
        send("问");
        waitForRequests("POST", "/ai-tools/companion/session/42/message", before + 1);
        EXPECT_TRUE(harness->waitUntil([&] { return !harness->toastTexts().empty(); }));
        EXPECT_EQ(conversation().size(), before + 1) << "only the question";
        Toast::hide();
        harness->advance(1);
    }
}

} // namespace
