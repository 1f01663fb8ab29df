/*
 * Drives the gift codes screen against a mock back end and checks its segments, copying, empty and
 * failure pages, pull to refresh and reading again on return. A test goes through the fixture's
 * open(), which sets the reply and shows the screen, then switches segments and counts rows or
 * looks for texts. Later loads get their replies by stubbing the same path again before the action
 * that sends the request. Request counts run on through a test until they are cleared, so the
 * number waited for is a total.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/MyGifts/MyGiftsViewController.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/system/Pasteboard.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* myGiftsPath = "/gift/my";

// Leaves out expire_at, which a test adds where the date matters. The status picks the segment: 0
// is usable, 1 used and 2 expired.
json giftCode(int64_t id, const char* name, const char* code, int status) {
    return {{"id", id},
            {"gift_name", name},
            {"code", code},
            {"status", status},
            {"game_name", "王者荣耀"},
            {"description", "新手专享"},
            {"received_at", "2026-01-02 10:00:00"}};
}

class MyGiftsTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
    }
    void TearDown() override {
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    // The reply must be in place before the screen is shown, since showing it sends the request. A
    // test that opens twice has to clear the requests in between, or the wait for one request is
    // met by the earlier load.
    void open(MockReply reply) {
        backend().on("GET", myGiftsPath, std::move(reply));
        show(std::make_shared<MyGiftsViewController>());
        waitForRequests("GET", myGiftsPath, 1);
    }
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    // Gives 0 both for a table without rows and for no table at all, as with the empty state, so a
    // 0 alone does not tell which page is up.
    int rows() const {
        auto* list = dynamic_cast<ui::TableView*>(
            harness->find([](const ui::View& v) { return dynamic_cast<const ui::TableView*>(&v) != nullptr; }));
        return list ? list->numberOfRows(0) : 0;
    }
    // Sends the value change itself after setting the index, standing in for a user's tap, and
    // lays out so that the new rows can be found. The segmented control must already be on screen.
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // Wants both texts of the empty page and no table beside it, so an empty list left under the
    // page fails too.
    bool showsEmptyState() const {
        auto* empty = harness->find<EmptyStateView>();
        return empty && ScreenHarness::isVisible(*empty) && harness->findByText("暂无礼包") &&
               harness->findByText("快去领取礼包吧") && !harness->find<ui::TableView>();
    }
};

TEST_F(MyGiftsTest, SegmentsFilterByStateWithTheirBadgesAndCodes) {
    json withExpiry = giftCode(1, "新手礼包", "QV8K2M77XP", 0);
    withExpiry["expire_at"] = "2026-03-05 12:00:00";
    json usedWithExpiry = giftCode(2, "周末礼包", "USED0001", 1);
    usedWithExpiry["expire_at"] = "2026-03-05 12:00:00";
    // Six codes with statuses 0, 1, 2, 3, -1 and 0. The segments take two, one and one of them; 3
    // and -1 belong to no segment and must show nowhere.
    open(MockReply::envelope(json::array({withExpiry, usedWithExpiry, giftCode(3, "春节礼包", "OLD0001", 2),
                                          giftCode(4, "未知礼包", "ODD0003", 3), giftCode(5, "负数礼包", "ODD0004", -1),
                                          giftCode(6, "节日礼包", "QV2026NOEXP", 0)})));
    struct Case {
        int segment;
        std::vector<const char*> names;
        const char* badge;
        bool codeShown;
    };
    const Case cases[] = {
        {0, {"新手礼包", "节日礼包"}, "可用", true},
        {1, {"周末礼包"}, "已用", false},
        {2, {"春节礼包"}, "过期", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        switchTo(c.segment);
        ASSERT_EQ(rows(), static_cast<int>(c.names.size()));
        for (const char* name : c.names) EXPECT_TRUE(harness->findByText(name)) << name;
        EXPECT_EQ(harness->findAllByText(c.badge).size(), c.names.size());
        EXPECT_EQ(harness->findAllByText("复制").size(), c.codeShown ? c.names.size() : 0u);
        EXPECT_EQ(harness->findAllContainingText("码: ").size(), c.codeShown ? c.names.size() : 0u);
        // Of the two usable codes only the first has a date, and the used code has a date that
        // must stay hidden, so the counts are 1, 0 and 0.
        EXPECT_EQ(harness->findAllContainingText("有效期至").size(), c.segment == 0 ? 1u : 0u)
            << "only a usable code with a date shows it";
        EXPECT_FALSE(harness->findByText("未知礼包"));
        EXPECT_FALSE(harness->findByText("负数礼包"));
        if (c.segment == 0) {
            EXPECT_TRUE(harness->snapshot("mygifts/codes.png"));
        }
    }
    // Returns from segments whose cards hide code and date, to see that both come back.
    switchTo(0);
    EXPECT_TRUE(harness->findByText("有效期至03-05"));
    EXPECT_TRUE(harness->findByText("码: QV8K2M77XP")) << "a card reused from a used code shows its code again";
    EXPECT_EQ(backend().requests("GET", myGiftsPath).size(), 1u) << "segments send nothing";
}

TEST_F(MyGiftsTest, CopyPutsTheCodeAloneOnThePasteboard) {
    open(MockReply::envelope(json::array({giftCode(1, "新手礼包", "QV8K2M77XP", 0)})));
    // Filled beforehand, so that the match below can only come from the tap. The card reads the
    // code with a prefix, which must not be copied.
    ui::Pasteboard::general().setString("something else");
    ASSERT_TRUE(harness->tap("复制"));
    EXPECT_EQ(ui::Pasteboard::general().string(), "QV8K2M77XP");
    EXPECT_TRUE(toastShows("礼包码已复制"));
    ui::Pasteboard::general().clear();
}

TEST_F(MyGiftsTest, NoCodesShowTheEmptyStateEverywhereAndAFailedLoadTheError) {
    open(MockReply::envelope(json::array()));
    for (int segment : {0, 1, 2}) {
        switchTo(segment);
        EXPECT_TRUE(showsEmptyState()) << segment;
    }

    // No codes could be had: every segment says so, with a retry, and none calls itself empty.
    navigation.reset();
    // Drops the first load's request, so that open() waits for the new screen's own.
    backend().clearRequests();
    open(MockReply::envelope(nullptr, 500, "维护中"));
    settle();
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    for (int segment : {0, 1, 2}) {
        SCOPED_TRACE(segment);
        switchTo(segment);
        EXPECT_FALSE(showsEmptyState());
        auto* error = harness->find<ErrorView>();
        EXPECT_TRUE(error && ScreenHarness::isVisible(*error));
    }
    EXPECT_FALSE(harness->findContainingText("加载中")) << "the overlay ends";
    // The code is expired because the loop above ended on segment 2: it counts as a row only if
    // the retry keeps that segment selected.
    backend().on("GET", myGiftsPath, MockReply::envelope(json::array({giftCode(1, "新手礼包", "QV8K2M77XP", 2)})));
    ASSERT_TRUE(harness->tap("重试"));
    // The failed load and the retry make two.
    waitForRequests("GET", myGiftsPath, 2);
    settle();
    EXPECT_EQ(rows(), 1) << "the retry brings the codes of the segment shown";
}

// A pull that fails keeps the codes shown and says why, with no failure page over them.
TEST_F(MyGiftsTest, AFailedPullKeepsTheCodes) {
    open(MockReply::envelope(json::array({giftCode(1, "新手礼包", "QV8K2M77XP", 0)})));
    settle();
    // Also makes sure there is a table, which the pull below dereferences.
    ASSERT_EQ(rows(), 1);
    backend().on("GET", myGiftsPath, MockReply::envelope(nullptr, 500, "维护中"));
    harness->pullToRefresh(*table());
    waitForRequests("GET", myGiftsPath, 2);
    settle();
    EXPECT_TRUE(toastShows("维护中"));
    EXPECT_EQ(rows(), 1) << "what loaded before stays";
    harness->layout();
    EXPECT_TRUE(harness->findByText("新手礼包"));
    auto* error = harness->find<ErrorView>();
    EXPECT_FALSE(error && ScreenHarness::isVisible(*error));
    // The one code kept is usable, so the used segment has nothing to list although the last
    // request failed.
    switchTo(1);
    EXPECT_TRUE(showsEmptyState()) << "a segment of the codes loaded is empty, not failed";
}

// Shown again, the codes are read again quietly: those shown stay meanwhile, the answer replaces
// them, and the reply of an earlier return, held until after, changes nothing.
TEST_F(MyGiftsTest, ShownAgainTheCodesAreReadAgainQuietly) {
    open(MockReply::envelope(json::array({giftCode(1, "新手礼包", "QV8K2M77XP", 0)})));
    settle();
    // Covers the screen with a blank one and uncovers it, which makes it appear again without
    // being built anew.
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    // Holds the first return's reply back until the second return has been answered, so the two
    // replies arrive in the reverse of their order.
    auto earlier = std::make_shared<testsupport::MockGate>();
    backend().on("GET", myGiftsPath,
                 MockReply::envelope(json::array({giftCode(1, "新手礼包", "QV8K2M77XP", 0)})).heldUntil(earlier));
    coverAndUncover();
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the codes are read again";
    EXPECT_FALSE(harness->findContainingText("加载中")) << "quietly";
    EXPECT_EQ(rows(), 1);

    // The held reply has one code and this one two, so the row count tells which of them is shown.
    backend().on("GET", myGiftsPath,
                 MockReply::envelope(json::array(
                     {giftCode(1, "新手礼包", "QV8K2M77XP", 0), giftCode(2, "周年礼包", "ZN2026ABCD", 0)})));
    coverAndUncover();
    waitFor([&] { return rows() == 2; }, "the codes of now");
    // Let go only once two rows are up: were the late reply applied, the count would fall back to
    // 1.
    earlier->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_EQ(rows(), 2) << "the earlier return's late reply changes nothing";
}

} // namespace
