/*
 * Checks a TradeOrderViewModel: order lists and their status filter, the order preview with its
 * coupon and points, submitting, and actions on single orders. The preview sends four requests,
 * for cart, addresses, coupons and balance, whose replies may land in any order, so the fixture
 * can hold the cart back until the others are handled. Amounts are compared in whole fen, 100 to
 * the yuan, with expected totals written in yuan. Callbacks and completions share one log, and its
 * order is part of what is tested. Gates also keep submits and payments open while a second action
 * is tried.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/TradeOrderViewModel.h"
#include "support/MallSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace mall = testsupport::mall;
using Strings = std::vector<std::string>;

// A held coupon with the minimum spend given.
json couponFrom(int64_t id, double value, bool used, const std::string& type, double minAmount) {
    // The type decides how the value is read: "amount" takes that many yuan off, while "percent"
    // gives the share still to pay, so 90 turns 299 into 269.10.
    json coupon = mall::coupon(id, value, used, type);
    coupon["min_amount"] = minAmount;
    return coupon;
}

// Keeps the preview's replies, the optional gate on the cart and the replacement of the model in
// one place for the tests below.
class TradeOrderViewModelTest : public FeedViewModelTest<TradeOrderViewModel> {
protected:
    // Answers the preview's four requests; with `cartLast` the cart answers once the others have
    // been handled.
    void answerPreview(const json& cart, const json& addresses, const json& coupons, int64_t points,
                       bool cartLast = false) {
        // Set anew on each call, so a gate from an earlier preview cannot carry over; null means
        // the cart answers at once.
        cartGate = cartLast ? std::make_shared<testsupport::MockGate>() : nullptr;
        MockReply cartReply = mall::ok(cart);
        if (cartGate) cartReply.heldUntil(cartGate);
        backend().on("GET", "/trade/cart", cartReply);
        backend().on("GET", "/trade/addresses", mall::ok(addresses));
        backend().on("GET", "/trade/coupons", mall::ok(coupons));
        backend().on("GET", "/user/balance", mall::ok(mall::balance(points)));
    }
    // Starts the preview and returns once its replies have been handled. answerPreview must have
    // set the routes first. Calling it again without new routes repeats the same replies, with the
    // gate already open.
    void loadPreview() {
        log.clear();
        // The wait is for four requests beyond those sent earlier in the test.
        const std::size_t before = backend().requestCount();
        model->loadOrderPreview();
        ASSERT_TRUE(backend().waitForRequests(before + 4));
        // Skipped on a second preview, when the gate is already open and no reply would be held.
        if (cartGate && !cartGate->isOpen()) {
            ASSERT_TRUE(backend().waitForHeldReplies(1));
            // Lets the addresses, coupons and balance be handled while the cart is still out;
            // opening the gate straight away would leave the order to chance.
            settle();
            cartGate->open();
        }
        // The two entries awaited are the cart's "success" and "update"; a coupon reply that lands
        // later can add another "update", which the settle below picks up.
        ASSERT_TRUE(waitForLog(2));
        settle();
    }
    std::shared_ptr<testsupport::MockGate> cartGate;

    // A fresh view model reporting to the log.
    void renewModel() {
        // Assigning the new model destroys the old one along with its choices. Only the three
        // callbacks set here write to the log, so a renewed model records no "loading" or
        // "loaded".
        model = std::make_unique<TradeOrderViewModel>();
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
        model->onSuccess = [this] { log.push_back("success"); };
        model->onUpdate = [this] { log.push_back("update"); };
    }
    std::vector<int64_t> orderIds() const {
        std::vector<int64_t> ids;
        for (const auto& order : model->orders) ids.push_back(order.id);
        return ids;
    }
};

TEST_F(TradeOrderViewModelTest, OrderPagesFollowTheStatusGiven) {
    struct Step {
        bool refresh;
        std::optional<int64_t> status;
        json page;
        const char* pageAskedFor;
        std::vector<int64_t> ids;
        bool hasMoreData;
    };
    // Status 0 is a real filter and is sent as "0"; only nullopt leaves the parameter out. The
    // empty page 2 ends the list but still counts, so the next load asks for page 3. That load
    // goes out although hasMoreData is false, and without a refresh its order 21 joins the rows
    // already there.
    const Step steps[] = {
        {true, 0, mall::orders(1, 20), "1", idRange(1, 20), true},
        {false, 0, json::array(), "2", idRange(1, 20), false},
        {false, std::nullopt, mall::orders(21, 1), "3", idRange(1, 21), false},
        {true, 5, mall::orders(50, 2), "1", idRange(50, 2), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pageAskedFor);
        log.clear();
        backend().on("GET", "/trade/orders", mall::ok(step.page));
        model->loadOrders(step.status, step.refresh);
        if (step.refresh) {
            // Checked before the reply is awaited, so a refresh must clear the list within the
            // call.
            EXPECT_TRUE(model->orders.empty());
        }
        ASSERT_TRUE(waitForLog(4));
        const auto request = backend().requests("GET", "/trade/orders").back();
        EXPECT_EQ(request.queryValue("page"), step.pageAskedFor);
        EXPECT_EQ(request.queryValue("status"),
                  step.status ? std::optional<std::string>(std::to_string(*step.status)) : std::nullopt);
        EXPECT_EQ(orderIds(), step.ids);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
        EXPECT_EQ(model->currentStatus, step.status);
    }
}

TEST_F(TradeOrderViewModelTest, StatusTextsComeFromTheNumber) {
    const std::pair<int64_t, const char*> cases[] = {{0, "待付款"}, {1, "已付款"}, {2, "已发货"},   {3, "已完成"},
                                                     {4, "已取消"}, {5, "已退款"}, {6, "未知状态"}, {-1, "未知状态"}};
    for (const auto& [status, text] : cases) {
        TradeOrderItem order;
        order.status = status;
        // The text sent by the server is set to something else on purpose: only the number may
        // decide what is shown.
        order.statusText = "服务器的文字";
        EXPECT_EQ(model->statusText(order), text) << status;
    }
}

TEST_F(TradeOrderViewModelTest, ThePreviewChoosesAddressCouponAndPointsAndOnlyTheCartNotifies) {
    struct Case {
        const char* name;
        json addresses;
        json coupons;
        std::optional<int64_t> addressId;
        std::optional<int64_t> couponId;
    };
    // The selected lines cost 12.5 * 2 + 3 = 28 yuan. Coupon 7 is used and coupon 6 needs 50, so 8
    // is the first that fits, ahead of the larger 9. Two addresses are marked default, and the
    // earlier one, 2, is taken.
    const Case cases[] = {
        {"default address, first unused coupon",
         json{mall::address(1, "甲"), mall::address(2, "乙", true), mall::address(3, "丙", true)},
         json{couponFrom(7, 5, true, "amount", 0), couponFrom(6, 10, false, "amount", 50),
              couponFrom(8, 10, false, "amount", 0), couponFrom(9, 20, false, "amount", 0)},
         2, 8},
        {"no default: the first", json{mall::address(4, "丁"), mall::address(5, "戊")}, json{mall::coupon(7, 5, true)},
         4, std::nullopt},
        {"nothing at all", json::array(), json::array(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renewModel();
        // The third line, at 99 yuan, is not selected. If it counted, the goods would reach 127
        // and coupon 6 would be chosen instead of 8.
        answerPreview(json{mall::cartLine(1, 11, "鼠标", 12.5, 2), mall::cartLine(2, 12, "", 3, 1),
                           mall::cartLine(3, 13, "键盘", 99, 1, false)},
                      c.addresses, c.coupons, 120, 150);
        loadPreview();
        settle();
        // The cart notifies; a coupon reply after it that chose a coupon updates.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], "success");
        for (std::size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i], "update");
        EXPECT_EQ(model->selectedAddress ? std::optional(model->selectedAddress->id) : std::nullopt, c.addressId);
        EXPECT_EQ(model->selectedCoupon ? std::optional(model->selectedCoupon->id) : std::nullopt, c.couponId);
        EXPECT_EQ(model->availablePoints, 120);
        ASSERT_EQ(model->productCount(), 2) << "the unselected line is left out";
        EXPECT_EQ(model->product(0)->productName, "鼠标");
        // The product id of the cart line, 11, and not the line's own id, 1.
        EXPECT_EQ(model->product(0)->id, 11);
        EXPECT_EQ(model->product(1)->productName, "商品") << "a line without its product";
        EXPECT_FALSE(model->product(1)->productImage);
        // An index below 0 or at the count gives an empty result, so callers may ask for a row
        // that does not exist.
        EXPECT_FALSE(model->product(-1));
        EXPECT_FALSE(model->product(2));
    }
}

TEST_F(TradeOrderViewModelTest, TheCartReplyShowsWhateverArrivedBeforeIt) {
    for (bool cartFirst : {true, false}) {
        SCOPED_TRACE(cartFirst ? "the cart first" : "the addresses first");
        model = std::make_unique<TradeOrderViewModel>();
        std::optional<int64_t> addressAtSuccess;
        // Records the address selected at the moment the cart reports success, which may differ
        // from the one selected at the end.
        model->onSuccess = [&] {
            addressAtSuccess = model->selectedAddress ? std::optional(model->selectedAddress->id) : std::nullopt;
            log.push_back("success");
        };
        auto addresses = std::make_shared<testsupport::MockGate>();
        auto cart = std::make_shared<testsupport::MockGate>();
        backend().on("GET", "/trade/addresses", MockReply(mall::ok(json{mall::address(4, "丁")})).heldUntil(addresses));
        backend().on("GET", "/trade/cart",
                     MockReply(mall::ok(json{mall::cartLine(1, 11, "鼠标", 10, 1)})).heldUntil(cart));
        backend().on("GET", "/trade/coupons", mall::ok(json::array()));
        backend().on("GET", "/user/balance", mall::failure());
        log.clear();
        model->loadOrderPreview();
        // Both replies have to be held before either gate opens, or the order given by the loop
        // below would not be the real one.
        ASSERT_TRUE(backend().waitForHeldReplies(2));
        for (const auto& gate : cartFirst ? std::vector{cart, addresses} : std::vector{addresses, cart}) {
            gate->open();
            // Handles the first reply fully before the second is let go.
            settle();
        }
        EXPECT_EQ(log, Strings{"success"});
        // With the cart first no address is known yet at success. With the addresses first, number
        // 4, the only one, is already selected.
        EXPECT_EQ(addressAtSuccess, cartFirst ? std::nullopt : std::optional<int64_t>(4));
        ASSERT_TRUE(model->selectedAddress) << "a late address is stored all the same";
        EXPECT_EQ(model->availablePoints, 0) << "a failed balance is silent";
    }
}

TEST_F(TradeOrderViewModelTest, OnlyQualifyingCouponsApplyByTypeAndPointsAtTheirRateInWholeFen) {
    // The totals are the sample back end's pay_amount for the same order (its families/mall.py:
    // minimum spend checked, an amount at most the goods, a percentage rounded half up to fen,
    // then the points at its rate of 100 a yuan, never below 0).
    struct Case {
        const char* name;
        json cart;
        json coupons;
        std::optional<int64_t> chosen;
        // In yuan, after coupon and points; it is turned into fen before the comparison.
        double total;
        // The points held, the switch, the rate in the balance reply, and what is spent.
        int64_t held = 0;
        bool usePoints = false;
        // When given, it is written into the balance reply; nullopt leaves that reply as the
        // samples build it.
        std::optional<int64_t> rate = std::nullopt;
        int64_t spent = 0;
    };
    // Needs 100 yuan of goods and takes 20 off; the coupon below needs 50 and leaves 90 percent to
    // pay.
    const json full100 = couponFrom(1, 20, false, "amount", 100);
    const json tenOff = couponFrom(2, 90, false, "percent", 50);
    // For 50.05 the discount is 500.5 fen, rounded to 501, so 5005 - 501 = 4504 remain. With 4520
    // points at 100 a yuan, 269.10 less 45.20 gives 223.90. Points are capped at the rest: 49 yuan
    // takes 4900 of the 10000 held, or 490 at a rate of 10. A rate of 0 falls back to 100, so 1000
    // points take 10 yuan off 49. With nothing selected, a coupon without a minimum is still
    // chosen and the total stays 0.
    const Case cases[] = {
        {"below the minimum spend: not applied", json{mall::cartLine(1, 11, "鼠标", 49, 1)}, json{full100},
         std::nullopt, 49.0},
        {"at the minimum spend", json{mall::cartLine(1, 11, "鼠标", 100, 1)}, json{full100}, 1, 80.0},
        {"percentage, 9折 of 299", json{mall::cartLine(1, 11, "鼠标", 299, 1)}, json{tenOff}, 2, 269.10},
        {"percentage rounded half up", json{mall::cartLine(1, 11, "鼠标", 50.05, 1)}, json{tenOff}, 2, 45.04},
        {"the first qualifying one", json{mall::cartLine(1, 11, "鼠标", 60, 1)}, json{full100, tenOff}, 2, 54.0},
        {"amount above the goods", json{mall::cartLine(1, 11, "鼠标", 5, 1)},
         json{couponFrom(3, 10, false, "amount", 0)}, 3, 0.0},
        {"a used coupon is none", json{mall::cartLine(1, 11, "鼠标", 200, 1)},
         json{couponFrom(4, 10, true, "amount", 0)}, std::nullopt, 200.0},
        {"cents add up exactly", json{mall::cartLine(1, 11, "鼠标", 0.1, 3)}, json::array(), std::nullopt, 0.3},
        {"no selected line", json{mall::cartLine(1, 11, "鼠标", 5, 1, false)},
         json{couponFrom(5, 10, false, "amount", 0)}, 5, 0.0},
        {"points held but the switch off", json{mall::cartLine(1, 11, "鼠标", 299, 1)}, json{tenOff}, 2, 269.10, 4520},
        {"4520 points are 45.20 yuan, not 4520", json{mall::cartLine(1, 11, "鼠标", 299, 1)}, json{tenOff}, 2, 223.90,
         4520, true, std::nullopt, 4520},
        {"points after an amount off", json{mall::cartLine(1, 11, "鼠标", 120, 1)}, json{full100}, 1, 99.01, 99, true,
         std::nullopt, 99},
        {"only the points that cover the rest", json{mall::cartLine(1, 11, "鼠标", 49, 1)}, json::array(), std::nullopt,
         0.0, 10000, true, std::nullopt, 4900},
        {"the covering points after a percentage", json{mall::cartLine(1, 11, "鼠标", 50.05, 1)}, json{tenOff}, 2, 0.0,
         10000, true, std::nullopt, 4504},
        {"no points to spend", json{mall::cartLine(1, 11, "鼠标", 49, 1)}, json::array(), std::nullopt, 49.0, 0, true},
        {"the reply's own rate, 200 a yuan", json{mall::cartLine(1, 11, "鼠标", 49, 1)}, json::array(), std::nullopt,
         44.0, 1000, true, 200, 1000},
        {"a rate of 10 a yuan", json{mall::cartLine(1, 11, "鼠标", 49, 1)}, json::array(), std::nullopt, 0.0, 1000,
         true, 10, 490},
        {"a rate of none is the usual rate", json{mall::cartLine(1, 11, "鼠标", 49, 1)}, json::array(), std::nullopt,
         39.0, 1000, true, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renewModel();
        answerPreview(c.cart, json::array(), c.coupons, 0, /*cartLast=*/true);
        json balance = mall::balance(c.held);
        if (c.rate) balance["points_per_yuan"] = *c.rate;
        // Replaces the zero balance that answerPreview has just set, so it must come after that
        // call and before the preview starts.
        backend().on("GET", "/user/balance", mall::ok(balance));
        loadPreview();
        settle();
        // Switching points off succeeds in every case; switching them on is refused when none are
        // held.
        EXPECT_EQ(model->setUsePoints(c.usePoints), !c.usePoints || c.held > 0);
        EXPECT_EQ(model->selectedCoupon ? std::optional(model->selectedCoupon->id) : std::nullopt, c.chosen);
        EXPECT_EQ(model->usedPoints, c.spent);
        // Rounding is needed because a total such as 269.10 has no exact binary form, and plain
        // truncation could lose a fen.
        EXPECT_EQ(model->payableFen(), std::llround(c.total * 100));
        EXPECT_DOUBLE_EQ(model->orderTotal(), static_cast<double>(std::llround(c.total * 100)) / 100.0);
    }
}

TEST_F(TradeOrderViewModelTest, SpentPointsFollowTheCouponAndGoOutWithTheOrder) {
    // The 20000 points are more than the 120 yuan can use, so usedPoints follows what is left to
    // pay and not what is held.
    answerPreview(json{mall::cartLine(1, 11, "鼠标", 120, 1)}, json{mall::address(4, "丁", true)},
                  json{couponFrom(1, 20, false, "amount", 100), couponFrom(2, 90, false, "percent", 50)}, 20000,
                  /*cartLast=*/true);
    loadPreview();
    settle();
    ASSERT_TRUE(model->setUsePoints(true));
    EXPECT_EQ(model->usedPoints, 10000) << "100 yuan after 满100减20";
    // The switch stays on while the coupon changes, and the points are worked out again: 120 * 0.9
    // = 108 yuan, or 10800 points. Without a coupon the full 120 yuan takes 12000.
    model->chooseCoupon(2);
    EXPECT_EQ(model->usedPoints, 10800) << "108 yuan after 9折";
    model->chooseCoupon(std::nullopt);
    EXPECT_EQ(model->usedPoints, 12000);
    EXPECT_EQ(model->payableFen(), 0);
    backend().on("POST", "/trade/orders", mall::ok(mall::order(77, 0)));
    const std::size_t before = backend().requestCount();
    model->submitOrder();
    ASSERT_TRUE(backend().waitForRequests(before + 1));
    // The order carries the points spent at the time of the submit, not the 20000 held.
    EXPECT_EQ(backend().requests("POST", "/trade/orders")[0].json()["points_used"], 12000);
    settle();
    // Switching off gives the points back to the total: with no coupon chosen, the full 120 yuan
    // is due again.
    model->setUsePoints(false);
    EXPECT_EQ(model->usedPoints, 0);
    EXPECT_EQ(model->payableFen(), 12000);
}

TEST_F(TradeOrderViewModelTest, TheCouponRowChoosesAmongTheQualifyingOnesOrNone) {
    answerPreview(json{mall::cartLine(1, 11, "鼠标", 120, 1)}, json::array(),
                  json{couponFrom(1, 20, false, "amount", 100), couponFrom(2, 90, false, "percent", 50),
                       couponFrom(3, 50, false, "amount", 300)},
                  0, /*cartLast=*/true);
    loadPreview();
    settle();
    std::vector<int64_t> usable;
    for (const CouponItem& coupon : model->usableCoupons()) usable.push_back(coupon.id);
    // Both remaining coupons fit goods of 120 yuan, with minimums of 100 and 50, and they keep the
    // order of the reply.
    EXPECT_EQ(usable, (std::vector<int64_t>{1, 2})) << "满300 is not offered for 120";
    model->chooseCoupon(2);
    EXPECT_EQ(model->payableFen(), 10800);
    // Asking for a coupon that does not qualify clears the choice; coupon 2 does not stay
    // selected.
    model->chooseCoupon(3);
    EXPECT_FALSE(model->selectedCoupon) << "a coupon the order does not reach is not taken";
    model->chooseCoupon(std::nullopt);
    EXPECT_FALSE(model->selectedCoupon);
    EXPECT_EQ(model->payableFen(), 12000);
    // Coupon 1 would qualify again on this second preview, so an empty selection shows that an
    // explicit choice of none outlasts a reload.
    loadPreview();
    settle();
    EXPECT_FALSE(model->selectedCoupon) << "the user's none stands";
}

TEST_F(TradeOrderViewModelTest, ASubmitSendsThePreviewOnceAndAnswersFirst) {
    answerPreview(json{mall::cartLine(1, 11, "鼠标", 12.5, 2), mall::cartLine(2, 12, "键盘", 3, 1)},
                  json{mall::address(4, "丁", true)}, json{couponFrom(8, 10, false, "amount", 0)}, 0,
                  /*cartLast=*/true);
    loadPreview();

    // Keeps the order request open, so that the second submit meets one still under way.
    auto created = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/trade/orders", MockReply(mall::ok(mall::order(77, 0))).heldUntil(created));
    log.clear();
    auto answer = [this](std::optional<int64_t> id) {
        log.push_back(id ? "answer " + std::to_string(*id) : "answer none");
    };
    model->submitOrder(answer);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model->submitOrder(answer);
    // The flag still belongs to the first submit; the second is dropped without a request and
    // without calling its completion.
    EXPECT_TRUE(model->isSubmitting());
    settle();
    EXPECT_EQ(backend().requests("POST", "/trade/orders").size(), 1u);
    created->open();
    ASSERT_TRUE(waitForLog(6));
    settle();
    EXPECT_EQ(backend().requests("POST", "/trade/orders").size(), 1u) << "the second tap is ignored";
    // The answer comes before "loaded" and "success". A further "success" and "update" pair ends
    // the log here, and the refused submit below ends in the same pair after its error.
    EXPECT_EQ(log, (Strings{"loading", "answer 77", "loaded", "success", "update", "success", "update"}));
    EXPECT_EQ(model->currentOrder->id, 77);
    const json body = backend().requests("POST", "/trade/orders").back().json();
    // The items carry the product ids 11 and 12 from the cart lines, not the line ids 1 and 2,
    // along with each line's quantity.
    EXPECT_EQ(body["items"], (json{{{"product_id", 11}, {"quantity", 2}}, {{"product_id", 12}, {"quantity", 1}}}));
    EXPECT_EQ(body["address_id"], 4);
    EXPECT_EQ(body["coupon_id"], 8);
    EXPECT_EQ(body["points_used"], 0);
    // No remark was given, so the key is left out instead of being sent empty.
    EXPECT_FALSE(body.contains("remark"));

    backend().on("POST", "/trade/orders", mall::failure("余额不足"));
    log.clear();
    // Goes through only because the finished submit has cleared isSubmitting.
    model->submitOrder(answer);
    ASSERT_TRUE(waitForLog(6));
    EXPECT_EQ(log, (Strings{"loading", "answer none", "loaded", "error 余额不足", "success", "update"}));
    EXPECT_FALSE(model->isSubmitting()) << "a failure lets the user try again";
}

TEST_F(TradeOrderViewModelTest, AnOrderHasOneActionOutAtATime) {
    backend().on("GET", "/trade/orders", mall::ok(mall::orders(1, 2)));
    model->loadOrders(std::nullopt, true);
    ASSERT_TRUE(waitForLog(4));

    // Keeps the payment of order 1 unfinished while the other actions are tried.
    auto paid = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/trade/orders/{id}/pay", MockReply(mall::done()).heldUntil(paid));
    backend().on("POST", "/trade/orders/{id}/cancel", mall::done());
    log.clear();
    // Builds a completion that logs its label with the outcome. The label is kept as a pointer,
    // which holds because the callers pass string literals.
    auto answer = [this](const char* what) {
        return [this, what](bool ok) { log.push_back(std::string(what) + (ok ? " yes" : " no")); };
    };
    // Only the first payment and the cancel of order 2 are sent. The repeated payment and the
    // cancel of order 1 meet an action already out on that order and are dropped, without a call
    // to their completions.
    model->payOrder(1, answer("pay"));
    model->payOrder(1, answer("pay"));
    model->cancelOrder(1, std::nullopt, answer("cancel"));
    model->cancelOrder(2, std::nullopt, answer("cancel"));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    settle();
    EXPECT_EQ(log, (Strings{"loading", "cancel yes", "update"})) << "the cancel ends while the payment is out";
    paid->open();
    ASSERT_TRUE(waitForLog(7));
    settle();
    EXPECT_EQ(backend().requests("POST", "/trade/orders/{id}/pay").size(), 1u);
    ASSERT_EQ(backend().requests("POST", "/trade/orders/{id}/cancel").size(), 1u);
    // The single cancel request is for order 2, which proves that the limit is per order and does
    // not block the others.
    EXPECT_EQ(backend().requests("POST", "/trade/orders/{id}/cancel")[0].path, "/trade/orders/2/cancel");
    EXPECT_EQ(log, (Strings{"loading", "cancel yes", "update", "pay yes", "loaded", "success", "update"}));

    log.clear();
    // Order 99 is not among the two loaded. The request is still sent and answered, but with no
    // row to change there is no "update".
    model->cancelOrder(99, std::nullopt, answer("cancel"));
    ASSERT_TRUE(waitForLog(1));
    settle();
    EXPECT_EQ(log, Strings{"cancel yes"}) << "an order not listed fires no update";
    // With no reason given the body is an empty object, not null.
    EXPECT_EQ(backend().requests("POST", "/trade/orders/{id}/cancel").back().json(), json::object());

    backend().on("POST", "/trade/orders/{id}/refund", mall::failure("不可退款"));
    log.clear();
    // Order 1 accepts a new action now that its payment has finished. The refund reports no
    // "loading", and its answer comes before the error.
    model->applyRefund(1, "申请退款", answer("refund"));
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"refund no", "error 不可退款"}));
    EXPECT_EQ(backend().requests("POST", "/trade/orders/{id}/refund").back().json()["reason"], "申请退款");
}

TEST_F(TradeOrderViewModelTest, RepliesAfterTheViewModelIsGoneAreDropped) {
    auto order = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/trade/orders/{id}", MockReply(mall::ok(mall::order(5, 0))).heldUntil(order));
    bool answered = false;
    model->loadOrderDetail(5, [&](bool) { answered = true; });
    // The reply must be held before the model is released, so that it truly arrives afterwards.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model.reset();
    order->open();
    settle();
    // The completion refers to a local of this test and must not run once the model is gone, even
    // though the back end did answer.
    EXPECT_FALSE(answered);
    EXPECT_TRUE(log.empty());
}

} // namespace
