/*
 * Exercises the product detail screen: the picture carousel, the quantity stepper, adding to the
 * cart, buying at once, a failed load with its retry, and the repeated read when the screen is
 * shown again. The back end is scripted before the screen is pushed, since the load starts from
 * there. Adding and buying both send the same POST to the cart; buying goes on to the order
 * confirmation once that POST has succeeded. Gates keep chosen replies out, so that taps or newer
 * reads can come in between.
 */
#include <gtest/gtest.h>

#include "TradeFixture.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Trade/OrderConfirmViewController.h"
#include "Views/Trade/ProductDetailViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"

namespace {

using namespace tradetest;

constexpr const char* productPath = "/trade/products/{id}";
constexpr const char* addToCartPath = "/trade/cart";

class ProductDetailTest : public TradeScreenTest {
protected:
    // Takes the id for the screen from the product itself, so the pushed page and the scripted
    // answer cannot disagree. The count taken beforehand lets a test open several products in
    // turn.
    void open(const json& product) {
        backend().on("GET", productPath, mall::ok(product));
        const std::size_t before = backend().requests("GET", productPath).size();
        push(std::make_shared<ProductDetailViewController>(product["id"].get<int64_t>()));
        waitForRequests("GET", productPath, before + 1);
    }
    ui::PageControl* pages() const { return harness->find<ui::PageControl>(); }
    // Reached through the page control: the scroll view is the first subview of the parent they
    // share. Moving another view in front of it there breaks this helper, and a screen without a
    // page control cannot use it.
    ui::ScrollView* carousel() const {
        return dynamic_cast<ui::ScrollView*>(pages()->superview()->subviews().front().get());
    }
    // Reads the view at index 1 next to the minus button, so the number has to stay the second
    // subview of the stepper.
    std::string quantity() const {
        return ScreenHarness::text(*harness->findById("product.minus")->superview()->subviews()[1]).value_or("");
    }
    bool failurePlaceholderShows() const { return shows("加载失败"); }
};

TEST_F(ProductDetailTest, ShowsTheProductWithOneCarouselPagePerPicture) {
    struct Case {
        const char* name;
        json images;
        int pageCount;
    };
    // Null means that the images field is left as mall::product makes it. With nothing to show the
    // carousel still has one page, not zero.
    const Case cases[] = {
        {"no images", nullptr, 1},
        {"empty images", json::array(), 1},
        {"three images", json{"http://127.0.0.1/a.png", "http://127.0.0.1/b.png", "http://127.0.0.1/c.png"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json product = mall::product(9);
        product["price"] = 99;
        product["original_price"] = 199;
        product["stock"] = 3;
        product["sales_count"] = 12;
        if (!c.images.is_null()) product["images"] = c.images;
        open(product);
        EXPECT_EQ(navigation->topViewController()->title(), "商品详情");
        EXPECT_EQ(backend().requests("GET", productPath).back().path, "/trade/products/9");
        for (const char* text : {"¥99.00", "¥199.00", "商品9", "库存: 3", "已售: 12", "暂无描述", "商品描述"})
            EXPECT_TRUE(shows(text)) << text;
        EXPECT_EQ(pages()->numberOfPages(), c.pageCount);
        EXPECT_EQ(carousel()->subviews().size(), static_cast<std::size_t>(c.pageCount));
        // The scrollable width is one viewport per page: three pictures make three widths, and no
        // pictures make one.
        EXPECT_DOUBLE_EQ(carousel()->contentSize().width, c.pageCount * carousel()->bounds().width());
    }
    // Uses the screen of the last case, with three pages. An offset of 1.5 widths tells the two
    // ways of counting apart: truncating gives page 1, rounding would give 2.
    harness->scrollTo(*carousel(), {carousel()->bounds().width() * 1.5, 0});
    EXPECT_EQ(pages()->currentPage(), 1) << "truncated toward zero";
    harness->scrollTo(*carousel(), {carousel()->bounds().width() * 2, 0});
    EXPECT_EQ(pages()->currentPage(), 2);
    EXPECT_TRUE(harness->snapshot("trade/product-detail.png"));
}

TEST_F(ProductDetailTest, TheStepperStopsAtOneAndItsQuantityIsSent) {
    json product = mall::product(9);
    // Kept below the quantity reached later, so that a cap at the stock would show.
    product["stock"] = 2;
    open(product);
    harness->tap(harness->findById("product.minus"));
    EXPECT_EQ(quantity(), "1");
    // Starting from 1, four taps give 5; the minus tap before them had no effect.
    for (int i = 0; i < 4; ++i) harness->tap(harness->findById("product.plus"));
    EXPECT_EQ(quantity(), "5") << "the stock does not cap it";
    auto added = std::make_shared<testsupport::MockGate>();
    backend().on("POST", addToCartPath, MockReply(mall::done()).heldUntil(added));
    harness->tap("加入购物车");
    // The second tap below has to fall while the first add is unanswered.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap("加入购物车");
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", addToCartPath).size(), 1u) << "taps while the add is out are ignored";
    added->open();
    EXPECT_EQ(backend().requests("POST", addToCartPath)[0].json(), (json{{"product_id", 9}, {"quantity", 5}}));
    waitFor([&] { return toastShows("已加入购物车"); }, "the success toast");
    // A successful add leaves the stepper where the user put it and does not set it back to 1.
    EXPECT_EQ(quantity(), "5");
}

TEST_F(ProductDetailTest, AFailedAddShowsItsErrorOnlyAndBuyingPushesTheConfirmationOnlyAfterASuccess) {
    open(mall::product(9));
    backend().on("POST", addToCartPath,
                 std::vector<MockReply>{mall::failure("库存不足"), mall::failure("库存不足"), mall::done()});
    harness->tap("加入购物车");
    waitForRequests("POST", addToCartPath, 1);
    EXPECT_TRUE(toastShows("库存不足"));
    EXPECT_FALSE(failurePlaceholderShows()) << "the product did load";
    harness->tap("立即购买");
    waitForRequests("POST", addToCartPath, 2);
    // The product page and the controller beneath it: the failed purchase pushed nothing.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_FALSE(failurePlaceholderShows());
    harness->tap("立即购买");
    waitForRequests("POST", addToCartPath, 3);
    harness->advance(1);
    EXPECT_TRUE(dynamic_cast<OrderConfirmViewController*>(navigation->topViewController()));
    EXPECT_FALSE(toastShows("已加入购物车"));
}

TEST_F(ProductDetailTest, BuyingNowOrdersThisProductAloneAtTheQuantityOfTheTap) {
    open(mall::product(9));
    // Two taps take the quantity from 1 to 3, the number expected in the add, the confirmation and
    // the order.
    for (int i = 0; i < 2; ++i) harness->tap(harness->findById("product.plus"));
    // The cart holds a selected keyboard, and this product's line holds two more from before.
    auto added = std::make_shared<testsupport::MockGate>();
    backend().on("POST", addToCartPath, MockReply(mall::done()).heldUntil(added));
    // The cart's line for product 9 holds 5, the 3 just added plus 2 from before, and is not
    // selected, while the keyboard is. A confirmation built from the cart's selection or its
    // quantities would fail the checks below.
    backend().on("GET", "/trade/cart",
                 mall::ok(json{mall::cartLine(1, 1, "机械键盘", 299, 1), mall::cartLine(2, 9, "商品9", 9, 5, false)}));
    backend().on("GET", "/trade/addresses", mall::ok(json{mall::address(4, "丁", true)}));
    backend().on("GET", "/trade/coupons", mall::ok(json::array()));
    backend().on("GET", "/user/balance", mall::ok(mall::balance(0)));
    backend().on("POST", "/trade/orders", mall::ok(mall::order(77, 0)));
    backend().on("GET", "/trade/orders", mall::ok(json::array()));
    harness->tap("立即购买");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Tapped while the add is held: a purchase that read the stepper again after the reply would
    // order 4 instead of 3.
    harness->tap(harness->findById("product.plus"));
    added->open();
    waitForRequests("POST", addToCartPath, 1);
    EXPECT_EQ(backend().requests("POST", addToCartPath)[0].json(), (json{{"product_id", 9}, {"quantity", 3}}));
    waitForRequests("GET", "/trade/cart", 1);
    waitFor([&] { return table() && table()->numberOfRows(1) > 0; }, "the confirmation's lines");
    settle();
    ASSERT_EQ(table()->numberOfRows(1), 1) << "the keyboard stays in the cart";
    EXPECT_EQ(rowTexts(1, 0), (std::vector<std::string>{"商品9", "¥9.00", "x3"}));
    // Nine times 3 pieces; the 299 of the keyboard must not be part of it.
    EXPECT_EQ(textsIn(harness->findByText("应付金额:")->superview()).at(1), "¥27.00");
    harness->advance(1);
    ASSERT_TRUE(harness->tap("提交订单"));
    waitForRequests("POST", "/trade/orders", 1);
    // The order carries the quantity of the tap, neither the 5 of the cart's line nor the
    // stepper's later value.
    EXPECT_EQ(backend().requests("POST", "/trade/orders")[0].json()["items"],
              (json{{{"product_id", 9}, {"quantity", 3}}}));
}

TEST_F(ProductDetailTest, AFailedLoadShowsThePlaceholderAndTapsSendNothing) {
    // The refusal is held until the bar has been tapped while the product loads.
    const auto refused = std::make_shared<testsupport::MockGate>();
    backend().on(
        "GET", productPath,
        std::vector<MockReply>{MockReply(mall::failure("商品不存在")).heldUntil(refused), mall::ok(mall::product(9))});
    push(std::make_shared<ProductDetailViewController>(9));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // The tap itself has to land, which its result confirms; the count of zero POSTs further down
    // then shows that the screen ignored it, not that the button was missing.
    EXPECT_TRUE(harness->tap("加入购物车"));
    EXPECT_TRUE(harness->tap("立即购买"));
    refused->open();
    waitForRequests("GET", productPath, 1);
    waitFor([&] { return failurePlaceholderShows(); }, "the refusal");
    EXPECT_TRUE(harness->toastTexts().empty()) << "the placeholder says it, once";
    EXPECT_TRUE(failurePlaceholderShows());
    EXPECT_FALSE(shows("加入购物车")) << "the bar leaves with the product that is not there";
    EXPECT_FALSE(shows("商品描述"));
    // Leaves time for a POST that was put off until the load ended, before counting that there was
    // none.
    settle();
    EXPECT_EQ(backend().requests("POST", addToCartPath).size(), 0u);

    // The retry gets the second scripted reply, and the bar comes back together with the product.
    harness->tap("重试");
    waitForRequests("GET", productPath, 2);
    EXPECT_FALSE(failurePlaceholderShows());
    EXPECT_TRUE(shows("商品9"));
    EXPECT_TRUE(shows("加入购物车"));
}

// Shown again (back from the order confirmation), the product is read again quietly: the price and
// the struck price follow the answer (a struck price the product no longer has goes), and the late
// reply of a read made before a newer one changes nothing.
TEST_F(ProductDetailTest, ShownAgainTheProductIsReadAgainAndTheNewestAnswerWins) {
    json first = mall::product(9);
    first["price"] = 99;
    first["original_price"] = 199;
    open(first);
    settle();
    ASSERT_TRUE(shows("¥199.00"));
    // Puts an empty controller over the product page and takes it off again, which makes the page
    // appear anew and read its product.
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    auto earlier = std::make_shared<MockGate>();
    // Price 77 occurs in the held answer alone, so seeing it on screen proves that the late reply
    // was applied.
    json stale = first;
    stale["price"] = 77;
    backend().on("GET", productPath, MockReply(mall::ok(stale)).heldUntil(earlier));
    coverAndUncover();
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the product is read again";
    EXPECT_TRUE(shows("¥99.00")) << "what shows stays while the read is out";

    json now = first;
    now["price"] = 120;
    // A null original price has to remove the struck label already on screen, not just leave it
    // unset.
    now["original_price"] = nullptr;
    // Replaces the reply for later reads; the one already held keeps its own answer of 77.
    backend().on("GET", productPath, mall::ok(now));
    coverAndUncover();
    waitFor([&] { return shows("¥120.00"); }, "the product of now");
    EXPECT_FALSE(shows("¥199.00")) << "no struck price the product no longer has";
    earlier->open();
    // The late reply has to have arrived, and the layout run after it, or a wrong change to the
    // price could go unseen.
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_TRUE(shows("¥120.00"));
    EXPECT_FALSE(shows("¥77.00")) << "the earlier read's late reply is dropped";
    EXPECT_TRUE(shows("加入购物车"));
}

} // namespace
