// The screen contract's case (h), held on every screen of the writes table (ScreenWrites.h): each
// write refused by the server in its own words (a 4xx), and every read after it failing. The screen
// shows what it showed before the write (nothing of it lost, the write's result not shown), says
// the refusal, and does not turn its page into a failed load (no "暂无…", no new retry). A screen
// with no write in the table is left out with the reason writesLeftOut gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ContractProxy.h"
#include "ScreenWrites.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace refusedwrites {

using contract::joined;
using contract::Proxy;
using contract::RecordedRequest;

// What the server says as it refuses the write.
constexpr std::string_view refusalWords = "操作被拒绝";

class RefusedWriteTest : public contract::ScreenCaseTest {
protected:
    // From now on every write (any method but GET) is refused in the server's words, and every read
    // fails with a failure the road does not ask for again, so that the screen cannot read back
    // what the server holds and must keep what it had.
    void refuse() {
        proxy->setRule([this](const RecordedRequest& request) {
            if (!Proxy::isApi(request)) return proxy->forward(request);
            return request.method == "GET" ? Proxy::failure() : Proxy::refusal(refusalWords);
        });
    }
};

TEST_P(RefusedWriteTest, H_ARefusedWriteKeepsWhatWasShown) {
    const contract::ScreenWrite& write = contract::screenWrites().at(screen->name);
    openScreen();
    const std::vector<std::string> before = shownTexts();
    refuse();
    ASSERT_TRUE(write.start(*harness)) << write.what;
    harness->advance(0.5);
    EXPECT_TRUE(harness->draws(refusalWords)) << write.what << ": the refusal is not said";
    settle();
    const std::vector<std::string> after = shownTexts();
    SCOPED_TRACE("before the write: " + joined(before) + "\nafter it: " + joined(after));
    EXPECT_FALSE(write.holds(*harness)) << write.what << ": shown as done though the server refused it";
    for (const std::string& text : before)
        EXPECT_NE(std::ranges::find(after, text), after.end()) << "lost: " << text;
    for (const std::string& text : after) {
        if (std::ranges::find(before, text) != before.end()) continue;
        EXPECT_EQ(text.find("暂无"), std::string::npos) << "an empty page in its place: " << text;
        EXPECT_NE(text, "重试") << "a failed load in the page's place";
    }
}

// Every screen with a write is either refused here or left out, with the reason, in ScreenWrites.
TEST(RefusedWriteTable, EveryWriteIsRefusedOrLeftOutWithItsReason) {
    for (const auto& [name, reason] : contract::writesLeftOut()) {
        EXPECT_FALSE(contract::screenWrites().contains(name)) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }
    EXPECT_FALSE(contract::screenWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, RefusedWriteTest, ::testing::ValuesIn(contract::namesOf(contract::screenWrites())),
                         contract::caseName);

} // namespace refusedwrites
