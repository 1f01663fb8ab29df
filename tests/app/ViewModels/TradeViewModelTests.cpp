/*
 * Runs TradeViewModel against a mock back end and checks what it sends, what it keeps and the
 * order in which it reports. A test scripts the reply for a route, calls the model, waits until
 * the shared `log` holds a given number of callback entries, then compares the log, the last
 * request and the model's state. Replies arrive later, so nothing that depends on one may be
 * checked before that wait. The log grows until a test clears it, so a wait without a clear counts
 * the earlier entries too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/TradeViewModel.h"
#include "support/MallSamples.h"

namespace {

using testsupport::MockReply;
namespace mall = testsupport::mall;
using Strings = std::vector<std::string>;

class TradeViewModelTest : public FeedViewModelTest<TradeViewModel> {
protected:
    // Keeps the model's order and any duplicates, so comparing with `idRange` also catches a page
    // appended twice or in the wrong place.
    std::vector<int64_t> productIds() const {
        std::vector<int64_t> ids;
        for (const auto& product : model->products) ids.push_back(product.id);
        return ids;
    }
    // At least one product request must have been recorded already, because `back()` on an empty
    // list is undefined. Call it after a wait has shown that the load ran.
    testsupport::RecordedRequest lastProductRequest() const {
        return harness->backend().requests("GET", "/trade/products").back();
    }
};

TEST_F(TradeViewModelTest, PagesMoveOnOnlyAfterASuccessAndStopAfterAShortOne) {
    struct Step {
        int firstId;
        int count;
        const char* pageAskedFor;
        std::vector<int64_t> ids;
        bool hasMoreData;
    };
    // The page size is 20, and the model compares the count received with it. 20 posts leave more
    // to come, 25 still count as a full page, and 19 end the list. The ids add up as 20, then 20 +
    // 25 = 45, then 45 + 19 = 64.
    const Step steps[] = {
        {1, 20, "1", idRange(1, 20), true},
        {21, 25, "2", idRange(1, 45), true},
        {46, 19, "3", idRange(1, 64), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pageAskedFor);
        log.clear();
        backend().on("GET", "/trade/products", mall::ok(mall::products(step.firstId, step.count)));
        model->loadProducts();
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
        const auto request = lastProductRequest();
        EXPECT_EQ(request.queryValue("page"), step.pageAskedFor);
        EXPECT_EQ(request.queryValue("page_size"), "20");
        // Without a keyword or a category the parameters must be missing from the query
        // altogether.
        EXPECT_FALSE(request.queryValue("keyword"));
        EXPECT_FALSE(request.queryValue("category_id"));
        EXPECT_EQ(productIds(), step.ids);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
}

TEST_F(TradeViewModelTest, ARefreshEmptiesAtOnceAndAFailedOneLeavesItEmptyOnPageOne) {
    backend().on("GET", "/trade/products", mall::ok(mall::products(1, 20)));
    model->loadProducts();
    ASSERT_TRUE(waitForLog(4));

    backend().on("GET", "/trade/products", mall::failure("网络错误"));
    log.clear();
    // The second argument asks for a refresh, which starts again at page 1 and drops the 20
    // products already held.
    model->loadProducts("耳机", true);
    EXPECT_TRUE(model->products.empty()) << "emptied before the reply";
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 网络错误"}));
    EXPECT_EQ(lastProductRequest().queryValue("page"), "1");
    EXPECT_EQ(lastProductRequest().queryValue("keyword"), "耳机");
    EXPECT_TRUE(model->products.empty());
    // A failure says nothing about where the list ends, so the model must still allow another
    // load.
    EXPECT_TRUE(model->hasMoreData);

    backend().on("GET", "/trade/products", mall::ok(mall::products(1, 3)));
    model->loadProducts();
    // The log was not cleared after the failed refresh, so its 3 entries count along with the 4 of
    // this load.
    ASSERT_TRUE(waitForLog(7));
    EXPECT_EQ(lastProductRequest().queryValue("page"), "1") << "the failed page is asked for again";
}

TEST_F(TradeViewModelTest, ACategoryReloadsPageOneWithoutTheKeyword) {
    backend().on("GET", "/trade/products", mall::ok(mall::products(1, 20)));
    model->loadProducts("键盘");
    ASSERT_TRUE(waitForLog(4));
    // First a category is chosen, then the choice is taken back. With no category the
    // `category_id` parameter must vanish from the request, and "键盘" must not come back in either
    // round.
    for (std::optional<int64_t> category : {std::optional<int64_t>(7), std::optional<int64_t>()}) {
        log.clear();
        model->selectCategory(category);
        EXPECT_TRUE(model->products.empty());
        ASSERT_TRUE(waitForLog(4));
        const auto request = lastProductRequest();
        EXPECT_EQ(request.queryValue("page"), "1");
        EXPECT_FALSE(request.queryValue("keyword"));
        EXPECT_EQ(request.queryValue("category_id"),
                  category ? std::optional<std::string>(std::to_string(*category)) : std::nullopt);
        EXPECT_EQ(model->selectedCategoryId, category);
    }
}

TEST_F(TradeViewModelTest, APageOfASupersededQueryIsDropped) {
    auto superseded = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/trade/products", MockReply(mall::ok(mall::products(100, 20))).heldUntil(superseded));
    model->loadProducts();
    // The first request must have taken the gated reply before the route is scripted anew, or it
    // could be answered with the second query's products.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("GET", "/trade/products", mall::ok(mall::products(1, 5)));
    model->selectCategory(3);
    EXPECT_TRUE(model->isLoadingProducts());
    // Two "loading" entries, "loaded" and "success" make four. The closing "update" is the fifth,
    // and the settling below leaves time for it before the whole log is compared.
    ASSERT_TRUE(waitForLog(4));
    EXPECT_FALSE(model->isLoadingProducts()) << "the superseded page no longer counts";
    settle();
    // The first query's page lands after the new one's.
    superseded->open();
    settle();
    EXPECT_EQ(productIds(), idRange(1, 5)) << "the first query's page is not appended";
    EXPECT_FALSE(model->hasMoreData);
    // Both queries announce loading, but one set of results follows. A dropped page that still
    // reported would add entries here.
    EXPECT_EQ(log, (Strings{"loading", "loading", "loaded", "success", "update"}));
}

TEST_F(TradeViewModelTest, CategoriesAndDetailsKeepWhatTheyHadOnFailure) {
    // A list of replies is served in order, so the first call to each route succeeds and the
    // second fails.
    backend().on(
        "GET", "/trade/categories",
        std::vector<MockReply>{mall::ok({mall::category(1, "外设"), mall::category(2, "服饰")}), mall::failure()});
    backend().on("GET", "/trade/products/{id}", std::vector<MockReply>{mall::ok(mall::product(9)), mall::failure()});
    model->loadCategories();
    model->loadProductDetail(9);
    ASSERT_TRUE(waitForLog(6));
    model->loadCategories();
    model->loadProductDetail(10);
    // Six entries from the successful round are still in the log, and the two failures add four.
    ASSERT_TRUE(waitForLog(10));
    EXPECT_EQ(model->categories.size(), 2u);
    ASSERT_TRUE(model->currentProduct);
    EXPECT_EQ(model->currentProduct->id, 9);
    // Product 10 really was asked for, so product 9 is still shown because the failure left it
    // alone and not because no request went out.
    EXPECT_EQ(backend().requests("GET", "/trade/products/{id}").back().path, "/trade/products/10");
}

TEST_F(TradeViewModelTest, AddingToTheCartAnswersBeforeTheCallbacks) {
    struct Case {
        MockReply reply;
        std::optional<int> quantity;
        const char* quantitySent;
        Strings log;
    };
    // Without a quantity the model sends 1, and without a completion no answer is logged. With
    // one, the answer falls between "loading" and "loaded", whether the call succeeded or not.
    const Case cases[] = {
        {mall::done(), std::nullopt, "1", {"loading", "loaded", "success", "update"}},
        {mall::done(), 3, "3", {"loading", "answer yes", "loaded", "success", "update"}},
        {mall::failure("库存不足"), 2, "2", {"loading", "answer no", "loaded", "error 库存不足"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantitySent);
        log.clear();
        backend().on("POST", "/trade/cart", c.reply);
        // The completion writes to the same log as the model's callbacks, which is what makes
        // their relative order visible.
        auto answer = [this](bool added) { log.push_back(added ? "answer yes" : "answer no"); };
        if (c.quantity) model->addToCart(42, *c.quantity, answer);
        else model->addToCart(42);
        ASSERT_TRUE(waitForLog(c.log.size()));
        EXPECT_EQ(log, c.log);
        const auto body = backend().requests("POST", "/trade/cart").back().json();
        EXPECT_EQ(body["product_id"], 42);
        EXPECT_EQ(std::to_string(body["quantity"].get<int>()), c.quantitySent);
    }
}

} // namespace
