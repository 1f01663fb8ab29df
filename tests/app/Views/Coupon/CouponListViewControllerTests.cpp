/*
 * Shows the coupon list against a mock back end and checks how rows are drawn, which coupons count
 * as ended, and how claiming works together with reloads. Segment 0 lists the user's own coupons
 * and segment 1 the claimable ones; both come from the same path and differ only in the status
 * parameter, so later handlers look at the query and requestsWith() counts the two apart. The
 * fixture fixes the wall clock before the screen is shown, because an end date is judged against
 * it. The claim tests use gates to choose whether the claim or a reload is answered first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Models/CouponModels.h"
#include "Models/CouponMoney.h"
#include "Views/Coupon/CouponCell.h"
#include "Views/Coupon/CouponListViewController.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/MallSamples.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
namespace mall = testsupport::mall;

// A request with status "available" reads the claimable list, one without a status the user's own.
// waitForRequests counts both together on this path.
constexpr const char* couponsPath = "/trade/coupons";

// Today is 1 June 2024, within the validity the cases give their coupons, unless a case moves it.
class CouponListTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        posttest::PostScreenTest::SetUp();
        setNow("2024-06-01 12:00:00");
    }
    // The clock is set through a static function and would outlive the test, so the override is
    // removed here; the fixed date would otherwise carry over to tests run later in the same
    // process.
    void TearDown() override {
        posttest::PostScreenTest::TearDown();
        core::Date::setWallClock(nullptr);
    }
    // The text must match the pattern in full, time included, since the parse result is
    // dereferenced without a check.
    static core::Date at(const char* text) { return *core::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(text); }
    // The clock stands still at the given moment until the next call. That makes a boundary such
    // as "ends now" exact instead of depending on how long the test runs.
    static void setNow(const char* text) {
        const double now = at(text).timeIntervalSince1970;
        core::Date::setWallClock([now] { return now; });
    }
    void open(MockReply own) {
        backend().on("GET", couponsPath, std::move(own));
        show(std::make_shared<CouponListViewController>());
        waitForRequests("GET", couponsPath, 1);
    }
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    // The index is set from code, so the value change is sent by hand for the screen to react.
    // Nothing is awaited here: callers wait for the rows themselves, and one test relies on
    // switching back and forth while a reply is held.
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // The user's own coupon 1 read, then the claimable list shown: coupons 5 and 6 on offer.
    void openOnTheClaimableCoupons() {
        // The screen opens on the own list, and the handler that tells the lists apart is put in
        // before the switch. Tests that start here therefore have one "available" request behind
        // them.
        open(mall::ok(json{mall::coupon(1, 10)}));
        backend().on("GET", couponsPath, [](const testsupport::RecordedRequest& request) {
            if (request.queryValue("status") == "available")
                return mall::ok(json{mall::coupon(5, 30), mall::coupon(6, 40)});
            return mall::ok(json{mall::coupon(1, 10)});
        });
        switchTo(1);
        waitFor([&] { return table() && table()->numberOfRows(0) == 2; }, "the claimable coupons");
    }
    // The texts of one row in the order the views are found: the value first, the minimum third,
    // the validity fourth, and a badge, if there is one, last. The row is scrolled into view first
    // so that its cell exists.
    std::vector<std::string> rowTexts(int row) const {
        table()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = table()->cellForRowAt({0, row});
        std::vector<std::string> texts;
        for (ui::View* view : harness->findAll([&](const ui::View& v) {
                 // Walks up from the view until it meets the cell. Texts directly inside a button
                 // are left out, so the claim button's title can't take the badge's place at the
                 // end.
                 for (const ui::View* up = &v; up; up = up->superview())
                     if (up == cell.get()) return !dynamic_cast<const ui::Button*>(v.superview());
                 return false;
             }))
            if (auto text = ScreenHarness::text(*view)) texts.push_back(*text);
        return texts;
    }
    // Without a value it counts the requests that carry no status at all, that is the reads of the
    // own coupons, because an absent parameter compares equal to an empty optional.
    std::size_t requestsWith(std::optional<std::string> status) {
        std::size_t count = 0;
        for (const auto& request : backend().requests("GET", couponsPath))
            count += request.queryValue("status") == status;
        return count;
    }
};

TEST_F(CouponListTest, RowsShowValueMinimumAndValidity) {
    struct Case {
        const char* name;
        json coupon;
        const char* value;
        const ui::Color& colour;
        const char* minimum;
        const char* validity;
    };
    // The coupon is valid through 2024 and the fixture's clock says June, so no row is greyed out
    // and the colours below depend on the type alone.
    auto coupon = [](const char* type, double value, double minimum) {
        json c = mall::coupon(1, value, false, type);
        c["min_amount"] = minimum;
        c["start_time"] = "2024-01-01 00:00:00";
        c["end_time"] = "2024-12-31 00:00:00";
        return c;
    };
    json noEnd = coupon("amount", 10, 100);
    noEnd.erase("end_time");
    // A percent value is shown divided by ten: 90 gives 9折 and 85 gives 8.5折. "AMOUNT" is not
    // "amount" and is drawn like a percentage. 1e20 and 1e19 are both beyond the 64-bit integer
    // range, so the formatting can't go through an integer, and they must be written out without
    // an exponent.
    const Case cases[] = {
        {"amount", coupon("amount", 10, 100), "-¥10.00", AppColors::cyberCyan(), "满¥100.00可用",
         "2024-01-01 至 2024-12-31"},
        {"amount 9.9", coupon("amount", 9.9, 0), "-¥9.90", AppColors::cyberCyan(), "满¥0.00可用",
         "2024-01-01 至 2024-12-31"},
        {"percent 90", coupon("percent", 90, 50), "9折", AppColors::neonPurple(), "满¥50.00可用",
         "2024-01-01 至 2024-12-31"},
        {"capitals are another type", coupon("AMOUNT", 85, 50), "8.5折", AppColors::neonPurple(), "满¥50.00可用",
         "2024-01-01 至 2024-12-31"},
        {"no end date", noEnd, "-¥10.00", AppColors::cyberCyan(), "满¥100.00可用", ""},
        {"huge value", coupon("amount", 1e20, 1e19), "-¥100000000000000000000.00", AppColors::cyberCyan(),
         "满¥10000000000000000000.00可用", "2024-01-01 至 2024-12-31"},
    };
    json list = json::array();
    for (const Case& c : cases) list.push_back(c.coupon);
    open(mall::ok(list));
    ASSERT_EQ(table()->numberOfRows(0), static_cast<int>(std::size(cases)));
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        const auto texts = rowTexts(row);
        // The row without an end date still has four texts: its validity label is there but empty,
        // which is what keeps the indexes below valid for it.
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[0], c.value);
        EXPECT_EQ(texts[2], c.minimum);
        EXPECT_EQ(texts[3], c.validity);
        // "-¥10.00" stands in two rows, the first and the one without an end date. Both expect the
        // same colour, so it doesn't matter which of the two labels is found.
        auto* value = dynamic_cast<ui::Label*>(harness->findByText(c.value));
        EXPECT_EQ(value->textColor(), c.colour);
    }
    EXPECT_TRUE(harness->snapshot("coupon/own.png"));

    // The cell is configured directly because JSON has no way to carry NaN or infinity. Both have
    // to come out as "--" within the usual text.
    auto cell = std::make_shared<CouponList::CouponCell>(ui::TableViewCellStyle::Default, "CouponCell");
    CouponItem broken;
    broken.discountType = "amount";
    broken.discountValue = std::numeric_limits<double>::quiet_NaN();
    broken.minAmount = std::numeric_limits<double>::infinity();
    cell->configure(broken, false);
    harness->show(cell);
    EXPECT_TRUE(harness->findByText("-¥--"));
    EXPECT_TRUE(harness->findByText("满¥--可用"));
}

TEST_F(CouponListTest, AUsedCouponIsDimmedAndAReusedRowIsNot) {
    open(mall::ok(json{mall::coupon(1, 10, true), mall::coupon(2, 20)}));
    EXPECT_EQ(rowTexts(0).back(), "已使用");
    ASSERT_TRUE(harness->findByText("已使用"));
    auto* usedValue = dynamic_cast<ui::Label*>(harness->findByText("-¥10.00"));
    ASSERT_TRUE(usedValue);
    EXPECT_EQ(usedValue->textColor(), AppColors::textTertiary()) << "a used coupon's value is greyed out";
    harness->expectLegibleLayout("a used coupon");

    // After the reload the unused coupon 2 stands in row 0, where the used one was. A cell taken
    // over from the old list has to lose both its badge and its grey.
    backend().on("GET", couponsPath, mall::ok(json{mall::coupon(2, 20)}));
    harness->pullToRefresh(*table());
    waitForRequests("GET", couponsPath, 2);
    EXPECT_FALSE(harness->findByText("已使用"));
    auto* value = dynamic_cast<ui::Label*>(harness->findByText("-¥20.00"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->textColor(), AppColors::cyberCyan());
}

// A coupon whose end time has passed is marked ended, by the rule the order confirmation offers
// coupons by (CouponMoney::hasEnded): greyed out with "已过期", and never claimable; a used one
// says it was used; one not begun yet, or without an end, is as any other.
TEST_F(CouponListTest, ACouponPastItsEndIsMarkedEnded) {
    // The value is ten times the id, from -¥10.00 for coupon 1 to -¥60.00 for coupon 6, so no two
    // rows share a value text.
    const auto dated = [](int64_t id, bool used, const char* start, const char* end) {
        json c = mall::coupon(id, 10 * id, used);
        c["start_time"] = start;
        if (end) c["end_time"] = end;
        return c;
    };
    struct Case {
        const char* name;
        json coupon;
        bool ended;
        const char* badge;
    };
    setNow("2025-01-02 10:00:00");
    // The end itself still counts as valid: with the clock at 10:00:00 an end at 09:59:59 has
    // passed, one at 10:00:00 has not. A used coupon keeps its own badge even when its end has
    // passed too.
    const Case cases[] = {
        {"ended last year", dated(1, false, "2024-01-01 00:00:00", "2024-12-31 23:59:59"), true, "已过期"},
        {"ended a second ago", dated(2, false, "2024-01-01 00:00:00", "2025-01-02 09:59:59"), true, "已过期"},
        {"ends now", dated(3, false, "2024-01-01 00:00:00", "2025-01-02 10:00:00"), false, nullptr},
        {"used and ended", dated(4, true, "2024-01-01 00:00:00", "2024-12-31 23:59:59"), true, "已使用"},
        {"not begun yet", dated(5, false, "2025-02-01 00:00:00", "2025-12-31 23:59:59"), false, nullptr},
        {"no end", dated(6, false, "2024-01-01 00:00:00", nullptr), false, nullptr},
    };
    json list = json::array();
    for (const Case& c : cases) list.push_back(c.coupon);
    // The same coupons on offer, to claim.
    backend().on("GET", couponsPath, [list](const testsupport::RecordedRequest&) { return mall::ok(list); });
    show(std::make_shared<CouponListViewController>());
    waitForRequests("GET", couponsPath, 1);
    for (const int segment : {0, 1}) {
        SCOPED_TRACE(segment == 0 ? "own" : "to claim");
        if (segment == 1) {
            switchTo(1);
            waitFor([&] { return table() && table()->numberOfRows(0) == static_cast<int>(std::size(cases)); },
                    "the claimable coupons");
        }
        for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
            const Case& c = cases[row];
            SCOPED_TRACE(c.name);
            // Only the end time is filled in, so the rule is asked about the end alone. Coupon 4
            // therefore counts as ended here, although its badge says it was used.
            CouponItem item;
            item.endTime = c.coupon.contains("end_time")
                               ? std::optional(at(c.coupon["end_time"].get<std::string>().c_str()))
                               : std::nullopt;
            EXPECT_EQ(CouponMoney::hasEnded(item, core::Date::now()), c.ended) << "the order confirmation's rule";
            const std::vector<std::string> texts = rowTexts(row);
            ASSERT_FALSE(texts.empty());
            // Compared as two booleans so that it checks both ways: a coupon with a badge must
            // show one, and a coupon without must not.
            EXPECT_EQ(texts.back() == "已过期" || texts.back() == "已使用", c.badge != nullptr) << texts.back();
            if (c.badge) {
                EXPECT_EQ(texts.back(), c.badge);
            }
            auto cell = table()->cellForRowAt({0, row});
            // The label is looked for inside this row's cell only, with the row's first text,
            // which is the value.
            auto* value = harness->find<ui::Label>([&](const ui::Label& label) {
                return label.isDescendant(cell.get()) && label.text() == texts.front();
            });
            ASSERT_TRUE(value);
            EXPECT_EQ(value->textColor() == AppColors::textTertiary(), c.badge != nullptr) << "greyed out";
            if (segment == 1) {
                auto* claim = harness->find<ui::Button>(
                    [&](const ui::Button& button) { return button.isDescendant(cell.get()); });
                ASSERT_TRUE(claim);
                // Claiming is barred just where a badge shows. The coupon not begun yet and the
                // one without an end can both be claimed.
                EXPECT_EQ(ScreenHarness::isEnabled(*claim), c.badge == nullptr);
            }
        }
        harness->expectLegibleLayout(segment == 0 ? "own coupons, ended among them" : "coupons to claim");
    }
    switchTo(0);
    // Reading the rows scrolled the table, so it goes back to the top to give the snapshot a fixed
    // position.
    harness->scrollTo(*table(), table()->minimumContentOffset());
    EXPECT_TRUE(harness->snapshot("coupon/ended.png"));
}

TEST_F(CouponListTest, TheClaimSegmentLoadsOnceAndAClaimMovesTheCouponToTheOwnOnes) {
    open(mall::ok(json{mall::coupon(1, 10)}));
    EXPECT_FALSE(harness->findByText("领取")) << "no claim button among the own coupons";
    // The back end's lists before and after coupon 5 is claimed.
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    // Holds the first answer of the claimable list while the segments are switched. Gate and flag
    // are shared pointers because the handler keeps copies of its own, and changing them here has
    // to reach it.
    auto claimable = std::make_shared<testsupport::MockGate>();
    backend().on("GET", couponsPath, [claimable, claimed](const testsupport::RecordedRequest& request) {
        if (request.queryValue("status") == "available")
            return MockReply(*claimed ? mall::ok(json{mall::coupon(6, 40, true)})
                                      : mall::ok(json{mall::coupon(5, 30), mall::coupon(6, 40, true)}))
                .heldUntil(claimable);
        return *claimed ? mall::ok(json{mall::coupon(1, 10), mall::coupon(5, 30)})
                        : mall::ok(json{mall::coupon(1, 10)});
    });
    switchTo(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    switchTo(0);
    switchTo(1);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(requestsWith("available"), 1u) << "switching while the list is on its way asks once";
    claimable->open();
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the claimable coupons");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(requestsWith("available"), 1u);
    // Coupon 6 is used and still has its button, so two rows give two titles.
    EXPECT_EQ(harness->findAllByText("领取").size(), 2u) << "used ones too";
    EXPECT_TRUE(harness->snapshot("coupon/claim.png"));
    // Once the list has arrived, leaving the segment and coming back doesn't ask again either; the
    // count stays at 1.
    switchTo(0);
    switchTo(1);
    settle();
    EXPECT_EQ(requestsWith("available"), 1u);

    auto claims = std::make_shared<std::atomic<int>>(0);
    // The first claim is refused and the second succeeds. The flag is set before the second answer
    // goes out, so the reads that follow the claim already get the lists without coupon 5 on
    // offer.
    backend().on("POST", "/trade/coupons/receive", [claims, claimed](const testsupport::RecordedRequest&) {
        if (++*claims == 1) return mall::failure("已领完");
        *claimed = true;
        return mall::done();
    });
    harness->tap(harness->findAllByText("领取").front());
    waitForRequests("POST", "/trade/coupons/receive", 1);
    EXPECT_TRUE(toastShows("已领完"));
    // A refused claim changes nothing, so the own coupons are not read again; the count is still
    // the one from opening.
    EXPECT_EQ(requestsWith(std::nullopt), 1u);
    harness->tap(harness->findAllByText("领取").front());
    waitForRequests("POST", "/trade/coupons/receive", 2);
    // One own and one claimable read came before the claim, and the successful claim repeats both:
    // 2 + 2 = 4.
    waitForRequests("GET", couponsPath, 4);
    EXPECT_TRUE(toastShows("优惠券领取成功"));
    EXPECT_EQ(backend().requests("POST", "/trade/coupons/receive").back().json(), (json{{"coupon_id", 5}}));
    EXPECT_EQ(requestsWith(std::nullopt), 2u) << "the own coupons load again";
    EXPECT_EQ(requestsWith("available"), 2u) << "and so do the claimable ones";
    settle();
    EXPECT_EQ(table()->numberOfRows(0), 1) << "the claimed coupon is no longer offered";
    EXPECT_EQ(harness->findAllByText("领取").size(), 1u);
    switchTo(0);
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the claimed coupon among the own ones");
    switchTo(1);

    // A pull reloads the list shown: here the claimable one.
    harness->pullToRefresh(*table());
    // The fifth read is the pull's. It raises the claimable reads to 3 and leaves the own ones at
    // 2, as only the list on the screen is reloaded.
    waitForRequests("GET", couponsPath, 5);
    EXPECT_EQ(requestsWith("available"), 3u);
    EXPECT_EQ(requestsWith(std::nullopt), 2u);
    waitFor([&] { return !table()->refreshControl()->isRefreshing(); }, "the pull's end");
}

// A claim answered while a read of the claimable list begun before it is out (a pull) drops that
// read, which still offered the coupon: the claimed coupon is not offered again when it comes, and
// the list is read again after the claim.
TEST_F(CouponListTest, AClaimedCouponIsNotOfferedAgainByAReadMadeBeforeTheClaimsAnswer) {
    openOnTheClaimableCoupons();

    auto pulled = std::make_shared<testsupport::MockGate>();
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    // The flag is looked at when a request comes in. The pull asks before the claim and gets the
    // old list with coupon 5, held by the gate; the read after the claim gets coupon 6 alone, at
    // once.
    backend().on("GET", couponsPath, [pulled, claimed](const testsupport::RecordedRequest& request) {
        if (request.queryValue("status") != "available")
            return mall::ok(json{mall::coupon(1, 10), mall::coupon(5, 30)});
        if (*claimed) return mall::ok(json{mall::coupon(6, 40)});
        return MockReply(mall::ok(json{mall::coupon(5, 30), mall::coupon(6, 40)})).heldUntil(pulled);
    });
    harness->pullToRefresh(*table());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("POST", "/trade/coupons/receive", [claimed](const testsupport::RecordedRequest&) {
        *claimed = true;
        return mall::done();
    });
    harness->tap(harness->findAllByText("领取").front());
    waitForRequests("POST", "/trade/coupons/receive", 1);
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the claim's answer");
    // One read from opening the segment, one from the pull and one after the claim make 3.
    EXPECT_EQ(requestsWith("available"), 3u) << "read again after the claim, the pull's read dropped";
    // The old list with coupons 5 and 6 arrives only now, after the newer one is shown. Taking it
    // would bring the row count back to 2.
    pulled->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_EQ(table()->numberOfRows(0), 1) << "the pull made before the claim's answer is dropped";
    EXPECT_EQ(harness->findAllByText("领取").size(), 1u);
    // The pull's own read was dropped, yet its spinner must have ended all the same.
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
}

// A pull made while a claim is out asks for the claimable list after the claim began: when the claim
// answers first, the pull still counts, and what it brings shows (a coupon put on offer meanwhile),
// with no second read in its place.
TEST_F(CouponListTest, APullMadeWhileAClaimIsOutIsAnswered) {
    openOnTheClaimableCoupons();

    auto claiming = std::make_shared<testsupport::MockGate>();
    // The claim is held so that the pull below starts after it and is still out when the claim is
    // answered.
    backend().on("POST", "/trade/coupons/receive", MockReply(mall::done()).heldUntil(claiming));
    harness->tap(harness->findAllByText("领取").front());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    auto pulled = std::make_shared<testsupport::MockGate>();
    backend().on("GET", couponsPath, [pulled](const testsupport::RecordedRequest& request) {
        if (request.queryValue("status") == "available")
            return MockReply(mall::ok(json{mall::coupon(6, 40), mall::coupon(7, 50)})).heldUntil(pulled);
        return mall::ok(json{mall::coupon(1, 10), mall::coupon(5, 30)});
    });
    harness->pullToRefresh(*table());
    // Two replies are held now, the claim's and the pull's. Only when both are out does opening
    // the first gate test the intended order.
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    claiming->open();
    waitFor([&] { return toastShows("优惠券领取成功"); }, "the claim's answer");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(table()->refreshControl()->isRefreshing()) << "the pull is still out";
    pulled->open();
    // Coupon 7 is only in the pull's reply, so its name on the screen proves that this very answer
    // was taken. The row count could not: the list had two rows before as well.
    waitFor([&] { return harness->findByText("优惠券7"); }, "the pull's answer");
    EXPECT_EQ(table()->numberOfRows(0), 2);
    EXPECT_FALSE(harness->findByText("优惠券5")) << "claimed, no longer offered";
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
    // One read from opening the segment and one from the pull. A further read after the claim, as
    // in the test before, would make it 3.
    EXPECT_EQ(requestsWith("available"), 2u) << "the pull's own answer, with no read in its place";
}

} // namespace
