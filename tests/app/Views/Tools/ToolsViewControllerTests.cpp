/*
 * Tests the Tools tab against a mock back end: how gift packs become rows, how segments switch,
 * how a refresh succeeds or fails, and how a claim goes from tap to code. The fixture's open()
 * registers the packs, shows the tab and waits for the first load, so the request counts in the
 * tests start from one. Tests then replace a reply before the action that triggers it, and use
 * gates to hold an answer back while they look at the screen in between. Account state is set
 * through signIn(), which decides whether a claim is sent at all.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/VerifyViewController.h"
#include "Views/Tools/ToolsGiftCell.h"
#include "Views/Tools/ToolsViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/system/Pasteboard.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// The paths are patterns: a claim for pack 1 is registered and counted under the {id} form, while
// the recorded request holds the real path.
constexpr const char* giftsPath = "/tool/gifts";
constexpr const char* claimPath = "/tool/gifts/{id}/claim";

// A nullopt leaves the key out of the reply altogether, which is how the tests tell an unknown
// count from a count of 0.
json giftPack(int64_t id, std::optional<const char*> name, std::optional<const char*> title, std::optional<int> total,
              std::optional<int> used) {
    json pack = {{"id", id}, {"description", "金币 ×1000，经验卡 ×2"}};
    if (name) pack["name"] = *name;
    if (title) pack["title"] = *title;
    if (total) pack["codes_count"] = *total;
    if (used) pack["used_count"] = *used;
    return pack;
}

// One pack for each way a row can look: name and title both given, title only, no counts, and more
// codes used than issued. The stock left is total minus used, so 100 and 30 give 70, 50 and 10
// give 40, and 5 and 8 would give -3 but show as 0.
json samplePacks() {
    return json::array({giftPack(1, "新手礼包", "标题不显示", 100, 30), giftPack(2, std::nullopt, "周末礼包", 50, 10),
                        giftPack(3, "空白礼包", std::nullopt, std::nullopt, std::nullopt),
                        giftPack(4, "超发礼包", std::nullopt, 5, 8)});
}

// The Tools tab at the root of a tab's navigation stack, with its packs answered.
class ToolsTabTest : public testsupport::FeedScreenTest {
protected:
    // The general pasteboard is shared beyond this fixture, so a copied code is cleared before the
    // next test can read it.
    void TearDown() override {
        ui::Pasteboard::general().clear();
        FeedScreenTest::TearDown();
    }
    // The reply has to be registered before the tab is shown, since showing it sends the request.
    // On return one load has been made.
    void open(MockReply packs = MockReply::envelope(samplePacks())) {
        backend().on("GET", giftsPath, std::move(packs));
        showInTab(std::make_shared<ToolsViewController>());
        waitForRequests("GET", giftsPath, 1);
    }
    // Dereferences what it finds, so it may be called only while the packs are shown with at least
    // one row: an empty list or another segment has no table view.
    ui::TableView& table() const { return *harness->find<ui::TableView>(); }
    std::size_t loads() { return backend().requests("GET", giftsPath).size(); }
    std::size_t claims() { return backend().requests("POST", claimPath).size(); }
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->drain();
        harness->layout();
    }
    // Matches part of a text, so the overlay is recognised by its loading message wherever it
    // sits.
    bool overlayShows() const { return harness->findContainingText("加载中") != nullptr; }
    // Taps the claim button of row `row`.
    bool claim(int row) {
        // Scrolls first, because a row outside the visible area may have no cell to return.
        table().scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = table().cellForRowAt({0, row});
        if (!cell) return false;
        // Several rows carry a button with the same text, so each match is followed up through its
        // superviews until one belongs to the wanted cell. A row whose button reads otherwise,
        // such as the sold-out one, yields false.
        for (ui::View* button : harness->findAllByText("领取"))
            for (const ui::View* up = button; up; up = up->superview())
                if (up == cell.get()) return harness->tap(button);
        return false;
    }
};

TEST_F(ToolsTabTest, GiftRowsShowNameOrTitleAndTheCodesLeft) {
    open();
    EXPECT_EQ(navigation->topViewController()->title(), "工具");
    ASSERT_EQ(table().numberOfRows(0), 4);
    struct Case {
        const char* title;
        const char* count;
        const char* button;
    };
    const Case cases[] = {
        {"新手礼包", "剩余: 70/100", "领取"},
        {"周末礼包", "剩余: 40/50", "领取"}, // no name: the title
        {"空白礼包", "剩余: --/--", "领取"}, // no counts: not known, not 0, and not offered
        {"超发礼包", "剩余: 0/5", "已领完"}, // more used than issued: none left, nothing offered
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(cases[row].title);
        EXPECT_EQ(rowTexts(table(), row), (std::vector<std::string>{cases[row].title, "金币 ×1000，经验卡 ×2",
                                                                    cases[row].count, cases[row].button}));
    }
    EXPECT_FALSE(harness->findByText("标题不显示")) << "a name wins over the title";
    // With a verified account the login and verification prompts are out of the way, so the
    // missing claim can only be due to the empty stock.
    signIn(Account::verified);
    ASSERT_TRUE(harness->tap("已领完"));
    settle();
    EXPECT_FALSE(harness->alert());
    EXPECT_EQ(claims(), 0u) << "a pack with none left is not claimed";
    // A stock not known offers no claim beside its "--": its button is greyed and off.
    for (int row = 0; row < 4; ++row) {
        const auto cell = table().cellForRowAt({0, row});
        ASSERT_TRUE(cell);
        const ui::Button* button = harness->find<ui::Button>([&](const ui::Button& b) { return b.isDescendant(cell.get()); });
        ASSERT_TRUE(button);
        // Rows 0 and 1 have stock left. Row 2 still reads as claimable but is disabled because its
        // counts are unknown, and row 3 has nothing left.
        EXPECT_EQ(button->isEnabled(), row < 2) << cases[row].title;
    }
    // The loop may leave the list anywhere, so it goes back to the top and time passes before the
    // snapshot.
    table().scrollToRow({0, 0}, ui::TableViewScrollPosition::None, false);
    harness->advance(1);
    EXPECT_TRUE(tabBarShows());
    harness->expectLegibleLayout("tools");
    EXPECT_TRUE(harness->snapshot("tools/gifts.png"));
}

// The rule behind the cases: a negative total reads as 0, and what is left stays between 0 and the
// total. With 5 issued and -3 used, plain subtraction would give 8, but the row shows 5/5.
TEST_F(ToolsTabTest, CountsFromTheReplyNeverShowFewerThanNoneLeft) {
    constexpr int64_t maximum = std::numeric_limits<int64_t>::max();
    constexpr int64_t minimum = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t total;
        int64_t used;
        std::string count;
    };
    const Case cases[] = {
        {0, 0, "剩余: 0/0"},
        {5, -3, "剩余: 5/5"},
        {-5, 0, "剩余: 0/0"},
        {maximum, minimum, "剩余: " + std::to_string(maximum) + "/" + std::to_string(maximum)},
        {maximum, -1, "剩余: " + std::to_string(maximum) + "/" + std::to_string(maximum)},
        {minimum, maximum, "剩余: 0/0"},
        {3, maximum, "剩余: 0/3"},
    };
    json packs = json::array();
    for (std::size_t index = 0; index < std::size(cases); ++index)
        packs.push_back({{"id", index + 1},
                         {"name", "礼包" + std::to_string(index)},
                         {"description", "金币 ×1000"},
                         {"codes_count", cases[index].total},
                         {"used_count", cases[index].used}});
    open(MockReply::envelope(packs));
    ASSERT_EQ(table().numberOfRows(0), static_cast<int>(std::size(cases)));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(index);
        // Row texts come in the order title, description, count, button, so index 2 is the count.
        EXPECT_EQ(rowTexts(table(), static_cast<int>(index))[2], cases[index].count);
    }
}

TEST_F(ToolsTabTest, APackWithNeitherNameNorTitleShowsAnEmptyTitleLine) {
    open(MockReply::envelope(json::array({giftPack(9, std::nullopt, std::nullopt, 3, 1)})));
    ASSERT_EQ(table().numberOfRows(0), 1);
    EXPECT_EQ(rowTexts(table(), 0), (std::vector<std::string>{"", "金币 ×1000，经验卡 ×2", "剩余: 2/3", "领取"}));
}

TEST_F(ToolsTabTest, OtherSegmentsSayTheyAreEmptyAndSendNothingAndReturningReloads) {
    open();
    // Holds the second load back, so that the overlay and the old rows can be seen together before
    // the answer comes.
    auto reload = std::make_shared<testsupport::MockGate>();
    backend().on("GET", giftsPath, MockReply::envelope(samplePacks()).heldUntil(reload));
    for (int segment : {1, 2}) {
        SCOPED_TRACE(segment);
        switchTo(segment);
        EXPECT_FALSE(harness->find<ui::TableView>()) << "the rows vanish at once, for the segment's empty state";
        EXPECT_FALSE(harness->findByText("新手礼包"));
        EXPECT_TRUE(harness->findByText(segment == 1 ? "暂无战绩" : "暂无百科内容"));
        settle();
        // The one load is the one made by open(); it stays at one through both empty segments.
        EXPECT_EQ(loads(), 1u) << "the switch asks for nothing";
    }
    switchTo(0);
    EXPECT_TRUE(overlayShows()) << "back on the packs, they load again under the overlay";
    EXPECT_EQ(table().numberOfRows(0), 4) << "the rows held are shown meanwhile";
    waitForRequests("GET", giftsPath, 2);
    EXPECT_TRUE(overlayShows());
    reload->open();
    harness->waitUntil([&] { return !overlayShows(); });
    EXPECT_FALSE(overlayShows());
    EXPECT_EQ(table().numberOfRows(0), 4);
}

// A read of the packs that fails after the user switched to another segment says nothing in that
// segment's place: it stays empty, never the packs' failure page.
TEST_F(ToolsTabTest, APacksFailureAfterASwitchLeavesTheSegmentShown) {
    open();
    auto late = std::make_shared<testsupport::MockGate>();
    // The failure is held until the segment has changed, which puts the answer after the switch.
    backend().on("GET", giftsPath, MockReply::envelope(nullptr, 500, "礼包服务维护中").heldUntil(late));
    harness->pullToRefresh(table());
    // The read has to be under way before the switch, otherwise the test would not cover a late
    // answer.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    switchTo(1);
    ASSERT_TRUE(harness->findByText("暂无战绩"));
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Takes away a toast that may be up, so the texts checked next come from the page itself.
    Toast::hide();
    harness->advance(1);
    EXPECT_TRUE(harness->shows("暂无战绩"));
    EXPECT_FALSE(harness->shows("重试")) << "the packs' failure page over the records";
}

TEST_F(ToolsTabTest, APullReloadsAndAFailureKeepsTheRowsWithTheErrorsMessage) {
    open();
    backend().on("GET", giftsPath, MockReply::envelope(nullptr, 500, "礼包服务维护中"));
    harness->pullToRefresh(table());
    // Counts are totals since the tab opened: the first load and this pull make 2, the next pull
    // makes 3.
    waitForRequests("GET", giftsPath, 2);
    EXPECT_FALSE(table().refreshControl()->isRefreshing());
    EXPECT_FALSE(overlayShows());
    EXPECT_TRUE(toastShows("礼包服务维护中"));
    EXPECT_EQ(table().numberOfRows(0), 4);

    backend().on("GET", giftsPath, MockReply::envelope(json::array()));
    harness->pullToRefresh(table());
    waitForRequests("GET", giftsPath, 3);
    EXPECT_FALSE(harness->find<ui::TableView>()) << "an empty reply empties the list";
    EXPECT_TRUE(harness->findByText("暂无礼包")) << "and the page says so";
}

TEST_F(ToolsTabTest, TheClaimGateAsksForWhatIsMissingAndSendsNothingUntilThen) {
    struct Case {
        Account account;
        const char* alertTitle;
        const char* accept;
        bool (*opens)(ui::ViewController*);
    };
    // The accounts go from least to most allowed on the same open tab. The first two name the
    // prompt and the screen it leads to; the verified one has no prompt, so its null entries are
    // never used and the loop continues before reaching them.
    const Case cases[] = {
        {Account::guest, "请先登录", "去登录",
         [](ui::ViewController* c) { return dynamic_cast<LoginViewController*>(c) != nullptr; }},
        {Account::signedIn, "需要实名认证", "去认证",
         [](ui::ViewController* c) { return dynamic_cast<VerifyViewController*>(c) != nullptr; }},
        {Account::verified, nullptr, nullptr, nullptr},
    };
    open();
    backend().on("POST", claimPath, MockReply::envelope("QV12345678"));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.account));
        signIn(c.account);
        ASSERT_TRUE(claim(0));
        settle();
        harness->advance(1);
        if (!c.alertTitle) {
            waitForRequests("POST", claimPath, 1);
            EXPECT_EQ(claims(), 1u);
            ASSERT_TRUE(harness->alert());
            EXPECT_EQ(harness->alert()->title(), "领取成功");
            ASSERT_TRUE(harness->chooseAlertAction("关闭"));
            continue;
        }
        EXPECT_EQ(claims(), 0u);
        ASSERT_TRUE(harness->alert());
        EXPECT_EQ(harness->alert()->title(), c.alertTitle);
        ASSERT_TRUE(harness->chooseAlertAction(c.accept));
        harness->advance(1);
        auto* presented = harness->presented<ui::NavigationController>();
        ASSERT_TRUE(presented) << "in a navigation stack of its own";
        // The login or verification screen is the root of the presented stack, so the first
        // controller is the one to check.
        EXPECT_TRUE(c.opens(presented->viewControllers().front().get()));
        // Dismissed without animation so that the next account's tap reaches the list again.
        presented->dismiss(false);
        harness->advance(1);
        EXPECT_EQ(claims(), 0u);
    }
}

// A claim that went through shows its code and loads the packs again: its pack's count is what the
// back end says once the code was taken.
TEST_F(ToolsTabTest, AClaimShowsTheCodeWhichCopiesAndThePackCountsWhatItTook) {
    open();
    signIn(Account::verified);
    struct Case {
        MockReply reply;
        const char* message;
        int usedAfter;
        const char* count;
    };
    // The used count grows from the 30 of the sample packs: 100 minus 31 leaves 69, and after the
    // second claim 100 minus 32 leaves 68.
    const Case cases[] = {
        {MockReply::envelope("QVA1B2C3D4"), "兑换码: QVA1B2C3D4", 31, "剩余: 69/100"},
        // An empty code still shows, and copies as empty.
        {MockReply::envelope(""), "兑换码: ", 32, "剩余: 68/100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::size_t before = claims();
        const std::size_t loadsBefore = loads();
        // Both replies are in place before the tap, because a successful claim goes on to read the
        // packs without another action by the user.
        backend().on("POST", claimPath, c.reply);
        json packs = samplePacks();
        packs[0]["used_count"] = c.usedAfter;
        backend().on("GET", giftsPath, MockReply::envelope(packs));
        // A known text on the pasteboard makes the empty code meaningful: if nothing were copied,
        // this text would still be there.
        ui::Pasteboard::general().setString("something else");
        ASSERT_TRUE(claim(0));
        waitForRequests("POST", claimPath, before + 1);
        EXPECT_EQ(backend().requests("POST", claimPath).back().path, "/tool/gifts/1/claim");
        ui::AlertController* alert = harness->alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "领取成功");
        EXPECT_EQ(alert->message(), c.message);
        harness->advance(1);
        ASSERT_TRUE(harness->chooseAlertAction("复制"));
        // Cuts the label off the message, leaving QVA1B2C3D4 in the first case and an empty string
        // in the second.
        const std::string code = std::string(c.message).substr(std::string("兑换码: ").size());
        EXPECT_EQ(ui::Pasteboard::general().string(), code);
        EXPECT_TRUE(toastShows("已复制到剪贴板"));
        waitForRequests("GET", giftsPath, loadsBefore + 1);
        EXPECT_FALSE(overlayShows());
        EXPECT_EQ(rowTexts(table(), 0)[2], c.count) << "the count after the claim";
        // Lets the copy toast run out, so the next case cannot pass on the toast of this one.
        harness->advance(3);
    }
    // The load from open() plus one for each of the two claims.
    EXPECT_EQ(loads(), 3u) << "one load after each claim";
}

TEST_F(ToolsTabTest, AFailedClaimEndsWithTheErrorsOwnMessage) {
    open();
    signIn(Account::verified);
    backend().on("POST", claimPath, MockReply::envelope(nullptr, 400, "礼包已领完"));
    // Row 1 holds the pack with id 2, which is the id expected in the path below.
    ASSERT_TRUE(claim(1));
    waitForRequests("POST", claimPath, 1);
    harness->waitUntil([&] { return toastShows("礼包已领完"); });
    settle();
    EXPECT_EQ(claims(), 1u);
    EXPECT_EQ(backend().requests("POST", claimPath).back().path, "/tool/gifts/2/claim");
    EXPECT_TRUE(toastShows("礼包已领完"));
    EXPECT_FALSE(toastShows("领取失败")) << "replaced by the error's message";
    EXPECT_FALSE(harness->alert());
    EXPECT_FALSE(overlayShows());
    EXPECT_EQ(table().numberOfRows(0), 4);
    EXPECT_EQ(loads(), 1u) << "a refused claim loads nothing again";
}

} // namespace
