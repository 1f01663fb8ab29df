/*
 * Drives PointsViewModel against a mock back end through paged products, paged ledger records, the
 * balance and the exchange of a product. A test registers a reply for a path, calls the model,
 * waits until the log holds a number of lines and then checks the log, which pins the callbacks
 * and their order. Completion answers go into that same log, so it has to be empty before a step
 * whose lines are counted. Gates hold replies back where loads must overlap or the model must go
 * first. Recorded requests pile up, so checks take the last one or count from an earlier size.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/PointsViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

using Strings = std::vector<std::string>;

constexpr const char* productsPath = "/points/products";
constexpr const char* recordsPath = "/points/records";
constexpr const char* balancePath = "/user/balance";
constexpr const char* exchangePath = "/points/exchange";

// `count` products with the ids first, first + 1, ...
json pointsProducts(int64_t first, int count) {
    // Starting from an explicit array matters for a count of 0: the loop adds nothing and the
    // reply still carries [], the empty page, where a default json value would be null.
    json list = json::array();
    for (int64_t id = first; id < first + count; ++id)
        list.push_back({{"id", id},
                        {"name", "商品" + std::to_string(id)},
                        {"points_price", 100},
                        {"stock", 5},
                        {"exchange_count", 0}});
    return list;
}

// The rows differ in nothing but their id, so a test tells two replies apart by first id and row
// count.
json ledgerEntries(int64_t first, int count) {
    json list = json::array();
    for (int64_t id = first; id < first + count; ++id)
        list.push_back({{"id", id},
                        {"change_type", "earn"},
                        {"change_amount", 10},
                        {"balance_after", 10},
                        {"reason", "签到"},
                        {"created_at", "2026-03-05 14:07:00"}});
    return list;
}

// Only the points vary; the other amounts are fixed because no test here checks them.
json balanceOf(int64_t points) {
    return {{"balance", 12.5}, {"points", points}, {"total_recharge", 0}, {"total_spent", 0}};
}

// The ids a list should hold, in order: idRange(1, 3) gives 1, 2, 3, and a count of 0 gives an
// empty vector.
std::vector<int64_t> idRange(int64_t first, int count) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id < first + count; ++id) ids.push_back(id);
    return ids;
}

class PointsViewModelTest : public viewmodeltest::ViewModelTest<PointsViewModel> {
protected:
    // Keeps the order and any duplicates of the model's list, so comparing with idRange fails on a
    // page that landed twice as well as on a missing row.
    std::vector<int64_t> productIds() const {
        std::vector<int64_t> ids;
        for (const auto& product : model->pointsProducts) ids.push_back(product.id);
        return ids;
    }
    // Lists the page of each recorded GET for the path, oldest first. A request without a page
    // shows up as "?" instead of being skipped, so positions still match the requests sent.
    Strings pagesAskedFor(const char* path) const {
        Strings pages;
        for (const auto& request : harness->backend().requests("GET", path))
            pages.push_back(request.queryValue("page").value_or("?"));
        return pages;
    }
    // Runs one load that is expected to succeed. The log is cleared first because the wait counts
    // lines from zero; leftovers would satisfy it before the reply is in.
    void loadProducts(bool refresh, const MockReply& reply) {
        log.clear();
        backend().on("GET", productsPath, reply);
        model->loadPointsProducts(refresh);
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
    }
    // Writes the answer into the log the callbacks use, which lets a test check whether it came
    // before or after them. It captures the fixture, not the model, so it stays valid after the
    // model is reset.
    std::function<void(bool)> recordAnswer() {
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
};

TEST_F(PointsViewModelTest, PagesFollowTheReplyLengthAndARefreshStartsOver) {
    EXPECT_FALSE(model->balance);
    EXPECT_TRUE(model->pointsProducts.empty());
    EXPECT_TRUE(model->pointsRecords.empty());
    EXPECT_EQ(model->currentPage, 1);
    EXPECT_TRUE(model->hasMoreData);

    // One load and the state expected right after it. The last three fields describe the model
    // after the reply, while pageAskedFor is what the request carried before it.
    struct Step {
        const char* name;
        bool refresh;
        int64_t firstId;
        int count;
        const char* pageAskedFor;
        int64_t currentPage;
        bool hasMoreData;
        std::size_t rows;
    };
    // A page of 20 rows, the size asked for, means there may be more; 19 or 0 rows end the list.
    // Rows add up until a refresh: 20, then 20 + 19 = 39, still 39 after the empty page, then 20
    // again.
    const Step steps[] = {
        {"a full page", false, 1, 20, "1", 2, true, 20},
        {"a short page", false, 21, 19, "2", 3, false, 39},
        {"an empty page still moves on", false, 40, 0, "3", 4, false, 39},
        {"a refresh replaces the list", true, 1, 20, "1", 2, true, 20},
        {"a refresh with nothing", true, 1, 0, "1", 2, false, 0},
    };
    // The steps share one model and depend on their order: the second asks for page 2 only because
    // the first moved currentPage from 1 to 2.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        loadProducts(step.refresh, MockReply::envelope(pointsProducts(step.firstId, step.count)));
        const auto request = backend().requests("GET", productsPath).back();
        EXPECT_EQ(request.queryValue("page"), step.pageAskedFor);
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(request.queryValue("category"), std::nullopt);
        EXPECT_EQ(model->pointsProducts.size(), step.rows);
        EXPECT_EQ(model->currentPage, step.currentPage);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
}

// Two full pages come first so that the refresh has something to lose: 40 rows and a currentPage
// of 3.
TEST_F(PointsViewModelTest, ARefreshEmptiesAtOnceAndAFailedOneLeavesItEmpty) {
    loadProducts(false, MockReply::envelope(pointsProducts(1, 20)));
    loadProducts(false, MockReply::envelope(pointsProducts(21, 20)));

    log.clear();
    backend().on("GET", productsPath, MockReply::envelope(nullptr, 500, "服务器维护中"));
    model->loadPointsProducts(true);
    // Checked before anything waits for the reply, so the emptying must happen inside the call
    // itself.
    EXPECT_TRUE(model->pointsProducts.empty()) << "emptied before any reply";
    EXPECT_EQ(model->currentPage, 1);
    ASSERT_TRUE(waitForLog(3, 0.2));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务器维护中"})) << "no success";
    EXPECT_TRUE(model->pointsProducts.empty());
    EXPECT_EQ(model->currentPage, 1);
    EXPECT_TRUE(model->hasMoreData);

    // A failed next page changes nothing: the same page is asked for again.
    loadProducts(false, MockReply::envelope(pointsProducts(1, 20)));
    log.clear();
    backend().on("GET", productsPath, MockReply::envelope(nullptr, 500, "服务器维护中"));
    model->loadPointsProducts();
    ASSERT_TRUE(waitForLog(3));
    // The 20 rows loaded before the failure are still there, and currentPage stays at 2 instead of
    // moving to 3.
    EXPECT_EQ(productIds(), idRange(1, 20));
    EXPECT_EQ(model->currentPage, 2);
    EXPECT_EQ(pagesAskedFor(productsPath).back(), "2");
}

TEST_F(PointsViewModelTest, OverlappingLoadsNeverLandAPageTwice) {
    // Here pagesAskedFor lists the pages this case alone should send, and log the full run of
    // callbacks for both calls together.
    struct Case {
        const char* name;
        bool refresh;
        Strings pagesAskedFor;
        Strings log;
    };
    const Case cases[] = {
        // The second next page waits for the first: nothing is sent.
        {"two next pages", false, {"1"}, {"loading", "loaded", "success", "update"}},
        // The second refresh supersedes the first, whose reply is dropped.
        {"two refreshes", true, {"1", "1"}, {"loading", "loading", "loaded", "success", "update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetModel();
        // Requests from an earlier case may still be recorded, so the comparison below starts at
        // this index and sees only what this case sent.
        const std::size_t sentBefore = pagesAskedFor(productsPath).size();
        // One gate holds the replies of both calls, so neither can finish before the second call
        // is made.
        auto replies = std::make_shared<testsupport::MockGate>();
        backend().on("GET", productsPath, MockReply(MockReply::envelope(pointsProducts(1, 20))).heldUntil(replies));
        model->loadPointsProducts(c.refresh);
        model->loadPointsProducts(c.refresh);
        // This wait is only a lower bound; a request too many is caught later by the exact
        // comparison of pages.
        ASSERT_TRUE(harness->waitUntil(
            [&] { return pagesAskedFor(productsPath).size() >= sentBefore + c.pagesAskedFor.size(); }));
        ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
        replies->open();
        ASSERT_TRUE(waitForLog(c.log.size(), 0.4));
        const Strings pages = pagesAskedFor(productsPath);
        EXPECT_EQ(Strings(pages.begin() + static_cast<std::ptrdiff_t>(sentBefore), pages.end()), c.pagesAskedFor);
        // Twenty ids and a currentPage of 2 mean exactly one reply was applied; two would give 40
        // rows and page 3.
        EXPECT_EQ(productIds(), idRange(1, 20));
        EXPECT_EQ(model->currentPage, 2);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(PointsViewModelTest, LedgerPagesCarryTheirTypeAndALaterFilterWins) {
    log.clear();
    backend().on("GET", recordsPath, MockReply::envelope(ledgerEntries(1, 3)));
    model->loadPointsRecords(std::nullopt, true);
    ASSERT_TRUE(waitForLog(4));
    const auto untyped = backend().requests("GET", recordsPath).back();
    EXPECT_EQ(untyped.queryValue("type"), std::nullopt) << "no type, no key";
    EXPECT_EQ(untyped.queryValue("page"), "1");
    EXPECT_EQ(untyped.queryValue("page_size"), "20");
    EXPECT_EQ(model->pointsRecords.size(), 3u);
    // Three rows are fewer than the 20 asked for, so the ledger counts as finished.
    EXPECT_FALSE(model->hasMoreData);

    // "earn" answers only after "spend" has been handled: the earlier filter's reply, coming last,
    // is dropped.
    auto earnAnswer = std::make_shared<testsupport::MockGate>();
    // A function picks the reply per request because both filters are in flight at once on the
    // same path. Ids from 100 with 5 rows against ids from 200 with 2 rows show which reply
    // landed.
    backend().on("GET", recordsPath, [earnAnswer](const testsupport::RecordedRequest& request) {
        if (request.queryValue("type") == "earn")
            return MockReply(MockReply::envelope(ledgerEntries(100, 5))).heldUntil(earnAnswer);
        return MockReply::envelope(ledgerEntries(200, 2));
    });
    log.clear();
    model->loadPointsRecords("earn", true);
    // The untyped request is the first of the two, "earn" the second. Waiting for it makes sure
    // "earn" is at the back end before "spend" replaces it.
    ASSERT_TRUE(backend().waitForRequests(2));
    model->loadPointsRecords("spend", true);
    // Five lines are two "loading", one per call, and the "loaded", "success" and "update" of
    // "spend".
    ASSERT_TRUE(waitForLog(5));
    earnAnswer->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->drain();
    // Compared only after the late reply has had its chance to arrive, so a line added by "earn"
    // would show here.
    EXPECT_EQ(log, (Strings{"loading", "loading", "loaded", "success", "update"}));
    ASSERT_EQ(model->pointsRecords.size(), 2u);
    EXPECT_EQ(model->pointsRecords.front().id, 200);
}

TEST_F(PointsViewModelTest, TheBalanceKeepsItsLastValueOnAFailure) {
    backend().on("GET", balancePath, MockReply::envelope(balanceOf(680)));
    model->loadBalance();
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"success", "update"})) << "no loading state for the balance";
    ASSERT_TRUE(model->balance);
    EXPECT_EQ(model->balance->points, 680);

    log.clear();
    backend().on("GET", balancePath, MockReply::envelope(nullptr, 401, "请先登录", 401));
    model->loadBalance();
    ASSERT_TRUE(waitForLog(1, 0.2));
    EXPECT_EQ(log.size(), 1u);
    // Only the prefix is checked, which leaves the wording of the error for a 401 open.
    EXPECT_TRUE(log.front().starts_with("error "));
    EXPECT_EQ(model->balance->points, 680);
}

TEST_F(PointsViewModelTest, TheExchangeAnswersBeforeItsQueuedCallbacks) {
    struct Case {
        const char* name;
        MockReply reply;
        Strings log;
        // How many balance requests the exchange itself should cause: one when it is taken, none
        // when it is refused.
        std::size_t balanceReads;
    };
    const Case cases[] = {
        {"taken", MockReply::envelope(nullptr), {"loading", "answer yes", "loaded", "success", "update"}, 1},
        {"refused",
         MockReply::envelope(nullptr, 400, "积分不足"),
         {"loading", "answer no", "loaded", "error 积分不足"},
         0},
    };
    // A taken exchange reads the balance again, so that path needs a reply although no test line
    // calls loadBalance.
    backend().on("GET", balancePath, MockReply::envelope(balanceOf(200)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const std::size_t balanceReads = backend().requests("GET", balancePath).size();
        backend().on("POST", exchangePath, c.reply);
        model->exchangeProduct(7, recordAnswer());
        ASSERT_TRUE(waitForLog(c.log.size(), 0.3));
        EXPECT_EQ(log, c.log);
        // The call without a quantity sends 1.
        EXPECT_EQ(backend().requests("POST", exchangePath).back().json(), (json{{"product_id", 7}, {"quantity", 1}}));
        EXPECT_EQ(backend().requests("GET", balancePath).size(), balanceReads + c.balanceReads);
    }

    // Gone before the reply: no answer at all.
    log.clear();
    auto reply = std::make_shared<testsupport::MockGate>();
    backend().on("POST", exchangePath, MockReply(MockReply::envelope(nullptr)).heldUntil(reply));
    bool answered = false;
    model->exchangeProduct(7, 2, [&answered](bool) { answered = true; });
    // Two exchanges were sent by the cases above, so the third is this one. The model may go only
    // after its request has arrived, otherwise the test would not cover a reply in flight.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().requests("POST", exchangePath).size() == 3; }));
    model.reset();
    reply->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_FALSE(answered);
}

} // namespace
