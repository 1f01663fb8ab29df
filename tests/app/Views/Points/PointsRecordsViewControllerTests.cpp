/*
 * Drives the points history screen against a mocked back end and checks its requests, its rows,
 * the highlighted filter and what happens when a reply is late, failed or repeated. A test
 * registers a reply, shows the screen through the fixture, then registers the next reply before
 * the tap or return that asks for it. The fixture's helpers read the outcome back from the view
 * tree and from the back end's request log. That log grows through a test, so expected request
 * counts are totals. Gates hold replies back, which lets a test look at the screen in between and
 * decide which answer arrives last.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Points/PointsRecordsViewController.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* ledgerPath = "/points/records";

// The type follows the sign of the amount: 30 gives "earn", -20 gives "spend", and 0 also gives
// "spend" because the test is strictly greater than zero. The balance stays at 1000 whatever the
// amount, so entries don't form a running total.
json ledgerEntry(int64_t id, const char* reason, int64_t amount, const char* createdAt = "2026-03-05 14:07:00") {
    return {{"id", id},
            {"change_type", amount > 0 ? "earn" : "spend"},
            {"change_amount", amount},
            {"balance_after", 1000},
            {"reason", reason},
            {"created_at", createdAt}};
}

class PointsHistoryTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        // The zone is shared static state. Pinning it to UTC keeps the expected row time, "03-05
        // 14:07", independent of the machine's own zone.
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
    }
    void TearDown() override {
        // Clears the pinned zone so that it doesn't carry over into tests that run later in the
        // same process.
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    // The reply has to be registered before the screen is shown, because showing it sends the
    // first request. Waiting for that request means a test can register a different reply
    // afterwards without changing the first answer.
    void open(MockReply reply) {
        backend().on("GET", ledgerPath, std::move(reply));
        show(std::make_shared<PointsRecordsViewController>());
        waitForRequests("GET", ledgerPath, 1);
    }
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    // Returns -1 when there is no table, which keeps "the list is gone" apart from "the list is
    // there with 0 rows". The tests below rely on that difference.
    int rows() const { return table() ? table()->numberOfRows(0) : -1; }
    // Lists the types in the order of the request log. A request without a type becomes "none", so
    // it shows up in a comparison instead of being skipped.
    std::vector<std::string> typesSent() const {
        std::vector<std::string> types;
        for (const auto& request : harness->backend().requests("GET", ledgerPath))
            types.push_back(request.queryValue("type").value_or("none"));
        return types;
    }
    // Gives null when the title isn't found or belongs to something other than a button. The
    // highlight helper dereferences the result, so it needs the three filters on screen.
    ui::Button* filter(const char* title) const { return dynamic_cast<ui::Button*>(harness->findByText(title)); }
    // The filter drawn as chosen: semibold in cyan, the others regular in the secondary colour.
    std::string highlighted() const {
        std::string chosen;
        for (const char* title : {"全部", "赚取", "消费"}) {
            ui::Button* button = filter(title);
            const bool on = button->titleLabel().font().weight() == ui::FontWeight::Semibold &&
                            button->tintColor() == AppColors::cyberCyan();
            // A button must match both font weight and tint to count as on or off. One that mixes
            // the two styles is added with a question mark: with "赚取" chosen and "消费" semibold but
            // grey, the result is "赚取?消费". Two chosen filters would give both titles joined, so
            // comparing with a single title also proves that no other filter is lit.
            const bool off = button->titleLabel().font().weight() == ui::FontWeight::Regular &&
                             button->tintColor() == AppColors::textSecondary();
            if (on) chosen += title;
            else if (!off) chosen += std::string("?") + title;
        }
        return chosen;
    }
    // The result follows the order of this fixed list, not the order of the rows, and a reason
    // shown twice is listed once. Tests that care about the number of rows check that separately.
    std::vector<std::string> reasonsShown() const {
        std::vector<std::string> reasons;
        for (const char* reason : {"每日签到", "兑换改名卡", "活动奖励"})
            if (harness->findByText(reason)) reasons.push_back(reason);
        return reasons;
    }
};

// Covers the default request and the look of a row for a positive, a negative and a zero amount.
TEST_F(PointsHistoryTest, AllIsAskedFirstAndEachRowShowsItsDirection) {
    open(MockReply::envelope(json::array(
        {ledgerEntry(1, "每日签到", 30), ledgerEntry(2, "兑换改名卡", -20), ledgerEntry(3, "活动奖励", 0)})));
    EXPECT_EQ(harness->navigationController()->topViewController()->title(), "积分记录");
    const auto request = backend().requests("GET", ledgerPath).front();
    EXPECT_EQ(request.queryValue("type"), "all");
    EXPECT_EQ(request.queryValue("page"), "1");
    EXPECT_EQ(request.queryValue("page_size"), "20");
    EXPECT_EQ(highlighted(), "全部");
    ASSERT_EQ(rows(), 3);

    struct Case {
        const char* reason;
        const char* points;
        ui::Color colour;
        const char* direction;
        const char* symbol;
    };
    // Zero is drawn like a decrease, with the purple colour and the upward arrow, but its text has
    // no sign.
    const Case cases[] = {
        {"每日签到", "+30", AppColors::cyberCyan(), "积分增加", "arrow.down.circle.fill"},
        {"兑换改名卡", "-20", AppColors::neonPurple(), "积分减少", "arrow.up.circle.fill"},
        {"活动奖励", "0", AppColors::neonPurple(), "积分减少", "arrow.up.circle.fill"},
    };
    for (int row = 0; row < 3; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.reason);
        ui::TableViewCell* cell = table()->cellForRowAt({0, row}).get();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height(), 76);
        std::vector<std::string> texts;
        ui::Label* points = nullptr;
        ui::ImageView* icon = nullptr;
        // The search runs over the whole screen, so the predicate narrows it to views inside this
        // cell. Empty labels are skipped, and the remaining texts are compared in the order found,
        // which pins reason, direction, points and time.
        for (ui::View* view : harness->findAll([cell](const ui::View& v) { return v.isDescendant(cell); })) {
            if (auto* label = dynamic_cast<ui::Label*>(view); label && !label->text().empty()) {
                texts.push_back(label->text());
                if (label->text() == c.points) points = label;
            }
            // Image views without a symbol name are passed over, so a plain picture in the cell
            // can't be mistaken for the direction icon.
            if (auto* image = dynamic_cast<ui::ImageView*>(view); image && !ScreenHarness::symbolName(*image).empty())
                icon = image;
        }
        EXPECT_EQ(texts, (std::vector<std::string>{c.reason, c.direction, c.points, "03-05 14:07"}));
        ASSERT_TRUE(points);
        EXPECT_EQ(points->textColor(), c.colour);
        ASSERT_TRUE(icon);
        EXPECT_EQ(ScreenHarness::symbolName(*icon), c.symbol);
        EXPECT_EQ(icon->tintColor(), c.colour);
    }
    EXPECT_TRUE(harness->snapshot("points/history.png"));
}

TEST_F(PointsHistoryTest, FiltersSendTheirTypeAndOnlyTheLastTappedFillsTheList) {
    open(MockReply::envelope(json::array({ledgerEntry(1, "每日签到", 30), ledgerEntry(2, "兑换改名卡", -20)})));
    // Each filter's reply waits until the list has been looked at right after the tap.
    const std::vector<std::shared_ptr<testsupport::MockGate>> gates{std::make_shared<testsupport::MockGate>(),
                                                                    std::make_shared<testsupport::MockGate>(),
                                                                    std::make_shared<testsupport::MockGate>()};
    // The reply handler reads this index while the test body writes it, so it is atomic in case
    // the two run on different threads.
    std::atomic<std::size_t> current = 0;
    backend().on("GET", ledgerPath, [&](const testsupport::RecordedRequest& request) {
        if (request.queryValue("type") == "earn")
            return MockReply::envelope(json::array({ledgerEntry(1, "每日签到", 30)})).heldUntil(gates[current]);
        return MockReply::envelope(json::array({ledgerEntry(2, "兑换改名卡", -20)})).heldUntil(gates[current]);
    });
    struct Step {
        const char* tap;
        const char* highlighted;
        std::vector<std::string> reasons;
    };
    const Step steps[] = {
        {"赚取", "赚取", {"每日签到"}},
        {"赚取", "赚取", {"每日签到"}}, // the chosen filter again loads again
        {"消费", "消费", {"兑换改名卡"}},
    };
    std::vector<std::string> expectedTypes{"all"};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tap);
        // Picks the gate before the tap, so the request that follows is held by a gate that is
        // still closed. The list of expected types starts with one entry, which gives index 0 for
        // the first step, then 1 and 2.
        current = expectedTypes.size() - 1;
        ASSERT_TRUE(harness->tap(filter(step.tap)));
        // The gate is still closed here, so both checks describe the screen before the answer: the
        // highlight has already moved, and the table is present with 0 rows.
        EXPECT_EQ(highlighted(), step.highlighted);
        EXPECT_EQ(rows(), 0) << "the rows of the filter left behind go at once";
        gates[current]->open();
        expectedTypes.push_back(step.tap == std::string("赚取") ? "earn" : "spend");
        waitForRequests("GET", ledgerPath, expectedTypes.size());
        EXPECT_EQ(typesSent(), expectedTypes);
        EXPECT_EQ(reasonsShown(), step.reasons);
    }

    // "全部" answers last: tapped before "赚取", the list stays with "赚取".
    auto slow = std::make_shared<testsupport::MockGate>();
    backend().on("GET", ledgerPath, [slow](const testsupport::RecordedRequest& request) {
        // Only "all" is held, so the filter tapped second is answered first.
        if (request.queryValue("type") == "all")
            return MockReply::envelope(json::array({ledgerEntry(3, "活动奖励", 0)})).heldUntil(slow);
        return MockReply::envelope(json::array({ledgerEntry(1, "每日签到", 30)}));
    });
    ASSERT_TRUE(harness->tap(filter("全部")));
    ASSERT_TRUE(harness->tap(filter("赚取")));
    // Four requests were logged before this point, one from opening and three from the steps, so
    // the two taps bring the total to six.
    waitForRequests("GET", ledgerPath, expectedTypes.size() + 2);
    // The quick rows must be in place before the slow reply is released, otherwise the replies
    // wouldn't arrive out of order. Either reply has one row, so the reasons checked below tell
    // which one filled the list.
    waitFor([&] { return rows() == 1; }, "the quick filter's rows");
    slow->open();
    settle();
    EXPECT_EQ(highlighted(), "赚取");
    EXPECT_EQ(reasonsShown(), std::vector<std::string>{"每日签到"}) << "the stale reply is dropped";
    EXPECT_EQ(rows(), 1);
}

// After a failed filter change the table itself is gone, unlike the moment after a tap, when it
// stays with 0 rows.
TEST_F(PointsHistoryTest, AFailureIsToldAndNoRowIsLeftFromTheFilterBefore) {
    open(MockReply::envelope(json::array({ledgerEntry(1, "每日签到", 30)})));
    backend().on("GET", ledgerPath, MockReply::envelope(nullptr, 500, "服务器维护中"));
    ASSERT_TRUE(harness->tap(filter("消费")));
    waitForRequests("GET", ledgerPath, 2);
    waitFor([&] { return harness->findByText("加载失败，请重试") != nullptr; }, "the failure");
    EXPECT_FALSE(table()) << "no row is left: the list gives way to the failure's placeholder";
    EXPECT_TRUE(harness->toastTexts().empty()) << "the placeholder says it, once";
    EXPECT_EQ(highlighted(), "消费");
}

// Shown again, the chosen filter's entries are read again quietly: they stay until the answer
// replaces them, and the reply of an earlier return, held until after, changes nothing.
TEST_F(PointsHistoryTest, ShownAgainTheFiltersEntriesAreReadAgainQuietly) {
    open(MockReply::envelope(json::array({ledgerEntry(1, "每日签到", 10)})));
    settle();
    backend().on("GET", ledgerPath, MockReply::envelope(json::array({ledgerEntry(2, "兑换改名卡", -500)})));
    ASSERT_TRUE(harness->tap(filter("消费")));
    waitFor(
        [&] {
            // Lays the screen out on each poll so that the cells for newly arrived rows exist
            // before their texts are searched.
            harness->layout();
            return reasonsShown() == std::vector<std::string>{"兑换改名卡"};
        },
        "the spent entries");
    // Covers the screen with a plain controller and removes it again. Time is advanced after each
    // step so that the screen goes through disappearing and appearing, which sets off the new
    // read.
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    auto earlier = std::make_shared<testsupport::MockGate>();
    backend().on("GET", ledgerPath,
                 MockReply::envelope(json::array({ledgerEntry(2, "兑换改名卡", -500)})).heldUntil(earlier));
    coverAndUncover();
    // Confirms that the first return's request has already been given the held reply. Without this
    // wait it could pick up the two-row reply registered next.
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the entries are read again";
    EXPECT_EQ(reasonsShown(), std::vector<std::string>{"兑换改名卡"}) << "they stay meanwhile";

    // Two rows here against one in the held reply, so the row count shows which answer is on
    // screen.
    backend().on(
        "GET", ledgerPath,
        MockReply::envelope(json::array({ledgerEntry(3, "活动奖励", -50), ledgerEntry(2, "兑换改名卡", -500)})));
    coverAndUncover();
    waitFor([&] { return rows() == 2; }, "the entries of now");
    earlier->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_EQ(rows(), 2) << "the earlier return's late reply changes nothing";
    // One "all" from opening, one "spend" from the tap and one "spend" for each of the two
    // returns.
    EXPECT_EQ(typesSent(), (std::vector<std::string>{"all", "spend", "spend", "spend"})) << "the chosen filter";
    EXPECT_EQ(highlighted(), "消费");
}

} // namespace
