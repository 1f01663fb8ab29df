/*
 * Drives the order confirmation screen against a mocked back end, from its first reads to the
 * order it posts. Sections 0 to 3 of its table are the address, the goods, the coupon and the
 * points, and the tests read them by those indexes. Where the reads succeed, the checks pair the
 * amount shown with the body sent, since both have to follow the same choices. A successful order
 * replaces the screen with the order list, so whatever is to be read from the page must be read
 * before submitting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TradeFixture.h"
#include "Views/Common/ErrorView.h"
#include "Views/Trade/OrderConfirmViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "support/StateSnapshots.h"

namespace {

using namespace tradetest;

// A held coupon with the minimum spend given.
json couponFrom(int64_t id, double value, bool used, const std::string& type, double minAmount) {
    // Starts from the fixture's coupon and replaces only its minimum spend, so a test can decide
    // whether an order reaches it.
    json coupon = mall::coupon(id, value, used, type);
    coupon["min_amount"] = minAmount;
    return coupon;
}

// Shares the steps for bringing up a fully loaded page, for sending its order and for reading its
// amount. Each can be used repeatedly in one test, as the request counts are taken relative to
// those already recorded.
class OrderConfirmTest : public TradeScreenTest {
protected:
    // The preview's replies; the cart comes last so that the others are shown with it.
    void open(const json& cart, const json& addresses, const json& coupons, int64_t points) {
        auto cartGate = std::make_shared<testsupport::MockGate>();
        // The cart's reply is held until the other reads have been answered, so the page is first
        // drawn with lines when address, coupons and points are already there.
        backend().on("GET", "/trade/cart", MockReply(mall::ok(cart)).heldUntil(cartGate));
        backend().on("GET", "/trade/addresses", mall::ok(addresses));
        backend().on("GET", "/trade/coupons", mall::ok(coupons));
        backend().on("GET", "/user/balance", mall::ok(mall::balance(points)));
        // Not needed by the confirmation itself: the order list that takes its place after a
        // successful order reads this.
        backend().on("GET", "/trade/orders", mall::ok(json::array()));
        const std::size_t before = backend().requests("GET", "/trade/cart").size();
        push(std::make_shared<OrderConfirmViewController>());
        waitForRequests("GET", "/trade/cart", before + 1);
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        // Must come before the gate opens; it lets the replies that are not held arrive first.
        ASSERT_TRUE(harness->waitUntilQuiet());
        cartGate->open();
        // Either sign will do: rows among the goods, or an amount other than ¥0.00. The rows are
        // needed because ¥0.00 can be the right amount, as with a coupon worth more than the
        // goods.
        waitFor([&] { return table()->numberOfRows(1) > 0 || !shows("¥0.00"); }, "the cart");
        settle();
    }
    // Taps 提交订单 with the page as it stands, answers it with order 77 and gives back what was sent.
    json submitted() {
        // Waiting for one more than the orders already recorded keeps a loop from picking up the
        // body of the case before it.
        const std::size_t orders = backend().requests("POST", "/trade/orders").size();
        backend().on("POST", "/trade/orders", mall::ok(mall::order(77, 0)));
        harness->tap("提交订单");
        waitForRequests("POST", "/trade/orders", orders + 1);
        return backend().requests("POST", "/trade/orders").back().json();
    }
    std::string payable() const {
        // The amount is taken as the second text beside the label; an empty string comes back when
        // there is none, so a comparison fails instead of reading past the end.
        auto texts = textsIn(harness->findByText("应付金额:")->superview());
        return texts.size() > 1 ? texts[1] : "";
    }
};

TEST_F(OrderConfirmTest, ShowsTheAddressTheSelectedLinesTheCouponThePointsAndThePayable) {
    // The goods are 12.50 × 2 + 3.00 = 28.00, less the coupon of 10 is 18.00. The third line,
    // 50.00, is not selected and so is neither listed nor counted.
    open(json{mall::cartLine(1, 11, "机械键盘", 12.5, 2), mall::cartLine(2, 12, "", 3, 1),
              mall::cartLine(3, 13, "鼠标垫", 50, 1, false)},
         json{mall::address(1, "张三"), mall::address(2, "李四", true)}, json{couponFrom(8, 10, false, "amount", 0)},
         120);
    EXPECT_EQ(navigation->topViewController()->title(), "确认订单");
    // The default address is shown although it comes second in the list.
    EXPECT_EQ(rowTexts(0, 0), (std::vector<std::string>{"李四", "13800000002", "广东省深圳市南山区科技园2号"}));
    ASSERT_EQ(table()->numberOfRows(1), 2);
    EXPECT_EQ(rowTexts(1, 0), (std::vector<std::string>{"机械键盘", "¥12.50", "x2"}));
    EXPECT_EQ(rowTexts(1, 1), (std::vector<std::string>{"商品", "¥3.00", "x1"}));
    EXPECT_EQ(rowTexts(2, 0), (std::vector<std::string>{"优惠券", "-¥10.00"}));
    EXPECT_EQ(rowTexts(3, 0), (std::vector<std::string>{"积分抵扣", "120积分可用"}));
    // Having 120 points does not spend them: the switch starts off and the payable leaves them
    // out.
    EXPECT_FALSE(inRow<ui::Switch>(3, 0)->isOn());
    EXPECT_EQ(payable(), "¥18.00");
    EXPECT_TRUE(harness->snapshot("trade/order-confirm.png"));
}

TEST_F(OrderConfirmTest, MissingPiecesShowTheirPrompts) {
    struct Case {
        const char* name;
        json cart;
        json coupons;
        const char* coupon;
        const char* payable;
    };
    // A percent coupon's value is the share still paid: 90 reads as 9折, and 299 × 0.90 = 269.10.
    // The minimum spend case uses the fixture's coupon as it stands, whose minimum is not met by
    // goods of 49.
    const Case cases[] = {
        // A coupon worth more than the goods takes off the goods, and reads as what it takes.
        {"coupon above the goods", json{mall::cartLine(1, 11, "鼠标", 5, 1)},
         json{couponFrom(1, 10, false, "amount", 0)}, "-¥5.00", "¥0.00"},
        {"coupon of 5.5", json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json{couponFrom(1, 5.5, false, "amount", 0)},
         "-¥5.50", "¥14.50"},
        {"below the minimum spend", json{mall::cartLine(1, 11, "鼠标", 49, 1)}, json{mall::coupon(1, 20)}, "暂无可用",
         "¥49.00"},
        {"9折 of 299", json{mall::cartLine(1, 11, "鼠标", 299, 1)}, json{couponFrom(2, 90, false, "percent", 50)},
         "9折", "¥269.10"},
        {"no coupon", json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json::array(), "暂无可用", "¥20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.cart, json::array(), c.coupons, 0);
        EXPECT_EQ(rowTexts(0, 0), (std::vector<std::string>{"请选择收货地址", "点击选择收货地址"}));
        EXPECT_EQ(rowTexts(2, 0).at(1), c.coupon);
        EXPECT_EQ(rowTexts(3, 0).at(1), "0积分可用");
        EXPECT_EQ(payable(), c.payable);
    }
}

TEST_F(OrderConfirmTest, TheCouponRowChoosesAmongTheQualifyingCouponsOrNone) {
    // Goods of 120 reach the minimums of coupons 1 and 2 (100 and 50) but not that of coupon 3
    // (300).
    open(json{mall::cartLine(1, 11, "鼠标", 120, 1)}, json{mall::address(4, "丁", true)},
         json{couponFrom(1, 20, false, "amount", 100), couponFrom(2, 90, false, "percent", 50),
              couponFrom(3, 50, false, "amount", 300)},
         0);
    // A coupon is already applied before the user touches the row: 120 - 20 = 100.
    EXPECT_EQ(rowTexts(2, 0).at(1), "-¥20.00");
    EXPECT_EQ(payable(), "¥100.00");
    // The steps run on one and the same page, so the second starts from the coupon chosen in the
    // first. 9折 gives 120 × 0.9 = 108.00, and choosing none returns to the full 120.00.
    struct Step {
        const char* choice;
        const char* row;
        const char* payable;
    } steps[] = {{"优惠券2 9折", "9折", "¥108.00"}, {"不使用优惠券", "不使用优惠券", "¥120.00"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.choice);
        table()->tapRow({2, 0});
        harness->advance(0.5);
        ASSERT_TRUE(harness->alert());
        EXPECT_FALSE(harness->findByText("优惠券3 -¥50.00")) << "a coupon the order does not reach is not offered";
        harness->chooseAlertAction(step.choice);
        harness->advance(0.5);
        EXPECT_EQ(rowTexts(2, 0).at(1), step.row);
        EXPECT_EQ(payable(), step.payable);
    }
    backend().on("POST", "/trade/orders", mall::ok(mall::order(77, 0)));
    harness->tap("提交订单");
    waitForRequests("POST", "/trade/orders", 1);
    // Turning coupons down must last until the order: the key is left out entirely and the coupon
    // applied at first does not come back.
    EXPECT_FALSE(backend().requests("POST", "/trade/orders")[0].json().contains("coupon_id")) << "none was chosen";
}

// A coupon whose reply leaves out whether it is used, or sends null or another kind, is not used: it
// is offered and taken off the order, as one the reply calls unused; one called used is not.
TEST_F(OrderConfirmTest, ACouponWhoseUsedStateIsLeftOutIsOneToUse) {
    struct Case {
        const char* name;
        json used; // null: the member left out
        const char* coupon;
        const char* payable;
    };
    // Goods of 20 with a coupon of 10 come to 10.00 when the coupon counts as unused and stay at
    // 20.00 when it does not. The number 1 marks it used, as true would.
    const Case cases[] = {
        {"left out", nullptr, "-¥10.00", "¥10.00"}, {"null", "null", "-¥10.00", "¥10.00"},
        {"text", "yes", "-¥10.00", "¥10.00"},       {"no", 0, "-¥10.00", "¥10.00"},
        {"used", 1, "暂无可用", "¥20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json coupon = couponFrom(8, 10, false, "amount", 0);
        // The table needs two kinds of nothing: a real null removes the member, while the text
        // "null" stands for a member that is present and null.
        if (c.used.is_null()) coupon.erase("is_used");
        else if (c.used == "null") coupon["is_used"] = nullptr;
        else coupon["is_used"] = c.used;
        open(json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json{mall::address(4, "丁", true)}, json{coupon}, 0);
        EXPECT_EQ(rowTexts(2, 0).at(1), c.coupon);
        EXPECT_EQ(payable(), c.payable);
    }
}

TEST_F(OrderConfirmTest, WithoutAnAddressTheRowOpensTheListAndTheChoiceComesBack) {
    open(json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json::array(), json::array(), 0);
    EXPECT_EQ(rowTexts(0, 0), (std::vector<std::string>{"请选择收货地址", "点击选择收货地址"}));
    // Meanwhile the user holds two addresses, the default one second.
    backend().on("GET", "/trade/addresses", mall::ok(json{mall::address(5, "戊"), mall::address(6, "己", true)}));
    table()->tapRow({0, 0});
    harness->advance(1);
    // Asserted before the table is used, because from here on table() has to be the address list's
    // and not the confirmation's.
    ASSERT_EQ(navigation->topViewController()->title(), "收货地址");
    waitFor([&] { return table() && table()->numberOfRows(0) == 2; }, "the address list");
    // Row 0 is address 5, which is not the default, so a screen falling back to the default would
    // be caught by the name and by the id sent.
    table()->tapRow({0, 0});
    harness->advance(1);
    ASSERT_EQ(navigation->topViewController()->title(), "确认订单");
    EXPECT_EQ(rowTexts(0, 0).at(0), "戊") << "the address chosen, not the default";
    backend().on("POST", "/trade/orders", mall::ok(mall::order(77, 0)));
    harness->tap("提交订单");
    waitForRequests("POST", "/trade/orders", 1);
    EXPECT_EQ(backend().requests("POST", "/trade/orders")[0].json()["address_id"], 5);
}

TEST_F(OrderConfirmTest, BackFromTheAddressListWithoutAChoiceTakesTheAddressAdded) {
    open(json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json::array(), json::array(), 0);
    table()->tapRow({0, 0});
    harness->advance(1);
    ASSERT_EQ(navigation->topViewController()->title(), "收货地址");
    // The first read was the confirmation's and the second is the list's, so the third, waited for
    // below, belongs to the return.
    waitForRequests("GET", "/trade/addresses", 2);
    // An address added in the list, and the user goes back.
    backend().on("GET", "/trade/addresses", mall::ok(json{mall::address(6, "己", true)}));
    navigation->popViewController(true);
    harness->advance(1);
    waitForRequests("GET", "/trade/addresses", 3);
    // Nothing was tapped in the list; the row fills in from the addresses read again on the way
    // back.
    EXPECT_EQ(rowTexts(0, 0).at(0), "己");
}

// The address chosen, then changed on the address list opened again from its row: back on the
// confirmation the row shows it as the list holds it now, and the order goes to that address; deleted
// there, the default one (or none) takes its place, never the address that is gone.
TEST_F(OrderConfirmTest, AChosenAddressChangedOnTheAddressListShowsAndGoesAsItIsNow) {
    // The change is the title of the button tapped in the list's row, after is the list the back
    // end holds from then on, and sent is the address id expected in the order, or nothing when
    // the key must be missing.
    struct Case {
        const char* name;
        const char* change;
        json after;
        std::vector<std::string> row;
        std::optional<int64_t> sent;
    };
    // In the first case address 5 stays chosen under its new name although 6 is the default. In
    // the second, 5 is gone and 6 steps in. In the third there is nothing left to fall back on.
    const Case cases[] = {
        {"renamed",
         "编辑",
         json{mall::address(5, "戊改"), mall::address(6, "己", true)},
         {"戊改", "13800000005", "广东省深圳市南山区科技园5号"},
         5},
        {"deleted",
         "删除",
         json{mall::address(6, "己", true)},
         {"己", "13800000006", "广东省深圳市南山区科技园6号"},
         6},
        {"the only one deleted", "删除", json::array(), {"请选择收货地址", "点击选择收货地址"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list before the change holds address 5 alone only where its deletion is to leave
        // nothing; otherwise the default address 6 stands beside it.
        const json before =
            c.after.empty() ? json{mall::address(5, "戊")} : json{mall::address(5, "戊"), mall::address(6, "己", true)};
        open(json{mall::cartLine(1, 11, "鼠标", 20, 1)}, before, json::array(), 0);
        // The back end's list follows the change the user makes on the address list.
        auto changed = std::make_shared<std::atomic<bool>>(false);
        // The answer is worked out at each request, so reads before and after the change get the
        // right list however many there are. The captures are copies because the reply stays
        // registered after the locals it is made from.
        backend().on("GET", "/trade/addresses",
                     [before, after = c.after, changed](const testsupport::RecordedRequest&) {
                         return mall::ok(*changed ? after : before);
                     });
        // Serves both the edit and the deletion; the flag is atomic since it is set while a
        // request is answered and read by the test's own wait.
        const auto change = [changed](const testsupport::RecordedRequest&) {
            *changed = true;
            return mall::done();
        };
        backend().on("PUT", "/trade/addresses/{id}", change);
        backend().on("DELETE", "/trade/addresses/{id}", change);

        // 戊 chosen on the list.
        table()->tapRow({0, 0});
        harness->advance(1);
        ASSERT_EQ(navigation->topViewController()->title(), "收货地址");
        // The table may be missing until the list has loaded, hence the null check before its rows
        // are counted.
        waitFor([&] { return table() && table()->numberOfRows(0) == static_cast<int>(before.size()); }, "the list");
        table()->tapRow({0, 0});
        harness->advance(1);
        ASSERT_EQ(navigation->topViewController()->title(), "确认订单");
        settle();
        EXPECT_EQ(rowTexts(0, 0).at(0), "戊");

        // The list opened again, 戊 changed there, and back.
        table()->tapRow({0, 0});
        harness->advance(1);
        ASSERT_EQ(navigation->topViewController()->title(), "收货地址");
        waitFor([&] { return table() && table()->numberOfRows(0) == static_cast<int>(before.size()); }, "the list");
        ASSERT_TRUE(harness->tap(rowButton(0, c.change)));
        // Compared as a string_view, because comparing two char pointers would compare addresses
        // and not text. Only editing needs the alert filled in; the deletion is sent by the tap
        // itself.
        if (std::string_view(c.change) == "编辑") {
            harness->advance(1);
            ASSERT_TRUE(harness->fillAlertTextField(0, "戊改"));
            harness->chooseAlertAction("保存");
        }
        // Going back before the change has reached the back end would let the confirmation read
        // the old list.
        waitFor([&] { return changed->load(); }, "the change");
        settle();
        navigation->popViewController(true);
        harness->advance(1);
        ASSERT_EQ(navigation->topViewController()->title(), "确认订单");
        settle();
        EXPECT_EQ(rowTexts(0, 0), c.row);

        // Kept until after the row is checked, as a successful order takes this page away.
        const json body = submitted();
        if (c.sent) {
            EXPECT_EQ(body["address_id"], *c.sent);
        } else {
            EXPECT_FALSE(body.contains("address_id")) << body.dump();
        }
    }
}

// A coupon is taken off only within its dates: one that ended, or has not started, is neither chosen
// nor offered, and the payable and the order leave it out.
TEST_F(OrderConfirmTest, ACouponOutOfItsDatesIsNeitherTakenOffNorSent) {
    // Gives the middle of June in a year counted from the present one. A whole year's distance
    // keeps minus one in the past and plus one in the future on whatever day the test runs.
    const auto inYear = [](int fromNow) {
        const std::chrono::year_month_day today{
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
        return std::to_string(static_cast<int>(today.year()) + fromNow) + "-06-15 12:00:00";
    };
    // The minimum spend is 0, so the dates alone decide; a date not given leaves that member of
    // the fixture's coupon untouched.
    const auto dated = [](int64_t id, double value, std::optional<std::string> start, std::optional<std::string> end) {
        json coupon = couponFrom(id, value, false, "amount", 0);
        if (start) coupon["start_time"] = *start;
        if (end) coupon["end_time"] = *end;
        return coupon;
    };
    struct Case {
        const char* name;
        json coupons;
        const char* row;
        const char* payable;
        std::optional<int64_t> sent;
    };
    // In the last case coupon 8 comes first and is worth more, yet it has ended, so coupon 9 is
    // taken: 20 - 5 = 15.00. It also shows that a single date is enough, with the other end left
    // open.
    const Case cases[] = {
        {"ended last year", json{dated(8, 10, inYear(-2), inYear(-1))}, "暂无可用", "¥20.00", std::nullopt},
        {"starts next year", json{dated(8, 10, inYear(1), inYear(2))}, "暂无可用", "¥20.00", std::nullopt},
        {"in force", json{dated(8, 10, inYear(-1), inYear(1))}, "-¥10.00", "¥10.00", 8},
        {"no dates", json{dated(8, 10, std::nullopt, std::nullopt)}, "-¥10.00", "¥10.00", 8},
        {"the ended one passed over",
         json{dated(8, 10, std::nullopt, inYear(-1)), dated(9, 5, inYear(-1), std::nullopt)}, "-¥5.00", "¥15.00", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json{mall::address(4, "丁", true)}, c.coupons, 0);
        EXPECT_EQ(rowTexts(2, 0).at(1), c.row);
        EXPECT_EQ(payable(), c.payable);
        // The sheet offers coupon 8 only while it is in force.
        table()->tapRow({2, 0});
        harness->advance(0.5);
        // An empty optional compares unequal to 8, so both the cases without a coupon and the one
        // that sends 9 expect coupon 8 to be absent. The alert is tested first because a sheet
        // need not appear when nothing qualifies.
        EXPECT_EQ(harness->alert() && harness->findByText("优惠券8 -¥10.00"), c.sent == 8);
        // Closes the sheet without choosing, so the order must still carry the coupon applied when
        // the page loaded.
        if (harness->alert()) harness->chooseAlertAction("取消");
        const json body = submitted();
        if (c.sent) {
            EXPECT_EQ(body["coupon_id"], *c.sent);
        } else {
            EXPECT_FALSE(body.contains("coupon_id")) << body.dump();
        }
    }
}

TEST_F(OrderConfirmTest, ThePointsSwitchTakesPointsOffAtTheirRateAndSendsThem) {
    // The coupon comes off first, 299 × 0.90 = 269.10, and then the points at 100 to the yuan:
    // 269.10 - 45.20 = 223.90.
    open(json{mall::cartLine(1, 11, "键盘", 299, 1)}, json{mall::address(4, "丁", true)},
         json{couponFrom(2, 90, false, "percent", 50)}, 4520);
    EXPECT_EQ(payable(), "¥269.10");
    harness->tap(inRow<ui::Switch>(3, 0));
    harness->advance(0.5);
    EXPECT_TRUE(inRow<ui::Switch>(3, 0)->isOn());
    EXPECT_EQ(payable(), "¥223.90") << "4520 points are 45.20 yuan";
    backend().on("POST", "/trade/orders", mall::ok(mall::order(77, 0)));
    harness->tap("提交订单");
    waitForRequests("POST", "/trade/orders", 1);
    // The order carries the number of points, not their worth in yuan.
    EXPECT_EQ(backend().requests("POST", "/trade/orders")[0].json()["points_used"], 4520);
}

TEST_F(OrderConfirmTest, WithoutPointsTheSwitchStaysOffAndSaysSo) {
    open(json{mall::cartLine(1, 11, "键盘", 299, 1)}, json{mall::address(4, "丁", true)}, json::array(), 0);
    harness->tap(inRow<ui::Switch>(3, 0));
    harness->advance(0.5);
    EXPECT_TRUE(toastShows("暂无可用积分"));
    // The tap does not stick: with a balance of 0 the switch is off again and the amount
    // unchanged.
    EXPECT_FALSE(inRow<ui::Switch>(3, 0)->isOn());
    EXPECT_EQ(payable(), "¥299.00");
}

TEST_F(OrderConfirmTest, CouponsAndPointsNotHadReadAsNotKnownNotAsNone) {
    // Pairs a failed load with a successful one holding no points, since "--" and 0 must not be
    // mixed up. The last two members are the toasts expected on tapping; a null couponTap means
    // that the choice of coupons opens instead.
    struct Case {
        const char* name;
        MockReply coupons;
        MockReply balance;
        const char* coupon;
        const char* points;
        const char* couponTap;
        const char* switchTap;
    };
    const Case cases[] = {
        {"both failed", mall::failure("优惠券服务不可用"), mall::failure("钱包服务不可用"), "--", "--积分可用",
         "优惠券加载失败", "积分余额加载失败"},
        {"both had", mall::ok(json{couponFrom(8, 10, false, "amount", 0)}), mall::ok(mall::balance(0)), "-¥10.00",
         "0积分可用", nullptr, "暂无可用积分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered here and not through open(), which answers the coupons and the balance with
        // success only.
        backend().on("GET", "/trade/cart", mall::ok(json{mall::cartLine(1, 11, "鼠标", 20, 1)}));
        backend().on("GET", "/trade/addresses", mall::ok(json{mall::address(4, "丁", true)}));
        backend().on("GET", "/trade/coupons", c.coupons);
        backend().on("GET", "/user/balance", c.balance);
        const std::size_t before = backend().requests("GET", "/user/balance").size();
        push(std::make_shared<OrderConfirmViewController>());
        waitForRequests("GET", "/user/balance", before + 1);
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(rowTexts(2, 0).at(1), c.coupon);
        EXPECT_EQ(rowTexts(3, 0).at(1), c.points);
        if (c.couponTap) {
            EXPECT_TRUE(testsupport::snapshotState(*harness, "trade/confirm-not-known", true));
        }
        // Clears a toast left from loading, so that the next check sees only what this tap brings
        // up.
        Toast::hide();
        table()->tapRow({2, 0});
        harness->advance(0.5);
        if (c.couponTap) {
            EXPECT_TRUE(toastShows(c.couponTap));
            EXPECT_FALSE(harness->alert()) << "no choice among coupons not known";
        } else {
            ASSERT_TRUE(harness->alert());
            harness->chooseAlertAction("取消");
            harness->advance(0.5);
        }
        // Cleared again, or the coupon's toast could still be showing when the switch is tapped.
        Toast::hide();
        harness->tap(inRow<ui::Switch>(3, 0));
        harness->advance(0.5);
        EXPECT_TRUE(toastShows(c.switchTap));
        EXPECT_FALSE(inRow<ui::Switch>(3, 0)->isOn());
    }
}

TEST_F(OrderConfirmTest, ADoubleTapMakesOneOrderThatReplacesThisScreenWithTheOrderList) {
    open(json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json{mall::address(4, "丁", true)}, json::array(), 0);
    auto created = std::make_shared<testsupport::MockGate>();
    // Holding the reply keeps the first order under way while the second tap lands.
    backend().on("POST", "/trade/orders", MockReply(mall::ok(mall::order(77, 0))).heldUntil(created));
    harness->tap("提交订单");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap("提交订单");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/trade/orders").size(), 1u);
    created->open();
    waitFor([&] { return toastShows("订单创建成功"); }, "the success toast");
    harness->advance(1);
    // Counted again after the reply, as the second tap might have been kept and sent once the
    // first order was done.
    EXPECT_EQ(backend().requests("POST", "/trade/orders").size(), 1u);
    const json body = backend().requests("POST", "/trade/orders")[0].json();
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces. The expected value is a list holding one product.
    EXPECT_EQ(body["items"], (json{{{"product_id", 11}, {"quantity", 1}}}));
    EXPECT_EQ(body["address_id"], 4);
    EXPECT_FALSE(body.contains("coupon_id"));
    // Unlike the coupon, which is left out when there is none, the points are sent even when they
    // are 0.
    EXPECT_EQ(body["points_used"], 0);
    // Had the order list been pushed on top of the confirmation, there would be three screens
    // here, and going back would lead to an order already made.
    ASSERT_EQ(navigation->viewControllers().size(), 2u) << "the list takes the confirmation's place";
    EXPECT_EQ(navigation->topViewController()->title(), "我的订单");
}

TEST_F(OrderConfirmTest, AFailedSubmitStaysAndCanBeTriedAgain) {
    open(json{mall::cartLine(1, 11, "鼠标", 20, 1)}, json::array(), json::array(), 0);
    // The replies are used in order, so the first tap is refused and the second accepted.
    backend().on("POST", "/trade/orders",
                 std::vector<MockReply>{mall::failure("余额不足"), mall::ok(mall::order(78, 0))});
    harness->tap("提交订单");
    waitForRequests("POST", "/trade/orders", 1);
    EXPECT_TRUE(toastShows("余额不足"));
    // A missing address does not stop the order on this page: it is sent without the key, and the
    // back end decides.
    EXPECT_FALSE(backend().requests("POST", "/trade/orders")[0].json().contains("address_id"));
    EXPECT_EQ(navigation->topViewController()->title(), "确认订单");
    EXPECT_EQ(payable(), "¥20.00");
    // What blocks a double tap has to be released by the failure, otherwise this tap would send
    // nothing.
    harness->tap("提交订单");
    waitForRequests("POST", "/trade/orders", 2);
    waitFor([&] { return toastShows("订单创建成功"); }, "the second try");
}

// A cart that could not be read is no order of nothing: the page says why with a retry, no amount
// is offered, and no order goes out until the lines are had.
TEST_F(OrderConfirmTest, AFailedCartReadSaysWhyAndOrdersNothingUntilARetryBringsTheLines) {
    // The first read fails and the second, made by the retry, brings the line. The setup is done
    // here because open() always gives the cart a good reply.
    backend().on("GET", "/trade/cart",
                 std::vector<MockReply>{mall::failure("购物车服务不可用"),
                                        mall::ok(json{mall::cartLine(1, 11, "鼠标", 20, 1)})});
    backend().on("GET", "/trade/addresses", mall::ok(json{mall::address(4, "丁", true)}));
    backend().on("GET", "/trade/coupons", mall::ok(json::array()));
    backend().on("GET", "/user/balance", mall::ok(mall::balance(0)));
    // An order would be accepted if one were sent, so the empty count below can only come from the
    // page holding it back.
    backend().on("POST", "/trade/orders", mall::ok(mall::order(77, 0)));
    push(std::make_shared<OrderConfirmViewController>());
    waitForRequests("GET", "/trade/cart", 1);
    ASSERT_TRUE(harness->waitUntilQuiet());
    const std::vector<std::string> words = textsIn(harness->find<ErrorView>());
    EXPECT_NE(std::find(words.begin(), words.end(), "购物车服务不可用"), words.end())
        << "the failure's words take the page's place";
    EXPECT_FALSE(shows("¥0.00")) << "no amount to pay for lines not had";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "trade/confirm-cart-failed", true));
    // The button may be gone or merely inactive on the failure page; either is accepted as long as
    // no order goes out.
    if (ui::View* submit = harness->findByText("提交订单")) harness->tap(submit);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(backend().requests("POST", "/trade/orders").empty()) << "no order without its lines";

    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    waitForRequests("GET", "/trade/cart", 2);
    // The table may be absent while the failure is shown, so it is checked for null until the
    // goods section has its row.
    waitFor([&] { return table() && table()->numberOfRows(1) == 1; }, "the lines");
    EXPECT_FALSE(harness->find<ErrorView>());
    EXPECT_EQ(payable(), "¥20.00");
    harness->tap("提交订单");
    waitForRequests("POST", "/trade/orders", 1);
    // The order sent after the retry carries the line from the second read, which shows that the
    // page recovered without being opened again.
    EXPECT_EQ(backend().requests("POST", "/trade/orders")[0].json()["items"],
              (json{{{"product_id", 11}, {"quantity", 1}}}));
}

} // namespace
