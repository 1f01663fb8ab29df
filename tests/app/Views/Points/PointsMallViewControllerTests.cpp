#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Points/PointsMallViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* mallBalancePath = "/points/balance";
constexpr const char* mallProductsPath = "/points/products";
constexpr const char* redeemPath = "/points/redeem";

json mallProduct(int64_t id, const char* name, int points) {
    return {{"id", id}, {"name", name}, {"description", "说明"}, {"points", points}, {"type", "virtual"}};
}

class PointsMallTest : public posttest::PostScreenTest {
protected:
    void open(MockReply balance, MockReply products) {
        backend().on("GET", mallBalancePath, std::move(balance));
        backend().on("GET", mallProductsPath, std::move(products));
        show(std::make_shared<PointsMallViewController>());
        waitForRequests("GET", mallProductsPath, 1);
        waitForRequests("GET", mallBalancePath, 1);
    }
    ui::CollectionView* grid() const { return harness->find<ui::CollectionView>(); }
    int items() const { return grid() ? grid()->numberOfItems(0) : -1; }
    std::size_t sent(const char* method, const char* path) { return backend().requests(method, path).size(); }
};

TEST_F(PointsMallTest, ShowsThePointsAndTheProducts) {
    json withPicture = mallProduct(2, "战队徽章 · 金属材质限量版，附赠收藏证书与专属编号", 1200);
    withPicture["image_url"] = "http://127.0.0.1:9/none.png";
    open(MockReply::envelope(1200), MockReply::envelope(json::array({mallProduct(1, "改名卡", 500), withPicture})));
    EXPECT_TRUE(harness->findByText("当前积分: 1200"));
    ASSERT_EQ(items(), 2);
    EXPECT_TRUE(harness->findByText("改名卡"));
    EXPECT_TRUE(harness->findByText("500 积分"));
    EXPECT_TRUE(harness->findByText("1200 积分"));
    EXPECT_EQ(grid()->cellForItemAt({0, 1})->frame().height(), 180) << "a long name keeps the card's height";
    EXPECT_TRUE(harness->snapshot("points/mall.png"));
}

TEST_F(PointsMallTest, RedeemingAsksFirstAndOnlyATrueAnswerIsDone) {
    open(MockReply::json(300), MockReply::json(json::array({mallProduct(7, "改名卡", 500)})));
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "改名卡");
    EXPECT_EQ(alert->message(), "确定用 500 积分兑换？");
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    settle();
    EXPECT_EQ(sent("POST", redeemPath), 0u) << "cancelling sends nothing";

    struct Case {
        const char* name;
        MockReply reply;
        const char* toast;
        bool reloads;
    };
    const Case cases[] = {
        {"true", MockReply::envelope(true), "兑换成功", true},
        {"false", MockReply::envelope(false), "兑换失败，请稍后再试", false},
        {"refused in the envelope", MockReply::envelope(nullptr, 400, "积分不足"), "积分不足", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("POST", redeemPath, c.reply);
        const std::size_t productLoads = sent("GET", mallProductsPath);
        const std::size_t balanceLoads = sent("GET", mallBalancePath);
        const std::size_t redeems = sent("POST", redeemPath);
        ASSERT_TRUE(harness->tap("改名卡"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("兑换"));
        waitForRequests("POST", redeemPath, redeems + 1);
        EXPECT_EQ(backend().requests("POST", redeemPath).back().json(), (json{{"product_id", 7}}));
        EXPECT_TRUE(toastShows(c.toast));
        if (c.reloads) {
            waitForRequests("GET", mallProductsPath, productLoads + 1);
            waitForRequests("GET", mallBalancePath, balanceLoads + 1);
        }
        EXPECT_EQ(sent("GET", mallProductsPath), productLoads + (c.reloads ? 1 : 0));
        EXPECT_EQ(sent("GET", mallBalancePath), balanceLoads + (c.reloads ? 1 : 0));
        EXPECT_TRUE(harness->findByText("当前积分: 300"));
    }
}

TEST_F(PointsMallTest, AListWithABadProductIsNoListAndARedemptionKeepsWhatShows) {
    json noType = mallProduct(2, "战队徽章", 1200);
    noType.erase("type");
    open(MockReply::envelope(nullptr, 500, "维护中"),
         MockReply::envelope(json::array({mallProduct(1, "改名卡", 500), noType})));
    EXPECT_FALSE(harness->findByText("改名卡")) << "a list with a bad product is no list";
    EXPECT_FALSE(harness->findContainingText("当前积分")) << "no balance, no line";

    navigation.reset();
    open(MockReply::envelope(80), MockReply::envelope(json::array({mallProduct(1, "改名卡", 500)})));
    ASSERT_EQ(items(), 1);
    backend().on("GET", mallProductsPath, MockReply::envelope(json::array({noType})));
    auto redeemed = std::make_shared<testsupport::MockGate>();
    backend().on("POST", redeemPath, MockReply::envelope(true).heldUntil(redeemed));
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("兑换"));
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("兑换")) << "asked again while the first is on its way";
    waitForRequests("POST", redeemPath, 1);
    redeemed->open();
    settle();
    EXPECT_EQ(sent("POST", redeemPath), 1u) << "one redemption at a time";
    waitFor([&] { return sent("GET", mallProductsPath) >= 3; }, "the reload");
    settle();
    EXPECT_EQ(items(), 1) << "a reload that does not read keeps the grid";
}

} // namespace
