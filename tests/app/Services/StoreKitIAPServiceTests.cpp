/*
 * Runs in-app purchases end to end: a payment queue asks a scripted buyer, the purchase service
 * sends the receipt to a mock back end, and the transaction is finished or kept according to the
 * answer. The rule behind most tests is that a paid transaction leaves the queue only once the
 * back end says that its own order is paid. Until then the queue's store file and the service's
 * orders file carry it over to the next start, where a new queue and service take it up again.
 * Replies arrive through the event loop, so tests start something, run the loop until a condition
 * holds, and then look at reports, requests and what is left unfinished.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Services/StoreKitIAPService.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/URLSessionDataTask.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PaymentQueue.h"
#include "support/OperationTable.h"
#include "support/RechargeSamples.h"

namespace {

using Decision = services::PaymentQueue::Decision;
using Outcome = IAPPurchaseResult::Outcome;
using services::PaymentQueue;
using testsupport::MockReply;
using State = services::PaymentTransactionState;

// The number at the end is the amount, which is how the service finds a product when no identifier
// is given.
const std::string coin6 = "com.morvexzembra.coin.6";
const std::string coin30 = "com.morvexzembra.coin.30";

// The purchase service over a queue of its own (in the test's home), answering the store's
// questions with a settable decision, against a back end that checks receipts.
class StoreKitIAPServiceTest : public testsupport::OperationTable {
protected:
    // The base class comes first because backend() is used right after it. The receipt check is in
    // place before the queue and service exist, so a request they make finds an answer.
    void SetUp() override {
        OperationTable::SetUp();
        signIn();
        receipts = std::make_unique<testsupport::recharge::ReceiptCheckingBackend>(backend());
        openQueue();
    }
    // The service was made over `*queue`, so it goes before the queue. The payments switch lives
    // in the process-wide defaults and one test turns it off; clearing it here also covers a test
    // that an ASSERT ended early.
    void TearDown() override {
        service.reset();
        queue.reset();
        core::UserDefaults::standard().removeObject(PaymentQueue::paymentsAllowedKey);
        OperationTable::TearDown();
    }

    // A queue over the store file as an earlier run left it, and a service over it: what a start
    // of the app makes.
    void openQueue() {
        // The old service has to go before the assignment below destroys the queue it was made
        // over. The assignment constructs the new queue first and destroys the old one afterwards,
        // so for a moment both exist over the same store file.
        service.reset();
        queue = std::make_unique<PaymentQueue>();
        // The decision is read when the buyer is asked, not when the queue is opened, so a test
        // can change it between purchases. `bought` notes each question, whatever the answer; an
        // empty list means that the buyer was not asked at all.
        queue->setBuyerDecider([this](const services::PaymentTransaction& tx, const services::Product&) {
            bought.push_back(tx.payment.productIdentifier);
            return PaymentQueue::BuyerAnswer{decision, std::nullopt};
        });
        service = StoreKitIAPService::make(*queue);
    }

    // Starts a purchase whose reports land in `reports`.
    std::shared_ptr<std::vector<IAPPurchaseResult>> purchase(std::optional<std::string> product, double amount,
                                                             int64_t orderId) {
        // The callback holds its own share of the vector, so a report that comes late still has
        // somewhere to land after the caller has let go. The vector exists before the call because
        // some refusals are reported inside it.
        auto reports = std::make_shared<std::vector<IAPPurchaseResult>>();
        service->purchase(std::move(product), amount, orderId,
                          [reports](IAPPurchaseResult result) { reports->push_back(std::move(result)); });
        return reports;
    }
    // Runs the loop until `reports` holds `count` reports (or the time-out).
    void waitForReports(const std::shared_ptr<std::vector<IAPPurchaseResult>>& reports, std::size_t count) {
        // A time-out ends the wait without failing the test, so callers check the size before
        // reading a report that may not be there.
        waitUntil([&] { return reports->size() >= count; });
    }
    // Lets what is on its way arrive: runs the loop until no request is in flight any more and what
    // their replies queued has run.
    void settle() {
        // Draining can start another request, as when a failed receipt check leads to a
        // confirmation. The loop therefore looks again after each drain and stops only when
        // nothing new has been sent.
        const auto quiet = [] { return core::URLSessionDataTask::inFlightCount() == 0; };
        do {
            waitUntil(quiet);
            drain();
        } while (!quiet());
    }
    // Whether the transaction bought for `order` is still unfinished (remembered for a later try).
    bool keptFor(int64_t order) const {
        // The map goes from transaction identifier to order id, so the order is the second half of
        // an entry.
        return std::ranges::any_of(service->transactionOrders(),
                                   [&](const auto& entry) { return entry.second == order; });
    }

    std::vector<State> unfinishedStates() const {
        std::vector<State> states;
        // Finished transactions leave the queue, so the states found here belong to those still
        // open, in queue order.
        for (const auto& tx : queue->transactions()) states.push_back(tx.transactionState);
        return states;
    }

    std::unique_ptr<testsupport::recharge::ReceiptCheckingBackend> receipts;
    std::unique_ptr<PaymentQueue> queue;
    std::shared_ptr<StoreKitIAPService> service;
    // Purchases are approved unless a test says otherwise. The queue's callback reads this member
    // and writes `bought` through `this`, which is why TearDown drops the queue while both still
    // exist.
    Decision decision = Decision::purchase;
    std::vector<std::string> bought;
};

TEST_F(StoreKitIAPServiceTest, APurchaseSendsAGenuineReceiptForItsOrderThenFinishes) {
    auto reports = purchase(coin30, 30, 42);
    waitForReports(reports, 1);
    ASSERT_EQ(reports->size(), 1u);
    EXPECT_EQ(reports->front().outcome, Outcome::success);
    EXPECT_FALSE(reports->front().receiptBase64.empty());
    EXPECT_EQ(bought, std::vector<std::string>{coin30});
    EXPECT_EQ(receipts->verifiedOrders(), std::vector<int64_t>{42});
    EXPECT_TRUE(receipts->lastReceiptGenuine());
    // Requests are looked up by route pattern, but each keeps its real path, which is where the
    // order id shows.
    const auto sent = backend().requests("POST", "/recharge/orders/{id}/iap-verify");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/recharge/orders/42/iap-verify");
    // Compares the whole body, so an additional key would fail as surely as a wrong receipt.
    EXPECT_EQ(sent[0].json(), (nlohmann::json{{"receipt", reports->front().receiptBase64}})) << "the one key";
    EXPECT_TRUE(queue->transactions().empty()) << "finished once the back end took the receipt";
    EXPECT_TRUE(service->transactionOrders().empty());
    // A repeated report would come after the first, so the count is taken again once everything
    // has arrived.
    settle();
    EXPECT_EQ(reports->size(), 1u);
}

TEST_F(StoreKitIAPServiceTest, TheStoreProductFollowsTheIdentifierOrTheRoundedAmount) {
    struct Case {
        const char* name;
        std::optional<std::string> identifier;
        double amount;
        const char* product;
    };
    // A given identifier wins over the amount, here 99, and loses the spaces and newline around
    // it. One made of spaces alone counts as none, and then the amount is rounded: 6.4 gives
    // `coin.6`.
    const Case cases[] = {
        {"given", " com.morvexzembra.coin.6_month\n", 99, "com.morvexzembra.coin.6_month"},
        {"none", std::nullopt, 30, "com.morvexzembra.coin.30"},
        {"only spaces", "   ", 6.4, "com.morvexzembra.coin.6"},
    };
    int64_t order = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bought.clear();
        auto reports = purchase(c.identifier, c.amount, order++);
        waitForReports(reports, 1);
        EXPECT_EQ(bought, std::vector<std::string>{c.product});
    }

    SCOPED_TRACE("no product sold under the identifier, or no amount an identifier can be made of");
    // 6.5 must not end up as `coin.6`, which is on sale and would succeed. Infinity and NaN have
    // no whole number to build an identifier from. In each case the failure is reported before the
    // buyer is asked.
    for (double amount : {6.5, std::numeric_limits<double>::infinity(), std::nan("")}) {
        bought.clear();
        auto reports = purchase(std::nullopt, amount, order++);
        waitForReports(reports, 1);
        ASSERT_EQ(reports->size(), 1u);
        EXPECT_EQ(reports->front().outcome, Outcome::failed);
        EXPECT_EQ(reports->front().message, "未找到对应的 App Store 商品,请稍后重试或联系客服");
        EXPECT_TRUE(bought.empty());
    }
}

TEST_F(StoreKitIAPServiceTest, CancelledFailedAndRestoredTransactionsAreFinished) {
    struct Case {
        const char* name;
        Decision decision;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the buyer cancels", Decision::cancel, Outcome::userCancelled},
        {"the store fails", Decision::fail, Outcome::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decision = c.decision;
        auto reports = purchase(coin6, 6, 7);
        waitForReports(reports, 1);
        ASSERT_EQ(reports->size(), 1u);
        EXPECT_EQ(reports->front().outcome, c.outcome);
        if (c.outcome == Outcome::failed) {
            EXPECT_FALSE(reports->front().message.empty());
        }
        EXPECT_TRUE(queue->transactions().empty());
    }
    // Neither a cancelled nor a failed payment has a receipt worth sending, so the back end has
    // heard of no order so far.
    EXPECT_TRUE(receipts->verifiedOrders().empty());

    auto reports = purchase(coin6, 6, 8);
    // The last row left the decision at `fail`. Changing it after purchase() still takes effect
    // because the buyer is asked from the loop, not inside the call.
    decision = Decision::cancel;
    queue->injectRestoredTransaction(coin6);
    settle();
    // A restored transaction has no order to be checked for, so it is finished without a report.
    // The one report expected below belongs to the cancelled purchase.
    EXPECT_TRUE(std::ranges::none_of(queue->transactions(),
                                     [](const auto& tx) { return tx.transactionState == State::restored; }));
    ASSERT_EQ(reports->size(), 1u) << "the restored one reports nothing; the cancelled purchase does";
    EXPECT_EQ(reports->front().outcome, Outcome::userCancelled);

    // With payments turned off the refusal comes before purchase() returns, so the next lines read
    // the result without running the loop.
    core::UserDefaults::standard().setBool(PaymentQueue::paymentsAllowedKey, false);
    std::vector<IAPPurchaseResult> atOnce;
    service->purchase(coin6, 6, 9, [&](IAPPurchaseResult result) { atOnce.push_back(result); });
    ASSERT_EQ(atOnce.size(), 1u) << "inside the call";
    EXPECT_EQ(atOnce[0].message, "当前设备禁用内购,请在“设置-屏幕使用时间”中解除");
}

TEST_F(StoreKitIAPServiceTest, ADeferredPaymentReportsTwiceAndIsCheckedForItsOwnOrder) {
    decision = Decision::defer;
    auto reports = purchase(coin6, 6, 11);
    waitForReports(reports, 1);
    ASSERT_EQ(reports->front().outcome, Outcome::deferred);
    ASSERT_EQ(unfinishedStates(), std::vector<State>{State::deferred});
    // The order is written down while the payment still waits for approval. The approval below
    // names only the transaction, so order 11 can come from nowhere but this entry.
    EXPECT_EQ(service->transactionOrders().begin()->second, 11) << "remembered with the app's data";

    queue->resolveDeferred(queue->transactions().front().transactionIdentifier, true);
    waitForReports(reports, 2);
    EXPECT_EQ(reports->at(1).outcome, Outcome::success);
    EXPECT_EQ(receipts->verifiedOrders(), std::vector<int64_t>{11});
    EXPECT_TRUE(queue->transactions().empty());
}

TEST_F(StoreKitIAPServiceTest, ARefusedReceiptKeepsTheTransactionUntilTheNextStartChecksItForItsOwnOrder) {
    // A refused receipt leads to a second question, the confirmation request. When that does not
    // show the order paid either, the buyer still hears success, because the money was taken,
    // while the transaction stays for another try.
    receipts->setRefusing(true);
    auto first = purchase(coin6, 6, 5);
    waitForReports(first, 1);
    EXPECT_EQ(first->front().outcome, Outcome::success) << "paid; the order's state tells whether it was credited";
    EXPECT_EQ(receipts->verifiedOrders(), std::vector<int64_t>{5});
    EXPECT_EQ(backend().requests("POST", "/recharge/orders/{id}/confirm").size(), 1u) << "the fallback";
    ASSERT_EQ(unfinishedStates(), std::vector<State>{State::purchased}) << "not finished: the purchase is kept";

    SCOPED_TRACE("the next start, while a new purchase is pending");
    // The refusal has to be lifted before the queue is opened again, since the new service checks
    // the handed-back purchase without being asked.
    receipts->setRefusing(false);
    openQueue();
    ASSERT_EQ(unfinishedStates(), std::vector<State>{State::purchased}) << "handed back from the store file";
    auto second = purchase(coin30, 30, 6);
    // Three checks are awaited: order 5 from the first start, order 5 again from this one, and
    // order 6. Waiting for the new purchase's report alone would not show that the old one was
    // checked again.
    waitUntil([&] { return receipts->verifiedOrders().size() >= 3; });
    waitForReports(second, 1);
    settle();
    EXPECT_EQ(receipts->verifiedOrders(), (std::vector<int64_t>{5, 5, 6})) << "each against its own order";
    ASSERT_EQ(second->size(), 1u) << "the handed-back purchase does not report to the new one";
    EXPECT_EQ(second->front().outcome, Outcome::success);
    EXPECT_EQ(receipts->creditedOrders(), (std::vector<int64_t>{5, 6}));
    EXPECT_TRUE(queue->transactions().empty());
    EXPECT_TRUE(service->transactionOrders().empty());
}

TEST_F(StoreKitIAPServiceTest, TwoInstancesKeepBothOrdersAndTheNextStartCreditsEachToItsOwn) {
    // Refusing the receipts keeps both purchases open, so each instance has an entry in the shared
    // orders file. An instance that wrote back only what it had read at its own start would erase
    // the other's.
    receipts->setRefusing(true);
    // A second instance of the app over the same files, started while this one runs.
    auto otherQueue = std::make_unique<PaymentQueue>();
    otherQueue->setBuyerDecider([](const services::PaymentTransaction&, const services::Product&) {
        return PaymentQueue::BuyerAnswer{Decision::purchase, std::nullopt};
    });
    auto other = StoreKitIAPService::make(*otherQueue);

    auto mine = purchase(coin6, 6, 77);
    waitForReports(mine, 1);
    auto theirs = std::make_shared<std::vector<IAPPurchaseResult>>();
    other->purchase(coin30, 30, 88, [theirs](IAPPurchaseResult result) { theirs->push_back(std::move(result)); });
    waitForReports(theirs, 1);
    settle();
    ASSERT_EQ(receipts->verifiedOrders(), (std::vector<int64_t>{77, 88}));
    ASSERT_TRUE(receipts->creditedOrders().empty()) << "both refused: both purchases stay unfinished";

    SCOPED_TRACE("the next start, with both instances gone");
    // The second service goes before its queue, for the same reason as in TearDown. The fixture's
    // own pair is replaced by openQueue().
    other.reset();
    otherQueue.reset();
    receipts->setRefusing(false);
    openQueue();
    std::vector<int64_t> remembered;
    for (const auto& [transaction, order] : service->transactionOrders()) remembered.push_back(order);
    // The map is ordered by transaction identifier, which says nothing about the order ids, so
    // they are sorted before the comparison. The credited list is sorted too, as either purchase
    // may be checked first.
    std::ranges::sort(remembered);
    EXPECT_EQ(remembered, (std::vector<int64_t>{77, 88})) << "neither instance wrote over the other's order";
    waitUntil([&] { return receipts->creditedOrders().size() >= 2; });
    settle();
    std::vector<int64_t> credited = receipts->creditedOrders();
    std::ranges::sort(credited);
    EXPECT_EQ(credited, (std::vector<int64_t>{77, 88})) << "each purchase sent for credit to its own order";
    EXPECT_TRUE(queue->transactions().empty());
    EXPECT_TRUE(service->transactionOrders().empty());
    EXPECT_EQ(core::AtomicFile::read(StoreKitIAPService::defaultOrdersFile()), "{}") << "finished ones leave the file";
}

TEST_F(StoreKitIAPServiceTest, OnlyAnAnswerThatThisOrderIsPaidFinishesTheTransaction) {
    namespace samples = testsupport::recharge;
    // An error reply with status 404, standing for a request that brings no usable answer about
    // the order.
    const MockReply unreachable = MockReply::envelope(nullptr, 404, "not found", 404);
    const auto answer = [](int64_t order, int64_t status) {
        return MockReply::envelope(samples::order(order, status));
    };
    struct Case {
        const char* name;
        // The answers for the order, given its id.
        std::function<MockReply(int64_t)> receiptCheck;
        std::function<MockReply(int64_t)> confirmation;
        bool finished;
    };
    // Finishing takes an answer, from the check or from the confirmation after it, that names this
    // order and gives status 2, paid. Status 0 is pending, 1 still waiting and 3 closed, and none
    // of them is enough. The id 999 lies outside the orders used here, 21 to 31, so a paid answer
    // for it is about someone else's order.
    const Case cases[] = {
        {"the check answers this order paid", [&](int64_t o) { return answer(o, 2); },
         [&](int64_t) { return unreachable; }, true},
        {"the check answers another order paid", [&](int64_t) { return answer(999, 2); },
         [&](int64_t) { return answer(999, 2); }, false},
        {"the check answers this order pending", [&](int64_t o) { return answer(o, 0); },
         [&](int64_t o) { return answer(o, 0); }, false},
        {"the check answers this order closed", [&](int64_t o) { return answer(o, 3); },
         [&](int64_t o) { return answer(o, 3); }, false},
        {"the check fails, the confirmation answers it paid", [&](int64_t) { return unreachable; },
         [&](int64_t o) { return answer(o, 2); }, true},
        {"the check names another order, the confirmation this one paid", [&](int64_t) { return answer(999, 2); },
         [&](int64_t o) { return answer(o, 2); }, true},
        {"the confirmation answers another order paid", [&](int64_t) { return unreachable; },
         [&](int64_t) { return answer(999, 2); }, false},
        {"the confirmation answers it still waiting", [&](int64_t) { return unreachable; },
         [&](int64_t o) { return answer(o, 1); }, false},
        {"the confirmation answers it pending", [&](int64_t) { return unreachable; },
         [&](int64_t o) { return answer(o, 0); }, false},
        {"the confirmation answers it closed", [&](int64_t) { return unreachable; },
         [&](int64_t o) { return answer(o, 3); }, false},
        {"both fail", [&](int64_t) { return unreachable; }, [&](int64_t) { return unreachable; }, false},
    };
    int64_t order = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++order;
        // Both answers are set before the purchase, because the confirmation may follow the check
        // directly with no chance to set it in between.
        backend().on("POST", "/recharge/orders/{id}/iap-verify", c.receiptCheck(order));
        backend().on("POST", "/recharge/orders/{id}/confirm", c.confirmation(order));
        auto reports = purchase(coin6, 6, order);
        waitForReports(reports, 1);
        settle();
        ASSERT_EQ(reports->size(), 1u);
        EXPECT_EQ(reports->front().outcome, Outcome::success)
            << "paid; the order's state tells whether it was credited";
        // Requests pile up from row to row, so the last one is this row's. That it names the
        // current order also shows that purchases kept from earlier rows are not sent again in the
        // meantime.
        EXPECT_EQ(backend().requests("POST", "/recharge/orders/{id}/iap-verify").back().path,
                  "/recharge/orders/" + std::to_string(order) + "/iap-verify");
        EXPECT_EQ(keptFor(order), !c.finished) << "a transaction not known paid is kept for a later try";
    }
    // Of the eleven rows three end paid and finished, which leaves eight.
    EXPECT_EQ(queue->transactions().size(), 8u) << "every purchase not known paid is still in the queue";
}

TEST_F(StoreKitIAPServiceTest, AnOrderOfZeroIsNotReportedAsSuccessAndKeepsThePurchase) {
    // Zero stands for a missing order id. The store has taken the payment all the same, so the
    // transaction must stay in the queue, although no request can be made for it.
    auto reports = purchase(coin6, 6, 0);
    waitForReports(reports, 1);
    settle();
    ASSERT_EQ(reports->size(), 1u);
    EXPECT_EQ(reports->front().outcome, Outcome::failed);
    EXPECT_EQ(reports->front().message, "订单信息缺失,购买已保留,请联系客服");
    EXPECT_TRUE(receipts->verifiedOrders().empty()) << "nothing to check it against";
    EXPECT_EQ(unfinishedStates(), std::vector<State>{State::purchased});
}

TEST_F(StoreKitIAPServiceTest, OnlyTheLatestPurchaseHearsAndTheEarlierOneIsCheckedQuietly) {
    decision = Decision::defer;
    auto first = purchase(coin6, 6, 31);
    waitForReports(first, 1);
    // The first payment stays deferred while this one goes through. The later purchase() call
    // takes over the place of the completion, so the approval of the first payment below finds no
    // listener.
    decision = Decision::purchase;
    auto second = purchase(coin30, 30, 32);
    waitForReports(second, 1);
    queue->resolveDeferred(queue->transactions().front().transactionIdentifier, true);
    waitUntil([&] { return receipts->verifiedOrders().size() >= 2; });
    settle();
    EXPECT_EQ(first->size(), 1u) << "the replaced completion hears nothing more";
    EXPECT_EQ(second->size(), 1u);
    // The deferred purchase is checked second although it was started first, and still against
    // order 31, not the latest one.
    EXPECT_EQ(receipts->verifiedOrders(), (std::vector<int64_t>{32, 31}));
    EXPECT_TRUE(queue->transactions().empty());
}

TEST_F(StoreKitIAPServiceTest, AnUnreadableOrdersFileIsSetAside) {
    const std::filesystem::path file = StoreKitIAPService::defaultOrdersFile();
    // Broken in four ways: not an object, a negative order, an order given as text, and no JSON at
    // all. One bad entry is enough to reject the whole file.
    for (const char* text : {"[1, 2]", R"({"t1": -4})", R"({"t1": "5"})", "{not json"}) {
        SCOPED_TRACE(text);
        // write() returns something that is true on an error, so a false result means the file was
        // written.
        ASSERT_FALSE(core::AtomicFile::write(file, text));
        auto fresh = StoreKitIAPService::make(*queue);
        EXPECT_TRUE(fresh->transactionOrders().empty());
        // The unreadable file no longer stands under its usual name, so it cannot get in the way
        // of the next write or the next start.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    ASSERT_FALSE(core::AtomicFile::write(file, R"({"t1": 5})"));
    // The entry is read back although the queue holds no transaction `t1`: loading the file does
    // not drop orders whose transaction is not there.
    EXPECT_EQ(StoreKitIAPService::make(*queue)->transactionOrders().at("t1"), 5);
}

} // namespace

// A receipt check answered after the session that bought the order ended (a sign-out and another
// user's sign-in) asks nothing more under the next session: no confirmation of the order with the
// next user's token. The transaction stays unfinished, for the check of a later start.
TEST_F(StoreKitIAPServiceTest, AReceiptCheckOfAnEndedSessionAsksNothingOfTheNext) {
    // The gate holds back the reply to the receipt check, so the session can change between the
    // question and its answer. The reply itself says that order 5 is paid, which in the same
    // session would finish the transaction.
    auto checked = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/recharge/orders/{id}/iap-verify",
                 MockReply::envelope(testsupport::recharge::order(5, 2)).heldUntil(checked));
    auto reports = purchase(coin6, 6, 5);
    // Waits until the check has been sent and its reply is held. Changing the session earlier
    // would test a request made under the new one instead.
    ASSERT_TRUE(waitUntil([&] { return backend().heldReplyCount() == 1; })) << "the receipt is not checked";

    CacheService::shared().clearAll();
    CacheService::shared().setSession("next-token", std::string("next-refresh"));
    // Forgets the receipt check of the old session, so whatever is listed after the gate opens was
    // asked under the new token.
    backend().clearRequests();
    checked->open();
    settle();
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(backend().requests().empty()) << "asked of the next session: " << backend().requests().front().path;
    EXPECT_EQ(unfinishedStates(), std::vector<State>{State::purchased}) << "not finished: the purchase is kept";
    EXPECT_TRUE(keptFor(5));
}
