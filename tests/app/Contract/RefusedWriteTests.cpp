// The screen contract's case (h), held on every screen of the writes table (ScreenWrites.h): each
// write refused by the server in its own words (a 4xx), and every read after it failing. The screen
// shows what it showed before the write (nothing of it lost, the fields typed in aside; the write's
// result not shown), says the refusal (in the server's words, or its own for a change that failed),
// and does not turn its page into a failed load (no "暂无…", no new retry); again on the page with
// its lists read empty, where a failure page could stand in for an empty list. A screen with no
// write in the table is left out with the reason writesLeftOut gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ContractProxy.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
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
    // The write refused: the refusal is said, nothing shown is lost, nothing reads as a failed load
    // or as done. With `mayNotStart`, a write that cannot be made on the page is left out.
    void expectTheRefusalKeepsThePage(bool mayNotStart = false) {
        const contract::ScreenWrite& write = contract::screenWrites().at(screen->name);
        const std::vector<std::string> before = textsOutsideFields();
        // What shows the write done may show before it (no unread dot on a page without
        // notifications): then it cannot tell the write apart.
        const bool doneBefore = write.holds(*harness);
        refuse();
        const bool started = write.start(*harness);
        if (!started && mayNotStart) GTEST_SKIP() << write.what << " needs a row that the page does not show";
        ASSERT_TRUE(started) << write.what;
        harness->advance(0.5);
        // In the server's words, or in the screen's own words for a change that failed.
        const bool said =
            harness->draws(refusalWords) || std::ranges::any_of(harness->toastTexts(), [](const std::string& toast) {
                return toast.find("失败") != std::string::npos;
            });
        EXPECT_TRUE(said) << write.what << ": the refusal is not said; toasts: " << joined(harness->toastTexts());
        settle();
        const std::vector<std::string> after = textsOutsideFields();
        SCOPED_TRACE("before the write: " + joined(before) + "\nafter it: " + joined(after));
        if (!doneBefore) {
            EXPECT_FALSE(write.holds(*harness)) << write.what << ": shown as done though the server refused it";
        }
        for (const std::string& text : before)
            EXPECT_NE(std::ranges::find(after, text), after.end()) << "lost: " << text;
        for (const std::string& text : after) {
            if (std::ranges::find(before, text) != before.end()) continue;
            EXPECT_EQ(text.find("暂无"), std::string::npos) << "an empty page in its place: " << text;
            EXPECT_NE(text, "重试") << "a failed load in the page's place";
        }
    }
    // The texts shown once a toast is gone, but those of the fields a user types in: a write that
    // failed keeps what was typed, in place of the placeholder it showed before.
    std::vector<std::string> textsOutsideFields() {
        std::vector<std::string> texts = shownTexts();
        for (const ui::View* field : harness->findAll([](const ui::View& view) {
                 return dynamic_cast<const ui::TextField*>(&view) || dynamic_cast<const ui::TextView*>(&view);
             }))
            if (const auto text = testsupport::ScreenHarness::text(*field))
                if (const auto found = std::ranges::find(texts, *text); found != texts.end()) texts.erase(found);
        return texts;
    }
};

TEST_P(RefusedWriteTest, H_ARefusedWriteKeepsWhatWasShown) {
    openScreen();
    expectTheRefusalKeepsThePage();
}

// The same on the page with every list read empty, where a failure page could take the place of an
// empty list: a write that needs a row is left out there.
TEST_P(RefusedWriteTest, H_ARefusedWriteKeepsAnEmptyPage) {
    proxy->setRule([this](const RecordedRequest& request) {
        return Proxy::isRead(request) ? Proxy::emptied(proxy->forward(request)) : proxy->forward(request);
    });
    openScreen();
    expectTheRefusalKeepsThePage(true);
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
