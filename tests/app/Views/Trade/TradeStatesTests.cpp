/*
 * Opens the mall's screens over canned replies and checks what they show when a list is empty,
 * when the network is down, and when names and amounts are very long. A test sets its routes or
 * goes offline first, then opens the screen, waits until the back end has seen the expected number
 * of requests, settles, and only then looks at texts and takes a snapshot. The order matters,
 * because a screen begins to load as it is opened and a snapshot taken early would catch it half
 * filled. The request counts run up over a whole test, so a test that opens a screen twice counts
 * from where it stood.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/Toast.h"
#include "Views/Trade/AddressListViewController.h"
#include "Views/Trade/CartViewController.h"
#include "Views/Trade/OrderConfirmViewController.h"
#include "Views/Trade/OrderDetailViewController.h"
#include "Views/Trade/OrderListViewController.h"
#include "Views/Trade/ProductDetailViewController.h"
#include "Views/Trade/ProductListViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/TableView.h"
#include "support/MallSamples.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;
namespace mall = testsupport::mall;

// The same strings set a route and count its requests, so both must use one spelling. `{id}`
// matches the id in a real path: opening product 9 is answered by the route for
// `/trade/products/{id}`.
constexpr const char* stateProductsPath = "/trade/products";
constexpr const char* stateCartPath = "/trade/cart";
constexpr const char* stateOrdersPath = "/trade/orders";
constexpr const char* stateAddressesPath = "/trade/addresses";
constexpr const char* stateProductPath = "/trade/products/{id}";
constexpr const char* stateOrderPath = "/trade/orders/{id}";
constexpr const char* statePayPath = "/trade/orders/{id}/pay";

// The mall's screens, opened from the Me tab, in the states users meet: nothing to show, the
// network down, a long name with a ten-digit price, the address form with the keyboard up.
class TradeStatesTest : public testsupport::StateScreenTest {
protected:
    // The replies to the first load have to be routed before this call, since opening the screen
    // starts that load.
    void open(std::shared_ptr<ui::ViewController> screen) { showInTab(std::move(screen), 4); }

    // Looks for a placeholder that is visible, not merely present, so one that a screen keeps
    // hidden in its tree does not count.
    bool placeholderShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    // Visibility is part of the search here too; a hidden error view left over after a successful
    // retry must read as no error.
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }
    // Takes the table the search finds and then asks whether it is visible. With no table at all
    // the answer is false, so callers can use it on a page that never built one.
    bool listShows() const {
        const ui::TableView* table = harness->find<ui::TableView>();
        return table && ScreenHarness::isVisible(*table);
    }

    // The order confirmation over `cart`, `addresses` and no coupon; the cart comes last, so that
    // the others are shown with it.
    void openConfirmation(const json& cart, const json& addresses) {
        // The gate holds back only the cart's reply. Addresses, coupons and balance are answered
        // at once, which fixes an order that would otherwise depend on timing.
        auto cartGate = std::make_shared<testsupport::MockGate>();
        backend().on("GET", stateCartPath, MockReply(mall::ok(cart)).heldUntil(cartGate));
        backend().on("GET", stateAddressesPath, mall::ok(addresses));
        backend().on("GET", "/trade/coupons", mall::ok(json::array()));
        backend().on("GET", "/user/balance", mall::ok(mall::balance(0)));
        open(std::make_shared<OrderConfirmViewController>());
        // First the request must have arrived, then its reply must be held, then the other replies
        // must have been worked through. Opening the gate before that would let the cart overtake
        // them.
        waitForRequests("GET", stateCartPath, 1);
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        ASSERT_TRUE(harness->waitUntilQuiet());
        cartGate->open();
        // The page reads ¥0.00 until the cart's lines are counted, so the disappearance of that
        // text marks the cart's arrival. A cart whose payable is zero would therefore never get
        // past this wait.
        waitFor([&] { return !harness->shows("¥0.00"); }, "the cart");
        settle();
    }
};

// ---- The goods ---------------------------------------------------------------------------------

TEST_F(TradeStatesTest, ProductsNoneYet) {
    // Categories are answered with two entries while the products are empty, so the placeholder
    // has to come from the missing goods and not from a page without any data.
    backend().on("GET", "/trade/categories", mall::ok(json{mall::category(3, "外设"), mall::category(4, "服饰")}));
    backend().on("GET", stateProductsPath, mall::ok(json::array()));
    open(std::make_shared<ProductListViewController>());
    // Waiting for the request before settling matters: a screen that has not asked for anything
    // yet would also look settled.
    waitForRequests("GET", stateProductsPath, 1);
    settle();
    EXPECT_TRUE(placeholderShows());
    EXPECT_TRUE(harness->shows("暂无商品"));
    EXPECT_TRUE(snapshotState(*harness, "trade/products-empty", true));
}

TEST_F(TradeStatesTest, ProductsOffline) {
    // The network goes before the screen opens, so that even the first load fails and there are no
    // earlier goods to fall back on.
    goOffline();
    open(std::make_shared<ProductListViewController>());
    // The request is repeated before the screen gives up, so the error does not show at once; this
    // wait carries the test through those repeats.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); })) << "the page says the load failed";
    EXPECT_FALSE(placeholderShows()) << "not \"no goods\"";
    EXPECT_TRUE(snapshotState(*harness, "trade/products-offline", true));
}

TEST_F(TradeStatesTest, ProductsWithALongNameAndATenDigitPrice) {
    json goods = mall::products(1, 3);
    goods[0]["name"] = longName;
    // Money is sent as a floating-point number and counts as integers. The figure is 1234567890,
    // which a double holds exactly; in a 32-bit float it would become 1234567936 and the text
    // checked below would differ.
    goods[0]["price"] = static_cast<double>(longFigure);
    goods[0]["sales_count"] = longFigure;
    // The second product gets only a long original price, so its own price keeps its usual length
    // beside it.
    goods[1]["original_price"] = static_cast<double>(longFigure);
    backend().on("GET", "/trade/categories", mall::ok(json{mall::category(3, "外设")}));
    backend().on("GET", stateProductsPath, mall::ok(goods));
    open(std::make_shared<ProductListViewController>());
    waitForRequests("GET", stateProductsPath, 1);
    settle();
    EXPECT_TRUE(harness->shows("¥1234567890.00")) << "the price in full";
    EXPECT_TRUE(snapshotState(*harness, "trade/products-long", true));
}

// ---- The cart ----------------------------------------------------------------------------------

TEST_F(TradeStatesTest, CartEmpty) {
    backend().on("GET", stateCartPath, mall::ok(json::array()));
    open(std::make_shared<CartViewController>());
    // The cart is read twice on opening, the second time as the screen appears. Waiting for one
    // request only would let the second reply land during the checks.
    waitForRequests("GET", stateCartPath, 2);
    settle();
    EXPECT_TRUE(placeholderShows());
    EXPECT_TRUE(harness->shows("购物车空空"));
    EXPECT_TRUE(snapshotState(*harness, "trade/cart-empty", true));
}

TEST_F(TradeStatesTest, CartOffline) {
    goOffline();
    open(std::make_shared<CartViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); })) << "the page says the load failed";
    // The load as the screen appears fails as well, and leaves the placeholder as it is.
    letRepeatsRunOut();
    // Asked again after the second load has failed too: a later failure must not replace the error
    // with the empty cart.
    EXPECT_TRUE(errorShows());
    EXPECT_FALSE(placeholderShows()) << "not \"the cart is empty\"";
    EXPECT_TRUE(snapshotState(*harness, "trade/cart-offline", true));

    // Back online, the retry brings the lines.
    NetworkService::setBaseURLOverride(backend().baseURL());
    // The route has to stand before the retry is tapped, since the tap sends the request.
    backend().on("GET", stateCartPath, mall::ok(json{mall::cartLine(1, 11, "游戏耳机", 99.5, 2)}));
    ASSERT_TRUE(harness->tap("重试"));
    // One request is enough here, because those made offline never reached this back end and are
    // not in its count.
    waitForRequests("GET", stateCartPath, 1);
    settle();
    EXPECT_FALSE(errorShows());
    EXPECT_TRUE(harness->shows("游戏耳机"));
    // The number on the button counts lines, not pieces: this cart has one line with a quantity of
    // 2.
    EXPECT_TRUE(harness->shows("去结算(1)"));
}

TEST_F(TradeStatesTest, CartWithALongNameAndATenDigitPrice) {
    // The ordinary second line makes the total differ from the long price, so the two can be told
    // apart on the page.
    backend().on("GET", stateCartPath,
                 mall::ok(json{mall::cartLine(1, 11, longName, static_cast<double>(longFigure), 1),
                               mall::cartLine(2, 12, "游戏耳机", 99.5, 2)}));
    open(std::make_shared<CartViewController>());
    waitForRequests("GET", stateCartPath, 2);
    settle();
    EXPECT_TRUE(harness->shows("¥1234567890.00")) << "the line's price in full";
    // 1234567890 × 1 + 99.5 × 2 = 1234568089. The 199 added at the low end would be lost or
    // rounded if the sum were kept with too few digits.
    EXPECT_TRUE(harness->shows("¥1234568089.00")) << "the total in full";
    EXPECT_TRUE(snapshotState(*harness, "trade/cart-long", true));
}

// ---- The orders --------------------------------------------------------------------------------

TEST_F(TradeStatesTest, OrdersNoneYet) {
    backend().on("GET", stateOrdersPath, mall::ok(json::array()));
    open(std::make_shared<OrderListViewController>());
    waitForRequests("GET", stateOrdersPath, 1);
    settle();
    // Both checks are needed: the first says that a placeholder is visible, the second that it
    // speaks of orders.
    EXPECT_TRUE(placeholderShows());
    EXPECT_TRUE(harness->shows("暂无订单"));
    EXPECT_TRUE(snapshotState(*harness, "trade/orders-empty", true));
}

TEST_F(TradeStatesTest, OrdersOffline) {
    goOffline();
    open(std::make_shared<OrderListViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); })) << "the page says the load failed";
    // An empty list and a failed load both leave no rows, so the page has to tell them apart by
    // which view it shows.
    EXPECT_FALSE(placeholderShows()) << "not \"no orders\"";
    EXPECT_TRUE(snapshotState(*harness, "trade/orders-offline", true));
}

TEST_F(TradeStatesTest, OrdersWithALongNameAndATenDigitTotal) {
    json order = mall::order(1, 0, 2, static_cast<double>(longFigure), static_cast<double>(longFigure));
    // The order number becomes "T" followed by the ten digits twice, 21 characters in all.
    order["order_no"] = "T" + std::to_string(longFigure) + std::to_string(longFigure);
    order["items"][0]["product_name"] = longName;
    order["items"][0]["price"] = static_cast<double>(longFigure);
    backend().on("GET", stateOrdersPath, mall::ok(json{order, mall::order(2, 3)}));
    open(std::make_shared<OrderListViewController>());
    waitForRequests("GET", stateOrdersPath, 1);
    settle();
    // Matches a part of a text, so the words around the amount do not matter as long as its digits
    // are whole.
    EXPECT_TRUE(harness->findContainingText("1234567890.00")) << "the total in full";
    EXPECT_TRUE(snapshotState(*harness, "trade/orders-long", true));
}

// ---- The address form --------------------------------------------------------------------------

TEST_F(TradeStatesTest, AddressFormWithTheKeyboardUp) {
    backend().on("GET", stateAddressesPath, mall::ok(json{mall::address(1, "张三", true)}));
    open(std::make_shared<AddressListViewController>());
    waitForRequests("GET", stateAddressesPath, 1);
    settle();
    ASSERT_TRUE(harness->tap("+ 新增地址"));
    // Time on the manual clock has to pass for the form to come up; without this step the alert's
    // fields could be tapped while still moving.
    harness->advance(0.5);
    ASSERT_TRUE(harness->alert());
    // The form rises above the keyboard as it comes up: each field is tapped where it has settled.
    ASSERT_TRUE(harness->fillAlertTextField(0, "张三"));
    harness->advance(0.5);
    // Index 5 is the last of six fields, the one read back through `back()` below and the lowest
    // on the form, hence the likeliest to be covered.
    ASSERT_TRUE(harness->fillAlertTextField(5, "科技园南区高新南一道深圳湾科技生态园十栋A座三十八楼"));
    harness->advance(0.5);
    // The first field is read after the last one was typed in, which shows that moving between
    // fields kept its text.
    EXPECT_EQ(harness->alert()->textFields().front()->text(), "张三");
    EXPECT_EQ(harness->alert()->textFields().back()->text(), "科技园南区高新南一道深圳湾科技生态园十栋A座三十八楼");
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // Vertical positions grow downwards, so a view is clear of the keyboard when its `maxY` is at
    // most the keyboard's `minY`.
    const double keyboardTop = ui::Keyboard::shared().frame().minY();
    const auto& fields = harness->alert()->textFields();
    EXPECT_LE(ScreenHarness::frameInWindow(*fields.back()).maxY(), keyboardTop) << "the field being typed in shows";
    // The button is looked up before its frame is asked for; if it is missing, `&&` stops there
    // and the check fails instead of following a null pointer.
    EXPECT_TRUE(harness->findByText("保存") &&
                ScreenHarness::frameInWindow(*harness->findByText("保存")).maxY() <= keyboardTop)
        << "so does the button that saves it";
    EXPECT_TRUE(snapshotState(*harness, "trade/address-form-keyboard", true));
}

// ---- The address list --------------------------------------------------------------------------

TEST_F(TradeStatesTest, AddressesNoneYet) {
    backend().on("GET", stateAddressesPath, mall::ok(json::array()));
    open(std::make_shared<AddressListViewController>());
    waitForRequests("GET", stateAddressesPath, 1);
    settle();
    EXPECT_TRUE(placeholderShows());
    EXPECT_TRUE(harness->shows("暂无地址"));
    // The button for a new address must stay on an empty page, as it is the way to get a first
    // one.
    EXPECT_TRUE(harness->shows("+ 新增地址"));
    EXPECT_TRUE(snapshotState(*harness, "trade/addresses-empty", true));
}

TEST_F(TradeStatesTest, AddressesOffline) {
    goOffline();
    open(std::make_shared<AddressListViewController>());
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); })) << "the page says the load failed";
    EXPECT_FALSE(placeholderShows()) << "not \"no addresses\"";
    // The table has to be hidden as well, so that the error does not lie over an empty list.
    EXPECT_FALSE(listShows());
    EXPECT_TRUE(harness->shows("+ 新增地址")) << "an address can still be added";
    EXPECT_TRUE(snapshotState(*harness, "trade/addresses-offline", true));

    // Back online, the retry brings the addresses.
    NetworkService::setBaseURLOverride(backend().baseURL());
    backend().on("GET", stateAddressesPath, mall::ok(json{mall::address(1, "张三", true)}));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", stateAddressesPath, 1);
    settle();
    EXPECT_FALSE(errorShows());
    // The retry has to undo both changes: the error goes and the list comes back.
    EXPECT_TRUE(listShows());
    EXPECT_TRUE(harness->shows("张三"));
}

TEST_F(TradeStatesTest, AddressesWithALongNameAndAddress) {
    json address = mall::address(1, longName, true);
    // The name and the detail are both long, so the row has to cope with two long texts at once
    // while the second address stays ordinary.
    address["detail"] = longName;
    backend().on("GET", stateAddressesPath, mall::ok(json{address, mall::address(2, "李四")}));
    open(std::make_shared<AddressListViewController>());
    waitForRequests("GET", stateAddressesPath, 1);
    settle();
    EXPECT_TRUE(harness->shows("13800000001")) << "the phone number whole beside the long name";
    EXPECT_TRUE(snapshotState(*harness, "trade/addresses-long", true));
}

// ---- One product -------------------------------------------------------------------------------

TEST_F(TradeStatesTest, ProductDetailOffline) {
    goOffline();
    open(std::make_shared<ProductDetailViewController>(9));
    // This page is checked by the words it shows and not through `errorShows()`, so it passes
    // whatever kind of view carries them.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return harness->shows("加载失败"); }))
        << "the page says the load failed";
    EXPECT_FALSE(harness->shows("商品描述")) << "no empty cards behind it";
    EXPECT_FALSE(harness->shows("立即购买")) << "nothing to buy";
    EXPECT_TRUE(snapshotState(*harness, "trade/product-offline", true));
}

TEST_F(TradeStatesTest, ProductDetailWithALongNameAndATenDigitPrice) {
    json product = mall::product(9);
    product["name"] = longName;
    product["price"] = static_cast<double>(longFigure);
    // Twice the price is 2469135780, which is above the largest signed 32-bit integer, 2147483647;
    // it is sent as a double like the price.
    product["original_price"] = static_cast<double>(longFigure) * 2;
    product["stock"] = longFigure;
    product["sales_count"] = longFigure;
    backend().on("GET", stateProductPath, mall::ok(product));
    open(std::make_shared<ProductDetailViewController>(9));
    waitForRequests("GET", stateProductPath, 1);
    settle();
    EXPECT_TRUE(harness->shows(longName));
    EXPECT_TRUE(harness->shows("¥1234567890.00")) << "the price in full";
    // Stock and sales are integers and must read without decimals, unlike the price.
    EXPECT_TRUE(harness->shows("库存: 1234567890"));
    EXPECT_TRUE(harness->shows("已售: 1234567890"));
    EXPECT_TRUE(snapshotState(*harness, "trade/product-long", true));
}

// ---- One order ---------------------------------------------------------------------------------

TEST_F(TradeStatesTest, OrderDetailOffline) {
    goOffline();
    open(std::make_shared<OrderDetailViewController>(5));
    EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); })) << "the page says the load failed";
    EXPECT_FALSE(listShows()) << "no order of unknown status and zero amounts";
    EXPECT_FALSE(harness->shows("立即付款"));
    EXPECT_TRUE(snapshotState(*harness, "trade/order-detail-offline", true));

    // Back online, the retry brings the order.
    NetworkService::setBaseURLOverride(backend().baseURL());
    // Status 0 is the unpaid order: it brings both the "待付款" label and the pay button checked
    // below.
    backend().on("GET", stateOrderPath, mall::ok(mall::order(5, 0)));
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", stateOrderPath, 1);
    settle();
    EXPECT_FALSE(errorShows());
    EXPECT_TRUE(listShows());
    EXPECT_TRUE(harness->shows("待付款"));
    EXPECT_TRUE(harness->shows("立即付款"));
}

TEST_F(TradeStatesTest, OrderDetailWithALongNameAndATenDigitTotal) {
    // The payable is set 10 below the total, 1234567880 against 1234567890, so that finding one
    // amount cannot pass for the other.
    json order = mall::order(5, 0, 2, static_cast<double>(longFigure), static_cast<double>(longFigure) - 10);
    order["order_no"] = "T" + std::to_string(longFigure) + std::to_string(longFigure);
    order["items"][0]["product_name"] = longName;
    order["items"][0]["price"] = static_cast<double>(longFigure);
    order["address"]["name"] = longName;
    order["address"]["detail"] = longName;
    backend().on("GET", stateOrderPath, mall::ok(order));
    open(std::make_shared<OrderDetailViewController>(5));
    waitForRequests("GET", stateOrderPath, 1);
    settle();
    EXPECT_TRUE(harness->shows("¥1234567890.00")) << "the line's price and the total in full";
    EXPECT_TRUE(snapshotState(*harness, "trade/order-detail-long", true));
    // The payable is looked for only after scrolling, since it stands at the end of the list and
    // the long texts above push it down.
    scrollToEnd(*harness->find<ui::TableView>());
    EXPECT_TRUE(harness->shows("¥1234567880.00")) << "the payable in full";
    EXPECT_TRUE(snapshotState(*harness, "trade/order-detail-long-end"));
}

// ---- The order confirmation --------------------------------------------------------------------

TEST_F(TradeStatesTest, ConfirmationWithALongNameAndATenDigitTotal) {
    json address = mall::address(1, longName, true);
    address["detail"] = longName;
    // With a quantity of 1 and no coupon, the line's price and the payable are the same figure, so
    // one text stands for both.
    openConfirmation(json{mall::cartLine(1, 11, longName, static_cast<double>(longFigure), 1)}, json{address});
    EXPECT_TRUE(harness->shows("¥1234567890.00")) << "the price and the payable in full";
    EXPECT_TRUE(snapshotState(*harness, "trade/confirm-long", true));
}

TEST_F(TradeStatesTest, ConfirmationWithNoAddressYet) {
    openConfirmation(json{mall::cartLine(1, 11, "游戏耳机", 99.5, 2)}, json::array());
    EXPECT_TRUE(harness->shows("请选择收货地址"));
    // 99.5 × 2 = 199.00: the amount is worked out even though no address is chosen.
    EXPECT_TRUE(harness->shows("¥199.00"));
    EXPECT_TRUE(snapshotState(*harness, "trade/confirm-no-address", true));
}

TEST_F(TradeStatesTest, ConfirmationTheOrderRefused) {
    openConfirmation(json{mall::cartLine(1, 11, "游戏耳机", 99.5, 2)}, json{mall::address(1, "张三", true)});
    // Routes are kept apart by method as well as path: this one answers the POST that creates an
    // order, at the path whose GET lists them.
    backend().on("POST", stateOrdersPath, mall::failure("库存不足"));
    ASSERT_TRUE(harness->tap("提交订单"));
    waitForRequests("POST", stateOrdersPath, 1);
    waitFor([&] { return toastShows("库存不足"); }, "the refusal");
    EXPECT_FALSE(toastShows("订单创建成功"));
    // A successful order would leave this page, so the title of the top screen shows that the
    // refusal did not navigate away.
    EXPECT_EQ(navigation->topViewController()->title(), "确认订单") << "the order stays to be tried again";
    EXPECT_TRUE(harness->shows("¥199.00"));
    harness->advance(0.3); // the toast fades in
    EXPECT_TRUE(snapshotState(*harness, "trade/confirm-refused", true));
}

// ---- Paying an order ---------------------------------------------------------------------------

TEST_F(TradeStatesTest, PaymentFailedOrOffline) {
    struct Case {
        const char* name;
        bool offline;
        const char* toast;
    };
    const Case cases[] = {
        {"trade/payment-failed", false, "余额不足，请先充值"},
        {"trade/payment-offline", true, "网络"},
    };
    // Each case opens a new screen in the same test, so what the case before left behind has to be
    // cleared first: its toast, its network setting and its request count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        NetworkService::setBaseURLOverride(backend().baseURL());
        backend().on("GET", stateOrderPath, mall::ok(mall::order(5, 0)));
        backend().on("POST", statePayPath, mall::failure(c.toast));
        // Requests from earlier cases stay in the record, so the wait below asks for one more than
        // were there before opening. A fixed 1 would already be met in the second case.
        const std::size_t loads = backend().requests("GET", stateOrderPath).size();
        open(std::make_shared<OrderDetailViewController>(5));
        waitForRequests("GET", stateOrderPath, loads + 1);
        settle();
        // The network goes only after the order has loaded; going earlier would give the load
        // error instead of a page with a pay button.
        if (c.offline) goOffline();
        ASSERT_TRUE(harness->tap("立即付款"));
        // Serves both cases: a refusal comes with the first answer, while the offline payment may
        // have to run through its repeats first.
        EXPECT_TRUE(waitThroughRetries(*harness, [&] { return toastShows(c.toast); })) << "the failure";
        EXPECT_FALSE(toastShows("支付成功"));
        EXPECT_TRUE(harness->shows("待付款")) << "the order as it was";
        EXPECT_TRUE(harness->shows("立即付款")) << "ready for another try";
        harness->advance(0.3); // the toast fades in
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
    }
}

TEST_F(TradeStatesTest, OrderCancelledBeforeItWasPaid) {
    // Status 4 is the cancelled order; next to status 0 above, it must offer no payment.
    backend().on("GET", stateOrderPath, mall::ok(mall::order(5, 4)));
    open(std::make_shared<OrderDetailViewController>(5));
    waitForRequests("GET", stateOrderPath, 1);
    settle();
    EXPECT_TRUE(harness->shows("已取消"));
    EXPECT_FALSE(harness->shows("立即付款")) << "nothing left to pay";
    EXPECT_TRUE(snapshotState(*harness, "trade/order-cancelled", true));
}

} // namespace
