/*
 * Puts the package purchase screen through its paces with canned replies and simulated touches,
 * from loading the list to the toast that follows a purchase. A test registers its replies on the
 * shared mock back end, opens the screen above a plain one, chooses a row, then taps the purchase
 * button and answers the confirmation. What it checks is the state of the views, the depth of the
 * navigation stack and the requests the back end recorded. Simulated time moves by explicit
 * advances, so each touch is followed by one before its effect is read. Later tests replace the
 * list's reply and uncover the screen to see what becomes of the choice.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Vip/VipPackagesViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* packagesPath = "/vip/packages";
constexpr const char* subscribePath = "/vip/subscribe";

// Without a description the key is left out altogether, rather than sent as null or empty.
// is_popular is false for every package built here, which the count of recommendation labels in
// the first test depends on.
json package(int64_t id, const char* name, int level, double price, int days, bool withDescription = true) {
    json p = {{"id", id},          {"name", name},       {"level", level}, {"price", price}, {"duration_days", days},
              {"points_bonus", 0}, {"is_popular", false}};
    if (withDescription) p["description"] = std::string(name) + "的专属权益";
    return p;
}

// Each id is its row plus one, so a request that sent the row in place of the id would be noticed.
// The prices 30 and 19.9 need zeros added to read "¥30.00" and "¥19.90", and the second package
// has no description.
const json samplePackages = json::array({package(1, "白银月卡", 1, 30, 30), package(2, "黄金季卡", 2, 19.9, 90, false),
                                         package(3, "钻石年卡", 3, 168, 365)});

const json subscribedStatus = {{"is_vip", 1}, {"level", 2}, {"total_days", 90}, {"remaining_days", 90}};

// The package list pushed above a plain first screen, its packages answered as given.
class VipPackagesTest : public posttest::PostScreenTest {
protected:
    // The reply is registered before the push because the screen asks for its packages once it is
    // shown. The plain controller underneath gives a successful purchase somewhere to return to. A
    // stack of two therefore means the package screen is still up, and a stack of one that it has
    // left.
    void open(MockReply packages = MockReply::envelope(samplePackages)) {
        backend().on("GET", packagesPath, std::move(packages));
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<VipPackagesViewController>(), false);
        harness->advance(0.1);
        waitForRequests("GET", packagesPath, 1);
    }
    ui::TableView* list() const { return harness->find<ui::TableView>(); }
    // The result is null both when no view carries the text and when the view found is not a
    // button, so a test asserts it before using it.
    ui::Button* subscribeButton() const { return dynamic_cast<ui::Button*>(harness->findByText("立即开通")); }
    // A failed ASSERT in a helper returns from the helper alone, and the calling test runs on with
    // no row chosen.
    void choose(int row) {
        ASSERT_TRUE(harness->tap(list()->cellForRowAt({0, row}).get()));
        harness->advance(0.3);
    }
    // The card of a row, and whether its dot shows.
    static ui::View& card(ui::TableViewCell& cell) { return *cell.contentView().subviews().at(0); }
    // Both helpers rely on the order of the cell's subviews, the card at 0 and the dot at 1. A
    // cell that adds a view before them needs these indices changed too.
    static bool dotShows(ui::TableViewCell& cell) { return !cell.contentView().subviews().at(1)->isHidden(); }
    // Taps "立即开通" and confirms.
    void buy() {
        // A row must have been chosen first, since the button is disabled until then. The half
        // second lets the alert come up before its action is picked.
        ASSERT_TRUE(harness->tap(subscribeButton()));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("确认"));
    }
};

// Before a choice the bar shows its prompt and a dimmed, disabled button. After each choice the
// dot, the card's border and the price in the bar must agree on the same row.
TEST_F(VipPackagesTest, ChoosingARowMovesTheMarkAndTheBarPrice) {
    open();
    ASSERT_EQ(list()->numberOfRows(0), 3);
    EXPECT_TRUE(harness->findByText("请选择套餐"));
    ASSERT_TRUE(subscribeButton());
    EXPECT_FALSE(ScreenHarness::isEnabled(*subscribeButton())) << "nothing to buy before a choice";
    EXPECT_DOUBLE_EQ(subscribeButton()->alpha(), 0.5);
    EXPECT_EQ(harness->findAllByText(" 推荐 ").size(), 3u) << "every row, whatever is_popular says";
    for (const char* text :
         {"白银月卡", "等级: LV.1", "白银月卡的专属权益", "¥30.00", "30天", "¥19.90", "90天", "等级: LV.3"})
        EXPECT_TRUE(harness->findByText(text)) << text;

    struct Case {
        int row;
        const char* barPrice;
    };
    // The rows are taken as 2, 0, 1, so the mark moves both up and down the list and never starts
    // from the row it is going to.
    for (const Case& c : {Case{2, "¥168.00"}, Case{0, "¥30.00"}, Case{1, "¥19.90"}}) {
        SCOPED_TRACE(c.row);
        choose(c.row);
        // All three rows are checked after each choice, because a mark left behind on the previous
        // row would not show in the chosen cell.
        for (int row = 0; row < 3; ++row) {
            auto cell = list()->cellForRowAt({0, row});
            ASSERT_TRUE(cell);
            const bool chosen = row == c.row;
            EXPECT_EQ(dotShows(*cell), chosen) << row;
            EXPECT_EQ(card(*cell).layer().borderWidth(), chosen ? 2 : 1) << row;
            EXPECT_EQ(card(*cell).layer().borderColor(), chosen ? AppColors::cyberCyan() : AppColors::border()) << row;
        }
        // A price occurs once in its own row and a second time in the bar when its package is
        // chosen. For row 2, "¥168.00" must be found twice; a single match leaves the pointer null
        // and the next assertion fails.
        ui::View* bar = harness->findAllByText(c.barPrice).size() == 2 ? harness->findByText(c.barPrice) : nullptr;
        ASSERT_TRUE(bar);
        EXPECT_FALSE(harness->findByText("请选择套餐"));
        EXPECT_TRUE(ScreenHarness::isEnabled(*subscribeButton()));
        EXPECT_DOUBLE_EQ(subscribeButton()->alpha(), 1.0);
    }
    EXPECT_TRUE(harness->snapshot("vip/packages.png"));
}

// Both cases run on one screen, so the second also shows that the message is built from the
// current choice and not kept from the first alert.
TEST_F(VipPackagesTest, TheConfirmationNamesThePackageAndItsPrice) {
    open();
    struct Case {
        int row;
        const char* message;
    };
    const Case cases[] = {
        {0, "您确定开通 白银月卡 套餐吗？\n费用：¥30.00"},
        {1, "您确定开通 黄金季卡 套餐吗？\n费用：¥19.90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        choose(c.row);
        ASSERT_TRUE(harness->tap(subscribeButton()));
        harness->advance(0.5);
        ui::AlertController* alert = harness->alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "确认开通");
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "取消");
        EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
        EXPECT_EQ(alert->actions()[1]->title(), "确认");
        // Cancelling closes the alert, which clears the way for the next pass to tap a row.
        ASSERT_TRUE(harness->chooseAlertAction("取消"));
    }
    EXPECT_TRUE(backend().requests("POST", subscribePath).empty()) << "cancelling buys nothing";
}

TEST_F(VipPackagesTest, ASuccessSaysSoAndLeaves) {
    backend().on("POST", subscribePath, MockReply::envelope(subscribedStatus));
    open();
    choose(1);
    buy();
    waitForRequests("POST", subscribePath, 1);
    const auto sent = backend().requests("POST", subscribePath);
    ASSERT_EQ(sent.size(), 1u);
    // Row 1 holds the package with id 2. The whole body is compared, so an extra field or an id
    // sent as a string would fail.
    EXPECT_EQ(sent[0].json(), (json{{"package_id", 2}, {"pay_method", "balance"}}));
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"开通成功"});
    // At this point the purchase has succeeded but the screen has not yet left, so its button can
    // still be found and pressed.
    ui::Button* leaving = subscribeButton();
    ASSERT_TRUE(leaving);
    // The event goes straight to the button instead of through a harness tap, so what is tested is
    // the screen's response to the press itself.
    leaving->sendActions(ui::ControlEvent::TouchUpInside);
    harness->advance(0.3);
    EXPECT_FALSE(harness->alert()) << "nothing more to buy on the way out";
    harness->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "back to the screen below";
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"开通成功"}) << "which shows the toast";
    EXPECT_EQ(backend().requests("POST", subscribePath).size(), 1u);
}

TEST_F(VipPackagesTest, AFailureToastsAndKeepsTheChoice) {
    backend().on("POST", subscribePath, MockReply::envelope(nullptr, 4001, "余额不足，请先充值"));
    open();
    choose(2);
    buy();
    waitForRequests("POST", subscribePath, 1);
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"余额不足，请先充值"});
    harness->advance(1);
    // The same further second that takes a successful purchase off the screen has passed, and both
    // controllers are still on the stack.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_TRUE(harness->findByText("¥168.00"));
    EXPECT_TRUE(dotShows(*list()->cellForRowAt({0, 2})));
    EXPECT_TRUE(ScreenHarness::isEnabled(*subscribeButton())) << "ready for another try";
}

TEST_F(VipPackagesTest, NoSecondPurchaseWhileOneIsAnswered) {
    auto answer = std::make_shared<testsupport::MockGate>();
    // The gate holds the reply back after the request has arrived, which keeps the purchase
    // pending for as long as the test needs. The reply is a failure, so the screen stays and a
    // second attempt can follow.
    backend().on("POST", subscribePath, MockReply(MockReply::envelope(nullptr, 5000, "稍后再试")).heldUntil(answer));
    open();
    choose(0);
    buy();
    waitForRequests("POST", subscribePath, 1);
    // The tap itself must land, so the missing alert below comes from the screen declining the
    // press and not from a touch that hit nothing.
    ASSERT_TRUE(harness->tap(subscribeButton()));
    harness->advance(0.5);
    EXPECT_FALSE(harness->alert()) << "no second confirmation while the first purchase runs";
    answer->open();
    waitFor([&] { return toastShows("稍后再试"); }, "the purchase's answer");
    EXPECT_EQ(backend().requests("POST", subscribePath).size(), 1u);

    ASSERT_TRUE(harness->tap(subscribeButton()));
    harness->advance(0.5);
    EXPECT_TRUE(harness->alert()) << "once answered, the user may try again";
}

// The failure page says it, once, and nothing is offered to buy under it.
TEST_F(VipPackagesTest, AFailedListLeavesNothingToBuy) {
    open(MockReply::envelope(nullptr, 500, "套餐加载失败"));
    // Either outcome is accepted: no table at all, or a table with no rows.
    EXPECT_TRUE(!list() || list()->numberOfRows(0) == 0) << "no package to choose";
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->findByText("请选择套餐"));
    EXPECT_FALSE(subscribeButton());
}

// Shown again, the packages are read again: the package chosen stays chosen by what it is, not by
// its place, with the price the list now gives it, and "立即开通" buys that package; a package no
// longer on offer takes the choice with it.
TEST_F(VipPackagesTest, ShownAgainTheChoiceFollowsThePackageNotItsRow) {
    open();
    ASSERT_EQ(list()->numberOfRows(0), 3);
    choose(1);
    ASSERT_TRUE(harness->findByText("¥19.90"));
    // The new list tells id from row. Row 1 was package 2 and is now package 3 at 168, while
    // package 2 has moved to row 2 and costs 25. A choice kept by row would show "¥168.00" and
    // order package 3.
    backend().on("GET", packagesPath,
                 MockReply::envelope(json::array({package(4, "体验周卡", 1, 6, 7), package(3, "钻石年卡", 3, 168, 365),
                                                  package(2, "黄金季卡", 2, 25, 90, false)})));
    // Pushing a plain controller and popping it again makes the package screen disappear and
    // reappear, which is what starts the new read.
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    coverAndUncover();
    // The count includes the read made by open(). A recorded request does not mean its answer is
    // on screen yet, hence the settling that follows.
    waitForRequests("GET", packagesPath, 2);
    settle();
    EXPECT_TRUE(harness->findAllByText("¥25.00").size() == 2u) << "the row and the bar, at the price of now";
    backend().on("POST", subscribePath, MockReply::envelope(subscribedStatus));
    buy();
    waitForRequests("POST", subscribePath, 1);
    EXPECT_EQ(backend().requests("POST", subscribePath).at(0).json()["package_id"], 2) << "the package chosen";
}

TEST_F(VipPackagesTest, APackageNoLongerOnOfferTakesTheChoiceWithIt) {
    open();
    choose(1);
    // Package 2 was chosen and the new list holds package 1 alone, so neither the id nor the old
    // row 1 exists any more. The bar must go back to its prompt instead of passing the choice to
    // the package that is left.
    backend().on("GET", packagesPath, MockReply::envelope(json::array({package(1, "白银月卡", 1, 30, 30)})));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", packagesPath, 2);
    settle();
    EXPECT_TRUE(harness->findByText("请选择套餐"));
    EXPECT_FALSE(ScreenHarness::isEnabled(*subscribeButton()));
}

} // namespace
