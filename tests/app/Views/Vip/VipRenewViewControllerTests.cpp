/*
 * Exercises the renewal screen, where plans are cards and a purchase leads to a pay page in a
 * browser. Each test registers mock replies, opens the screen above a plain one, taps a card and
 * presses the purchase button. It then compares the order sent, the addresses opened and the
 * toasts shown. Gates hold replies back where the order of arrival matters, as with a second press
 * during an order or an old list that arrives after a newer one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Vip/VipRenewViewController.h"
#include "platform/ui/controllers/SafariViewController.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* plansPath = "/vip/plans";
constexpr const char* purchasePath = "/vip/purchase";

json plan(int64_t id, const char* name, const char* duration, double price) {
    return {{"id", id}, {"name", name}, {"duration", duration}, {"price", price}};
}

// The prices expose truncation: 99.99 cut to a whole number would give a second "¥99.00" beside
// the yearly plan's, and 0.5 would give "¥0.00". The duration is free text, so one plan says "一年"
// and not a number of days.
const json samplePlans = json::array(
    {plan(1, "月度会员", "30天", 99.99), plan(2, "季度会员", "90天", 0.5), plan(3, "年度会员", "一年", 99)});

// The renewal screen pushed above a plain first screen, its plans answered as given.
class VipRenewTest : public posttest::PostScreenTest {
protected:
    // The reply has to be in place before the push, since the screen reads its plans once shown.
    // The wait expects one recorded request, so a test that opens a second screen clears the
    // record first.
    void open(MockReply plans = MockReply::envelope(samplePlans)) {
        backend().on("GET", plansPath, std::move(plans));
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<VipRenewViewController>(), false);
        harness->advance(0.1);
        waitForRequests("GET", plansPath, 1);
    }
    // Cards are looked up by the plan's id written as text, so a plan with id -4 is found under
    // "-4". The result is null when there is no such card.
    ui::View* card(int64_t id) const { return harness->findById(std::to_string(id)); }
    // The card is used without a null check, so it must be on screen. Its colour must equal system
    // blue at a tenth of full opacity.
    bool highlighted(int64_t id) const {
        return card(id)->backgroundColor() == ui::Color::systemBlue().withAlphaComponent(0.1);
    }
    // The tap succeeds even with no plan chosen, so the button is there from the start and the
    // screen itself decides whether an order goes out.
    void pay() {
        ASSERT_TRUE(harness->tap("立即开通"));
        harness->advance(0.1);
    }
};

TEST_F(VipRenewTest, PlansShowAsCardsPricedToTheCentAndTheHighlightFollowsTheTap) {
    open();
    EXPECT_EQ(navigation->topViewController()->title(), "续费会员");
    for (const char* text : {"月度会员", "30天", "¥99.99", "季度会员", "90天", "¥0.50", "年度会员", "一年", "¥99.00"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_EQ(harness->findAllByText("¥99.00").size(), 1u) << "99.99 is not cut to 99";
    EXPECT_FALSE(harness->findByText("¥0.00")) << "nor 0.5 to 0";
    for (int64_t id : {1, 2, 3}) {
        ASSERT_TRUE(card(id));
        EXPECT_EQ(card(id)->backgroundColor(), ui::Color::systemGray5()) << "nothing chosen at first";
    }
    pay();
    EXPECT_TRUE(backend().requests("POST", purchasePath).empty()) << "no plan, no order";

    for (int64_t chosen : {2, 3}) {
        SCOPED_TRACE(chosen);
        ASSERT_TRUE(harness->tap(card(chosen)));
        // All three cards are compared after each tap, so a highlight left on the previous card
        // fails as well.
        for (int64_t id : {1, 2, 3}) EXPECT_EQ(highlighted(id), id == chosen) << id;
    }
    ASSERT_TRUE(harness->tap(card(3)));
    EXPECT_TRUE(highlighted(3)) << "tapping the chosen card keeps it";
    EXPECT_TRUE(harness->snapshot("vip/renew.png"));
}

TEST_F(VipRenewTest, PricesBeyondTheIntegerRangeAndBrokenListsDoNotFail) {
    // This list comes as a bare array without the envelope, and the screen must read it too. The
    // price 1e20 is beyond the largest 64-bit integer, about 9.2e18, so formatting by way of an
    // integer would not give these digits. The negative id and price check that the sign survives.
    open(MockReply::json(json::array({plan(-4, "超大套餐", "永久", 1e20), plan(5, "负价套餐", "1天", -2.7)})));
    EXPECT_TRUE(harness->findByText("¥100000000000000000000.00"));
    EXPECT_TRUE(harness->findByText("¥-2.70"));
    ASSERT_TRUE(harness->tap(card(-4)));
    EXPECT_TRUE(highlighted(-4));

    // The first stack is dropped and its request forgotten; otherwise the wait inside open() would
    // be met by the earlier read.
    navigation.reset();
    backend().clearRequests();
    json broken = samplePlans;
    broken[1].erase("price");
    open(MockReply::envelope(broken));
    EXPECT_FALSE(card(1)) << "one plan without a price fails the whole list";
    EXPECT_TRUE(harness->toastTexts().empty());
}

// The cases share one screen with plan 2 chosen, so each also shows that the one before left the
// screen ready for another order.
TEST_F(VipRenewTest, AnOrderOpensItsPayPageOnlyForAWebAddress) {
    struct Case {
        const char* name;
        MockReply reply;
        std::vector<std::string> opened;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"an http pay page",
         MockReply::envelope({{"order_id", "V1"}, {"pay_url", "http://127.0.0.1:9/pay/vip/V1"}}),
         {"http://127.0.0.1:9/pay/vip/V1"},
         {}},
        {"an empty pay link", MockReply::json({{"order_id", "V2"}, {"pay_url", ""}}), {}, {}},
        {"another scheme", MockReply::envelope({{"order_id", "V3"}, {"pay_url", "javascript:alert(1)"}}), {}, {}},
        {"a refusal in the envelope", MockReply::envelope(nullptr, 4002, "套餐已下架"), {}, {"套餐已下架"}},
        {"a refusal without a message", MockReply::json({{"code", 4003}}), {}, {"请求失败"}},
    };
    open();
    ASSERT_TRUE(harness->tap(card(2)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts and recorded requests from the previous case are cleared, so the comparisons
        // below see this case alone.
        Toast::hide();
        backend().clearRequests();
        backend().on("POST", purchasePath, c.reply);
        // The list of opened addresses keeps growing over the cases. Remembering its length lets
        // the test compare just the part added by this one.
        const std::size_t openedBefore = harness->openedURLs().size();
        pay();
        waitForRequests("POST", purchasePath, 1);
        harness->advance(1);
        const auto sent = backend().requests("POST", purchasePath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].json(), (json{{"plan_id", 2}})) << "the id as a number, alone";
        const std::vector<std::string> opened(harness->openedURLs().begin() + static_cast<long>(openedBefore),
                                              harness->openedURLs().end());
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(harness->toastTexts(), c.toasts);
        EXPECT_FALSE(harness->presented<ui::SafariViewController>()) << "the browser stand-in closes itself";
        EXPECT_EQ(navigation->topViewController()->title(), "续费会员");
    }
}

TEST_F(VipRenewTest, OneOrderAtATime) {
    auto reply = std::make_shared<testsupport::MockGate>();
    backend().on("POST", purchasePath,
                 MockReply(MockReply::envelope({{"order_id", "V9"}, {"pay_url", "https://127.0.0.1:9/pay/vip/V9"}}))
                     .heldUntil(reply));
    open();
    ASSERT_TRUE(harness->tap(card(1)));
    pay();
    waitForRequests("POST", purchasePath, 1);
    // The first reply is still held behind the gate, so this press falls in the middle of an order
    // and must send nothing.
    pay();
    harness->waitForRepliesOnTheirWay();
    EXPECT_EQ(backend().requests("POST", purchasePath).size(), 1u) << "no second order while the first is out";
    reply->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->advance(1);
    EXPECT_EQ(backend().requests("POST", purchasePath).size(), 1u);
    EXPECT_EQ(harness->openedURLs(), std::vector<std::string>{"https://127.0.0.1:9/pay/vip/V9"});
}

// Shown again, the plans are read again: the plan picked stays picked by its id (and is the one
// ordered), and the answer of the read before, coming late, is dropped.
TEST_F(VipRenewTest, ShownAgainThePlansAreReadAgainAndThePickFollowsThePlan) {
    open();
    ASSERT_TRUE(harness->tap(card(2)));
    auto first = std::make_shared<testsupport::MockGate>();
    // This is the answer to the second read. It is held back and names a plan found in no other
    // list, so its appearance would show that an outdated answer was used.
    backend().on("GET", plansPath, MockReply::envelope(json::array({plan(9, "旧套餐", "1天", 1)})).heldUntil(first));
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    coverAndUncover();
    // The second request must already have been given the held reply before the route is changed;
    // otherwise it could pick up the newer list.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("GET", plansPath,
                 MockReply::envelope(json::array({plan(4, "周卡", "7天", 9.9), plan(2, "季度会员", "90天", 0.8)})));
    coverAndUncover();
    // Three reads are expected: the one from open(), the one still held and the one just made.
    waitForRequests("GET", plansPath, 3);
    settle();
    // The newest list is already on screen when the older answer is let go, so the two arrive in
    // the reverse of the order in which they were asked for.
    first->open();
    settle();
    EXPECT_FALSE(harness->findByText("旧套餐")) << "the late answer of the read before is dropped";
    ASSERT_TRUE(card(2));
    EXPECT_TRUE(highlighted(2));
    EXPECT_FALSE(highlighted(4));
    EXPECT_TRUE(harness->findByText("¥0.80"));
    // What matters here is the plan id in the order, so the reply carries an address that is
    // neither http nor https.
    backend().on("POST", purchasePath, MockReply::envelope({{"order_no", "R1"}, {"pay_url", "ftp://nowhere"}}));
    pay();
    waitForRequests("POST", purchasePath, 1);
    EXPECT_EQ(backend().requests("POST", purchasePath).at(0).json()["plan_id"], 2);
}

} // namespace
