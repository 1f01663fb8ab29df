/*
 * Tests the product grid of the shop: the first page with its category chips, paging near the end,
 * searching, pulling to refresh, and the buttons and taps on the cards. Products come in pages
 * from one path, and the query of the latest request shows which page, keyword and category the
 * screen asked for. Paging is set off by telling the screen directly that an item is about to be
 * displayed, so it does not depend on the size of the window. Held replies create the states in
 * which an older page or a failure meets a newer request.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TradeFixture.h"
#include "Views/Trade/ProductDetailViewController.h"
#include "Views/Trade/ProductListViewController.h"
#include "Views/Trade/TradeProductCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"

namespace {

using namespace tradetest;

constexpr const char* productsPath = "/trade/products";

class ProductListTest : public TradeScreenTest {
protected:
    // Opening a screen causes two reads, the categories and the first page. Both are waited for,
    // counted from before the screen is created, so that repeated calls within one test stay
    // apart.
    void open(MockReply firstPage,
              const json& categories = json{mall::category(3, "外设"), mall::category(4, "服饰")}) {
        backend().on("GET", "/trade/categories", mall::ok(categories));
        backend().on("GET", productsPath, std::move(firstPage));
        const std::size_t pagesBefore = pageRequests();
        const std::size_t categoriesBefore = backend().requests("GET", "/trade/categories").size();
        screen = std::make_shared<ProductListViewController>();
        show(screen);
        waitForRequests("GET", productsPath, pagesBefore + 1);
        waitForRequests("GET", "/trade/categories", categoriesBefore + 1);
    }
    ui::CollectionView* grid() const { return harness->find<ui::CollectionView>(); }
    ui::SearchBar* searchBar() const { return harness->find<ui::SearchBar>(); }
    // Needs at least one recorded request, which opening a screen guarantees.
    testsupport::RecordedRequest lastPageRequest() { return backend().requests("GET", productsPath).back(); }
    std::size_t pageRequests() { return backend().requests("GET", productsPath).size(); }
    // As the grid does when a card comes into view.
    void display(int item) {
        ProductList::TradeProductCell cell;
        // The cell passed in is a throwaway that is not part of the grid; the index path is what
        // says how near the end the user is.
        screen->willDisplay(*grid(), cell, ui::IndexPath::forItem(item, 0));
    }
    // A card has its texts only while the grid holds a cell for it, so the item is scrolled into
    // view and laid out first.
    std::vector<std::string> cardTexts(int item) {
        grid()->scrollToItem(ui::IndexPath::forItem(item, 0), ui::CollectionViewScrollPosition::Top, false);
        harness->layout();
        return textsIn(grid()->cellForItemAt(ui::IndexPath::forItem(item, 0)).get());
    }
    // Return submits the text. Without that last step the bar is merely edited, which is a case of
    // its own further down.
    void search(const std::string& text) {
        harness->tap(&searchBar()->searchTextField());
        harness->replaceText(text);
        harness->pressReturn();
    }

    // Kept so that tests can call the screen's grid methods directly; a new opening replaces it.
    std::shared_ptr<ProductListViewController> screen;
};

TEST_F(ProductListTest, FirstLoadShowsChipsAndCards) {
    json products = mall::products(1, 3);
    products[0]["original_price"] = 199;
    products[0]["price"] = 99;
    products[0]["is_hot"] = true;
    // Equal to the price of 2 that product 2 already has, and an original price is struck through
    // only when it differs, as 199 does from 99.
    products[1]["original_price"] = 2;
    // Zero sales must read as a number and not make the text disappear.
    products[1]["sales_count"] = 0;
    open(mall::ok(products));
    EXPECT_EQ(navigation->topViewController()->title(), "商城");
    EXPECT_EQ(lastPageRequest().queryValue("page"), "1");
    EXPECT_FALSE(lastPageRequest().queryValue("keyword"));
    for (const char* chip : {"全部", "外设", "服饰"}) EXPECT_TRUE(shows(chip)) << chip;
    ASSERT_EQ(grid()->numberOfItems(0), 3);
    EXPECT_EQ(cardTexts(0), (std::vector<std::string>{" HOT ", "商品1", "¥99.00", "¥199.00", "已售 1"}));
    EXPECT_EQ(cardTexts(1), (std::vector<std::string>{"商品2", "¥2.00", "已售 0"})) << "no struck price, no badge";
    EXPECT_TRUE(harness->snapshot("trade/product-list.png"));
}

TEST_F(ProductListTest, PagingAsksForOnePageNearTheEndWhileMoreIsExpected) {
    open(mall::ok(mall::products(1, 20)));
    auto secondPage = std::make_shared<testsupport::MockGate>();
    // Nineteen products are one fewer than the full page of 20, which marks this page as the last.
    backend().on("GET", productsPath, MockReply(mall::ok(mall::products(21, 19))).heldUntil(secondPage));
    display(15);
    // The check that nothing was sent means something only after any request has had time to be
    // recorded.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(pageRequests(), 1u) << "item 15 is too far from the end";
    // Three cards near the end come into view while page 2 is held; together they may cause one
    // request.
    display(16);
    display(17);
    display(19);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(pageRequests(), 2u) << "one page at a time";
    EXPECT_EQ(lastPageRequest().queryValue("page"), "2");
    EXPECT_FALSE(lastPageRequest().queryValue("keyword")) << "no search, no keyword";
    secondPage->open();
    waitFor([&] { return grid()->numberOfItems(0) == 39; }, "page 2");
    // Item 38 is the last of 20 + 19 = 39, so nearness to the end alone would call for page 3.
    display(38);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(pageRequests(), 2u) << "a short page ends the paging";
}

// A page that failed holds paging until the user moves the grid, which forwards only the cards
// coming into view: a drag at the end then asks for that page again.
TEST_F(ProductListTest, AfterAFailedPageADragAsksForItAgain) {
    open(mall::ok(mall::products(1, 20)));
    waitFor([&] { return grid()->numberOfItems(0) == 20; }, "page 1");
    backend().on("GET", productsPath, mall::failure("服务器开小差了"));
    // Sends the request for page 2 that fails.
    display(19);
    waitForRequests("GET", productsPath, 2);
    ASSERT_TRUE(harness->waitUntilQuiet());
    settle();
    // Cards coming into view again near the end must not repeat the failed request, or a broken
    // connection would be asked without pause.
    display(18);
    display(19);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(pageRequests(), 2u) << "after a failure paging waits for the user";
    EXPECT_EQ(grid()->numberOfItems(0), 20) << "the cards stay";

    backend().on("GET", productsPath, mall::ok(mall::products(21, 5)));
    ui::CollectionView& cards = *grid();
    // Moves the grid to its end. The lower limit of zero covers content shorter than the grid,
    // where the difference would be negative.
    cards.setContentOffset({0, std::max(0.0, cards.contentSize().height - cards.bounds().height())});
    harness->layout();
    const core::Rect frame = ScreenHarness::frameInWindow(cards);
    harness->drag({frame.midX(), frame.midY()}, {frame.midX(), frame.midY() + 40});
    // Five more cards join the 20 that stayed: page 2 was asked for again and not skipped.
    waitFor([&] { return grid()->numberOfItems(0) == 25; }, "page 2 after the drag");
    EXPECT_EQ(lastPageRequest().queryValue("page"), "2");
}

// Every page of the list is of the keyword last searched: a chip or a pull keeps it, and a text
// typed into the bar but not searched changes nothing.
TEST_F(ProductListTest, KeywordsFollowSearchChipsAndPulls) {
    // The keyword and category expected of the first page after the action, then the keyword
    // expected of page 2. A missing value means that the parameter must not be sent.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::optional<std::string> keyword;
        std::optional<std::string> category;
        std::optional<std::string> nextPageKeyword;
    };
    // Only an empty text counts as no search: two blanks are sent as they were typed, without
    // trimming.
    const Case cases[] = {
        {"typed search", [this] { search("耳机"); }, "耳机", std::nullopt, "耳机"},
        {"blank search", [this] { search(""); }, std::nullopt, std::nullopt, std::nullopt},
        {"two blanks", [this] { search("  "); }, "  ", std::nullopt, "  "},
        {"chip after a search",
         [this] {
             search("键盘");
             harness->tap("外设");
         },
         "键盘", "3", "键盘"},
        {"pull after a search",
         [this] {
             search("鼠标");
             harness->pullToRefresh(*grid());
         },
         "鼠标", std::nullopt, "鼠标"},
        {"edited but not submitted",
         [this] {
             harness->tap(&searchBar()->searchTextField());
             // Replaced but not submitted, so the pull that follows must ask without a keyword.
             harness->replaceText("未提交");
             harness->pullToRefresh(*grid());
         },
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case, so that no keyword or chip from the case before carries
        // over.
        open(mall::ok(mall::products(1, 20)));
        const std::size_t before = pageRequests();
        c.act();
        waitForRequests("GET", productsPath, before + 1);
        waitFor([&] { return grid() && grid()->numberOfItems(0) == 20; }, "the new first page");
        const auto request = lastPageRequest();
        EXPECT_EQ(request.queryValue("page"), "1");
        EXPECT_EQ(request.queryValue("keyword"), c.keyword);
        EXPECT_EQ(request.queryValue("category_id"), c.category);
        // Counted again because the actions differ in how many reads they cause: a search alone
        // makes one, a search followed by a chip makes two.
        const std::size_t count = pageRequests();
        display(19);
        waitForRequests("GET", productsPath, count + 1);
        EXPECT_EQ(lastPageRequest().queryValue("page"), "2");
        EXPECT_EQ(lastPageRequest().queryValue("keyword"), c.nextPageKeyword);
        EXPECT_EQ(lastPageRequest().queryValue("category_id"), c.category);
    }
}

TEST_F(ProductListTest, AStalePageAfterAChipTapIsNotAppended) {
    open(mall::ok(mall::products(1, 20)));
    auto stalePage = std::make_shared<testsupport::MockGate>();
    // Page 2 of the unfiltered list, with ids from 100 on, is held while the chip changes the
    // query.
    backend().on("GET", productsPath, MockReply(mall::ok(mall::products(100, 20))).heldUntil(stalePage));
    display(19);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("GET", productsPath, mall::ok(mall::products(200, 5)));
    harness->tap("服饰");
    // The third request: page 1, the held page 2, and the first page of the chip's category.
    waitForRequests("GET", productsPath, 3);
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_EQ(grid()->numberOfItems(0), 5);
    // The page asked for before the tap lands after the chip's first page.
    stalePage->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    // Appending the late page would make 25 cards out of the 5.
    EXPECT_EQ(grid()->numberOfItems(0), 5);
    EXPECT_EQ(cardTexts(0).at(0), "商品200");
    EXPECT_TRUE(dynamic_cast<ui::Button*>(harness->findByText("服饰"))->isSelected());
}

TEST_F(ProductListTest, AnEmptyPageShowsThePlaceholderAndCellsNeverReadPastTheList) {
    // Six cards, so that item 3 is valid in the old list and past the end of the emptied one.
    open(mall::ok(mall::products(1, 6)));
    auto refused = std::make_shared<testsupport::MockGate>();
    backend().on("GET", productsPath, MockReply(mall::failure("网络错误")).heldUntil(refused));
    harness->tap("服饰");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // While another category's first page is out the list is empty, whatever the grid still shows.
    auto cell = screen->cellForItemAt(*grid(), ui::IndexPath::forItem(3, 0));
    EXPECT_TRUE(cell) << "a blank card, nothing read past the list";
    // The grid may still report a tap on a card that the list behind it no longer has; the tap
    // must be dropped.
    screen->didSelectItemAt(*grid(), ui::IndexPath::forItem(3, 0));
    harness->advance(1);
    // The list is the only controller in the stack here.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "a tap past the list opens nothing";
    refused->open();
    waitFor([&] { return shows("重试"); }, "the failure");
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";

    backend().on("GET", productsPath, mall::ok(json::array()));
    harness->tap("外设");
    waitFor([&] { return shows("暂无商品"); }, "the empty state");
    EXPECT_TRUE(shows("换个分类试试吧"));
    // With an empty answer the grid is gone from the screen, not just without cards.
    EXPECT_FALSE(grid());
}

// A pull reads page 1 of the same query again: the cards stay while it is out and when it fails,
// and its answer replaces them.
TEST_F(ProductListTest, APullKeepsTheCardsUntilItsAnswerReplacesThem) {
    open(mall::ok(mall::products(1, 6)));
    auto refused = std::make_shared<MockGate>();
    backend().on("GET", productsPath, MockReply(mall::failure("网络错误")).heldUntil(refused));
    harness->pullToRefresh(*grid());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Unlike a chip tap, which empties the list at once, a pull leaves the old cards in place
    // until there is an answer.
    EXPECT_EQ(grid()->numberOfItems(0), 6) << "the cards stay while the pull is out";
    refused->open();
    waitFor([&] { return toastShows("网络错误"); }, "the failure");
    ASSERT_TRUE(grid());
    EXPECT_EQ(grid()->numberOfItems(0), 6) << "a failed pull keeps the cards";
    EXPECT_EQ(cardTexts(0).at(0), "商品1");

    backend().on("GET", productsPath, mall::ok(mall::products(50, 2)));
    harness->pullToRefresh(*grid());
    // Two cards, not eight: the answer takes the place of the six and is not added to them.
    waitFor([&] { return grid()->numberOfItems(0) == 2; }, "the pull's page 1");
    EXPECT_EQ(cardTexts(0).at(0), "商品50");
    EXPECT_EQ(lastPageRequest().queryValue("page"), "1");
}

TEST_F(ProductListTest, TheCartButtonAddsOnePieceAndACardOpensItsPage) {
    open(mall::ok(mall::products(7, 2)));
    // The first tap on the cart button succeeds and the second is refused.
    backend().on("POST", "/trade/cart", std::vector<MockReply>{mall::done(), mall::failure("库存不足")});
    // Looks the button up on each call, because the grid can hand out another cell after a scroll
    // or a layout.
    auto addButton = [&] {
        grid()->scrollToItem(ui::IndexPath::forItem(0, 0), ui::CollectionViewScrollPosition::Top, false);
        harness->layout();
        auto card = grid()->cellForItemAt(ui::IndexPath::forItem(0, 0));
        // Every visible card has a button with this id. The right one has the card three levels
        // above it, so adding a container to the cell breaks the match.
        for (ui::View* view : harness->findAllById("product.addToCart"))
            if (view->superview()->superview()->superview() == card.get()) return view;
        // The cast gives both return statements the same type; a bare nullptr would stop the
        // lambda's return type from being deduced.
        return static_cast<ui::View*>(nullptr);
    };
    harness->tap(addButton());
    waitForRequests("POST", "/trade/cart", 1);
    EXPECT_TRUE(toastShows("已加入购物车"));
    const json body = backend().requests("POST", "/trade/cart")[0].json();
    EXPECT_EQ(body["product_id"], 7);
    EXPECT_EQ(body["quantity"], 1);
    // Removes the first message, so that the check for its absence after the refused add is not
    // met by what was left on screen.
    Toast::hide();
    harness->advance(1);
    harness->tap(addButton());
    waitForRequests("POST", "/trade/cart", 2);
    EXPECT_TRUE(toastShows("库存不足"));
    EXPECT_FALSE(toastShows("已加入购物车"));

    // Taps the second card away from its cart button, which is what opens the product's page.
    grid()->tapItem(ui::IndexPath::forItem(1, 0));
    harness->advance(1);
    EXPECT_TRUE(dynamic_cast<ProductDetailViewController*>(navigation->topViewController()));
}

} // namespace
