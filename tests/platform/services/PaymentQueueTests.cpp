/*
 * Takes purchases through the payment queue from the added payment to the finished transaction,
 * and checks the product lookup, the store file, the receipt and the confirmation sheet along the
 * way. The buyer's answer comes from a decider the test installs or, in the sheet tests, from a
 * tapped button; a Recorder keeps what the queue reports. Updates are not delivered inside add(),
 * so a test has to drain the main queue or advance the screen harness before it reads them. A
 * restart is played by building a new PaymentQueue on the store file the old one left in the
 * temporary home.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/Base64.h"
#include "platform/core/Bundle.h"
#include "platform/core/Locale.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PaymentQueue.h"
#include "platform/services/ProductsRequest.h"
#include "platform/services/StoreReceipt.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"
#include "support/ManualClockTest.h"
#include "support/ReceiptVerifier.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using services::PaymentQueue;
using services::PaymentTransaction;
using services::StoreError;
using State = services::PaymentTransactionState;
using Decision = PaymentQueue::Decision;

const std::string coin6 = "com.morvexzembra.coin.6";
const std::string coin30 = "com.morvexzembra.coin.30";

// The mask drops the file type bits, so a regular file's 0100600 compares as 0600. A file that
// cannot be examined gives 0, which matches none of the modes expected here.
mode_t modeOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// The location is known before any receipt exists, which lets the tests check that the file is
// absent.
std::filesystem::path receiptFile() { return core::Bundle::main().appStoreReceiptURL().value(); }

// Every update an observer heard, in order.
class Recorder : public services::PaymentTransactionObserver {
public:
    // Stores a copy, so an entry keeps the state it was reported with when the queue moves the
    // transaction on.
    void updatedTransactions(PaymentQueue&, const std::vector<PaymentTransaction>& transactions) override {
        updates.push_back(transactions);
    }
    // The states of one transaction across the updates, in order.
    std::vector<State> statesOf(const std::string& id) const {
        std::vector<State> states;
        for (const auto& update : updates) {
            for (const auto& t : update) {
                // Repeats are kept, so a state reported twice shows up as a longer list and fails
                // the comparison.
                if (t.transactionIdentifier == id) states.push_back(t.transactionState);
            }
        }
        return states;
    }
    // Needs at least one update, and the newest one must not be empty. The reference points into
    // updates and ends when that is cleared.
    const PaymentTransaction& last() const { return updates.back().back(); }

    // The outer index is the delivery, the inner one the transaction within it.
    std::vector<std::vector<PaymentTransaction>> updates;
};

class PaymentQueueTests : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Titles, prices and error texts are compared in Chinese, so the locale must not depend on
        // the machine.
        core::Locale::setCurrent(core::Locale("zh_CN"));
        queue = std::make_unique<PaymentQueue>();
        queue->addTransactionObserver(recorder);
    }
    void TearDown() override {
        // The current locale is shared by the whole process; left set, it would carry over into
        // tests that run later.
        core::Locale::setCurrent(std::nullopt);
        ManualClockTest::TearDown();
    }
    // Buys `product` with the decider answering `decision`; the transaction as last reported.
    PaymentTransaction buy(const std::string& product, PaymentQueue::BuyerAnswer answer, int quantity = 1) {
        // The answer is captured by value because the decider stays installed after buy() has
        // returned.
        queue->setBuyerDecider([answer](const PaymentTransaction&, const services::Product&) { return answer; });
        queue->add({product, quantity});
        // Draining runs both the purchasing report and the outcome, so what is returned is the
        // outcome. It is a copy and does not follow later changes, which is why tests look up
        // later states by its identifier.
        drain();
        return recorder->last();
    }

    // Declared before the queue, so the temporary home is there first and goes last.
    testsupport::TempHome home;
    // Held by pointer so that a test can destroy the queue and build another on the same file.
    std::unique_ptr<PaymentQueue> queue;
    // The queue holds observers weakly; this pointer is what keeps the recorder alive.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// ---- Products -----------------------------------------------------------------------------------

class ProductsAnswer : public services::ProductsRequestDelegate {
public:
    void productsRequestDidReceive(services::ProductsRequest&, const services::ProductsResponse& r) override {
        response = r;
    }
    void requestDidFail(services::ProductsRequest&, const StoreError& e) override { error = e; }
    // Both stay empty until the request answers, which lets a test tell products, a failure and no
    // answer at all apart.
    std::optional<services::ProductsResponse> response;
    std::optional<StoreError> error;
};

TEST_F(PaymentQueueTests, ProductsAreLookedUpInTheProductFile) {
    auto answer = std::make_shared<ProductsAnswer>();
    auto request = services::ProductsRequest::make({coin30 + "_month", "com.example.nothing", coin6});
    request->setDelegate(answer);
    request->start();
    EXPECT_FALSE(answer->response) << "the answer comes later, on the main queue";
    drain();
    ASSERT_TRUE(answer->response);
    // The products do not follow the order of the request: coin6 was asked for last and comes
    // first. The unknown identifier is listed apart and does not fail the request.
    ASSERT_EQ(answer->response->products.size(), 2u);
    const services::Product& six = answer->response->products[0];
    EXPECT_EQ(six.productIdentifier, coin6);
    EXPECT_EQ(six.localizedTitle, "600 金币");
    EXPECT_EQ(six.localizedPrice(), "¥6.00");
    EXPECT_EQ(answer->response->products[1].productIdentifier, coin30 + "_month");
    EXPECT_EQ(answer->response->invalidProductIdentifiers, std::vector<std::string>{"com.example.nothing"});

    struct Case {
        const char* name;
        std::optional<std::string> contents;
    };
    // The last two are well-formed JSON with one bad entry: a missing or negative price fails the
    // whole request, it does not just drop that entry.
    const Case unreadable[] = {
        {"no file", std::nullopt},
        {"not JSON", "[{\"identifier\": "},
        {"an entry without a price", R"([{"identifier": "a", "title": "A", "description": "", "currency": "CNY"}])"},
        {"a negative price",
         R"([{"identifier": "a", "title": "A", "description": "", "price": -1, "currency": "CNY"}])"},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.name);
        const auto file = home.path() / "products.json";
        // Without this the case after a written file would start from old contents, and "no file"
        // would depend on being the first.
        std::filesystem::remove(file);
        if (c.contents) {
            // write() returns a value that is true on failure, so false is the good result here.
            ASSERT_FALSE(core::AtomicFile::write(file, *c.contents));
        }
        // The setting outlasts the loop, so the request given up at the end still looks at the
        // last bad file.
        core::UserDefaults::standard().setString(services::ProductCatalogue::productsFileKey, file.string());
        auto failing = std::make_shared<ProductsAnswer>();
        auto again = services::ProductsRequest::make({coin6});
        again->setDelegate(failing);
        again->start();
        drain();
        EXPECT_FALSE(failing->response);
        ASSERT_TRUE(failing->error);
        EXPECT_EQ(failing->error->domain, "StoreErrorDomain");
        EXPECT_NE(failing->error->localizedDescription().find("无法读取商品信息"), std::string::npos);
    }

    SCOPED_TRACE("a request given up answers nothing");
    auto dropped = std::make_shared<ProductsAnswer>();
    auto gone = services::ProductsRequest::make({coin6});
    gone->setDelegate(dropped);
    gone->start();
    // The last reference must go before the drain, while the answer is still waiting on the main
    // queue.
    gone.reset();
    drain();
    // The product file still holds the negative price, so a request that lived on would report an
    // error and no products; checking the response alone would miss it.
    EXPECT_FALSE(dropped->response || dropped->error);
}

// ---- Purchases ----------------------------------------------------------------------------------

TEST_F(PaymentQueueTests, EachBuyerAnswerEndsTheTransactionItsWay) {
    struct Case {
        const char* name;
        PaymentQueue::BuyerAnswer answer;
        State state;
        std::optional<int> errorCode;
        std::string errorText;
    };
    // An empty errorCode means the transaction must carry no error. The "fail" case passes the
    // buyer's own error through: both its code, expected as 0, and its text must arrive unchanged.
    const Case cases[] = {
        {"purchase", {Decision::purchase, std::nullopt}, State::purchased, std::nullopt, ""},
        {"cancel", {Decision::cancel, std::nullopt}, State::failed, StoreError::paymentCancelled, "已取消购买。"},
        {"fail",
         {Decision::fail, StoreError::make(StoreError::unknown, "银行卡被拒绝")},
         State::failed,
         0,
         "银行卡被拒绝"},
        {"defer", {Decision::defer, std::nullopt}, State::deferred, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the recorder is cleared. The transactions of earlier cases stay in the queue, which
        // the count of four after the loop relies on.
        recorder->updates.clear();
        queue->setBuyerDecider([&](const PaymentTransaction& t, const services::Product& product) {
            // The decider is asked while the transaction is still purchasing; its answer is what
            // moves it on.
            EXPECT_EQ(t.transactionState, State::purchasing);
            EXPECT_EQ(product.productIdentifier, coin6);
            return c.answer;
        });
        queue->add({coin6, 1});
        EXPECT_TRUE(recorder->updates.empty()) << "nothing is reported inside add()";
        drain();
        // One update for purchasing and one for the outcome.
        ASSERT_EQ(recorder->updates.size(), 2u);
        // Taking the identifier from the first update also proves that the second is about the
        // same transaction and not a new one.
        const std::string id = recorder->updates[0][0].transactionIdentifier;
        EXPECT_EQ(recorder->statesOf(id), (std::vector<State>{State::purchasing, c.state}));
        const PaymentTransaction& ended = recorder->last();
        EXPECT_EQ(ended.error.has_value(), c.errorCode.has_value());
        if (c.errorCode) {
            EXPECT_EQ(ended.error->domain, StoreError::errorDomain);
            EXPECT_EQ(ended.error->code, *c.errorCode);
            EXPECT_EQ(ended.error->localizedDescription(), c.errorText);
        }
    }
    EXPECT_EQ(queue->transactions().size(), 4u) << "all four stay until finished";
}

TEST_F(PaymentQueueTests, TransactionIdentifiersAreUnique) {
    queue->setBuyerDecider([](const auto&, const auto&) { return PaymentQueue::BuyerAnswer{Decision::purchase, {}}; });
    // Same product, same quantity, all added before anything is decided: identifiers made from the
    // payment alone would collapse in the set to fewer than 3.
    for (int i = 0; i < 3; ++i) queue->add({coin6, 1});
    drain();
    std::set<std::string> ids;
    for (const auto& t : queue->transactions()) ids.insert(t.transactionIdentifier);
    EXPECT_EQ(ids.size(), 3u);
}

TEST_F(PaymentQueueTests, DeferredPurchasesAreDecidedLater) {
    // A deferred transaction is no end state: it stays in the queue without a receipt until
    // resolveDeferred() approves or declines it by identifier.
    const PaymentTransaction approved = buy(coin6, {Decision::defer, {}});
    const PaymentTransaction declined = buy(coin30, {Decision::defer, {}});
    ASSERT_EQ(declined.transactionState, State::deferred);
    EXPECT_FALSE(std::filesystem::exists(receiptFile())) << "nothing is bought yet";

    EXPECT_TRUE(queue->resolveDeferred(approved.transactionIdentifier, true));
    // Declined second, so its update is the last one heard and last() below is the declined
    // transaction.
    EXPECT_TRUE(queue->resolveDeferred(declined.transactionIdentifier, false));
    drain();
    EXPECT_EQ(recorder->statesOf(approved.transactionIdentifier),
              (std::vector<State>{State::purchasing, State::deferred, State::purchased}));
    EXPECT_EQ(recorder->statesOf(declined.transactionIdentifier),
              (std::vector<State>{State::purchasing, State::deferred, State::failed}));
    // A declined deferral is told apart from a cancelled sheet, which gives paymentCancelled.
    EXPECT_EQ(recorder->last().error->code, StoreError::paymentNotAllowed);
    EXPECT_FALSE(queue->resolveDeferred(approved.transactionIdentifier, false)) << "only a deferred one is decided";
    EXPECT_FALSE(queue->resolveDeferred("no-such-transaction", true));
}

// A payment that is refused is still reported as a failed transaction through the observer; add()
// itself gives no sign of it.
TEST_F(PaymentQueueTests, PaymentsThatCannotGoAheadFail) {
    struct Case {
        const char* name;
        std::string product;
        int quantity;
        bool allowed;
        int code;
    };
    const Case cases[] = {
        {"payments switched off", coin6, 1, false, StoreError::paymentNotAllowed},
        {"unknown product", "com.example.nothing", 1, true, StoreError::storeProductNotAvailable},
        {"no quantity", coin6, 0, true, StoreError::paymentInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, so the first case's false does not decide the cases after it.
        core::UserDefaults::standard().setBool(PaymentQueue::paymentsAllowedKey, c.allowed);
        EXPECT_EQ(PaymentQueue::canMakePayments(), c.allowed);
        bool asked = false;
        queue->setBuyerDecider([&](const auto&, const auto&) {
            asked = true;
            // A default answer means purchase, so a buyer asked by mistake would also turn the
            // expected failure into a sale.
            return PaymentQueue::BuyerAnswer{};
        });
        queue->add({c.product, c.quantity});
        drain();
        EXPECT_FALSE(asked) << "the buyer is not asked";
        EXPECT_EQ(recorder->last().transactionState, State::failed);
        EXPECT_EQ(recorder->last().error->code, c.code);
    }
    // Takes the setting away altogether, since a stored true would not show what an absent key
    // means.
    core::UserDefaults::standard().removeObject(PaymentQueue::paymentsAllowedKey);
    EXPECT_TRUE(PaymentQueue::canMakePayments()) << "absent means allowed";
}

TEST_F(PaymentQueueTests, FinishingRemovesATransactionButNeverAPurchasingOne) {
    queue->setBuyerDecider([](const auto&, const auto&) { return PaymentQueue::BuyerAnswer{}; });
    queue->add({coin6, 1});
    // The transaction is listed as soon as add() returns, before any observer has heard of it.
    ASSERT_EQ(queue->transactions().size(), 1u);
    const PaymentTransaction purchasing = queue->transactions().front();
    // Refused while the buyer's answer is still open; the purchase then goes on to its end after
    // the drain.
    EXPECT_FALSE(queue->finishTransaction(purchasing));
    drain();
    const PaymentTransaction purchased = recorder->last();
    ASSERT_EQ(purchased.transactionState, State::purchased);
    EXPECT_TRUE(queue->finishTransaction(purchased));
    EXPECT_TRUE(queue->transactions().empty());
    // The copy still says purchased, so the refusal comes from the queue no longer holding that
    // transaction.
    EXPECT_FALSE(queue->finishTransaction(purchased)) << "finished once";
}

TEST_F(PaymentQueueTests, ObserversAreHeldWeaklyAndCanLeave) {
    auto passing = std::make_shared<Recorder>();
    queue->addTransactionObserver(passing);
    auto leaving = std::make_shared<Recorder>();
    queue->addTransactionObserver(leaving);
    // Observers are taken out by address, so the recorder and passing, which are of the same
    // class, stay registered.
    queue->removeTransactionObserver(leaving.get());
    // Destroyed without being removed: the queue has to skip the expired observer and still reach
    // the others.
    passing.reset();
    buy(coin6, {Decision::purchase, {}});
    EXPECT_TRUE(leaving->updates.empty());
    EXPECT_EQ(recorder->updates.size(), 2u);
}

TEST_F(PaymentQueueTests, ARestoredTransactionNamesThePurchaseItBringsBack) {
    const PaymentTransaction bought = buy(coin6, {Decision::purchase, {}});
    // Only the product is given; the queue itself has to find the earlier purchase of it.
    queue->injectRestoredTransaction(coin6);
    drain();
    EXPECT_EQ(recorder->last().transactionState, State::restored);
    // The restored transaction points back to the first purchase through the original identifier,
    // and it has to be finished like any other.
    EXPECT_EQ(recorder->last().originalTransactionIdentifier, bought.transactionIdentifier);
    EXPECT_TRUE(queue->finishTransaction(recorder->last()));
}

// ---- Kept across runs ---------------------------------------------------------------------------

TEST_F(PaymentQueueTests, UnfinishedTransactionsOutliveTheQueue) {
    // One paid and unfinished, one finished, one deferred: the first and the third must come back
    // after the restart, in the order they were bought.
    const PaymentTransaction kept = buy(coin6, {Decision::purchase, {}});
    const PaymentTransaction finished = buy(coin30, {Decision::purchase, {}});
    const PaymentTransaction waiting = buy(coin30, {Decision::defer, {}});
    EXPECT_TRUE(queue->finishTransaction(finished));
    // Readable and writable by the owner alone.
    EXPECT_EQ(modeOf(PaymentQueue::defaultStoreFile()), 0600u);

    // The new queue is built before the assignment destroys the old one, so everything must
    // already be on file by now; a write left to the destructor would come too late.
    queue = std::make_unique<PaymentQueue>();
    auto next = std::make_shared<Recorder>();
    queue->addTransactionObserver(next);
    EXPECT_TRUE(next->updates.empty());
    drain();
    ASSERT_EQ(next->updates.size(), 1u) << "one first delivery of everything unfinished";
    ASSERT_EQ(next->updates[0].size(), 2u);
    EXPECT_EQ(next->updates[0][0].transactionIdentifier, kept.transactionIdentifier);
    EXPECT_EQ(next->updates[0][0].transactionState, State::purchased);
    EXPECT_EQ(next->updates[0][1].transactionIdentifier, waiting.transactionIdentifier);
    EXPECT_EQ(next->updates[0][1].transactionState, State::deferred);

    EXPECT_TRUE(queue->resolveDeferred(waiting.transactionIdentifier, true)) << "still decidable after a restart";
    drain();
    // The new observer hears no purchasing state, because that step was reported before the
    // restart.
    EXPECT_EQ(next->statesOf(waiting.transactionIdentifier), (std::vector<State>{State::deferred, State::purchased}));
    // Walks over a copy, since finishing takes elements out of the queue's own list and would
    // upset a loop over it.
    for (const PaymentTransaction& t : std::vector(queue->transactions())) EXPECT_TRUE(queue->finishTransaction(t));
    // A further restart shows that the finishing reached the file and not just the memory of the
    // queue.
    queue = std::make_unique<PaymentQueue>();
    EXPECT_TRUE(queue->transactions().empty());
}

TEST_F(PaymentQueueTests, ADamagedStoreFileIsSetAsideAndReported) {
    // The text parses as JSON, but the id is the number 3 and the other fields are absent, so
    // damage is judged by content as well as by syntax.
    ASSERT_FALSE(
        core::AtomicFile::write(PaymentQueue::defaultStoreFile(), "{\"version\": 1, \"transactions\": [{\"id\": 3}]}"));
    // The fixture's queue was built before the damaged file was written; a queue built now is the
    // one that has to read it.
    queue = std::make_unique<PaymentQueue>();
    ASSERT_TRUE(queue->storeProblem());
    EXPECT_NE(queue->storeProblem()->find("damaged"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(PaymentQueue::defaultStoreFile().string() + ".corrupt"));
    EXPECT_TRUE(queue->transactions().empty());
    // The new queue knows no observers yet. Without this, buy() would call last() on a recorder
    // that has heard nothing.
    queue->addTransactionObserver(recorder);
    EXPECT_EQ(buy(coin6, {Decision::purchase, {}}).transactionState, State::purchased) << "the queue works on";
}

// Two instances of the app on one store file: neither writes over the other's purchases, a paid
// and unfinished transaction of one survives the other's writes, and a transaction finished by one
// does not come back through the other.
TEST_F(PaymentQueueTests, TwoQueuesOnOneFileMergeInsteadOfWritingOver) {
    // Opens the same default store file as the fixture's queue, and both stay alive, each with its
    // own list in memory.
    auto other = std::make_unique<PaymentQueue>();
    auto heard = std::make_shared<Recorder>();
    other->addTransactionObserver(heard);
    // buy() works on the fixture's queue alone, so this does the same for a given queue and its
    // recorder.
    const auto buyOn = [&](PaymentQueue& on, Recorder& seen, const std::string& product) {
        on.setBuyerDecider(
            [](const PaymentTransaction&, const services::Product&) { return PaymentQueue::BuyerAnswer{}; });
        on.add({product, 1});
        drain();
        return seen.last();
    };
    const PaymentTransaction mine = buyOn(*queue, *recorder, coin6);
    const PaymentTransaction theirs = buyOn(*other, *heard, coin30);
    ASSERT_EQ(mine.transactionState, State::purchased);
    ASSERT_EQ(theirs.transactionState, State::purchased);

    const auto idsOnFile = [] {
        std::vector<std::string> ids;
        // A fresh queue for each look, so the identifiers come from the file and not from what
        // either instance remembers.
        const PaymentQueue reader(PaymentQueue::defaultStoreFile());
        for (const PaymentTransaction& t : reader.transactions()) ids.push_back(t.transactionIdentifier);
        // Sorted on both sides, as the order after a merge is not what is tested.
        std::ranges::sort(ids);
        return ids;
    };
    const auto sorted = [](std::vector<std::string> ids) {
        std::ranges::sort(ids);
        return ids;
    };
    EXPECT_EQ(idsOnFile(), sorted({mine.transactionIdentifier, theirs.transactionIdentifier}))
        << "the first purchase is not lost";
    // The verifier is given the raw file here and Base64 text in the receipt test; it takes both.
    const auto receipt = testsupport::ReceiptVerifier().verify(core::AtomicFile::read(receiptFile()).value_or(""));
    ASSERT_TRUE(receipt) << receipt.error();
    EXPECT_EQ(receipt->size(), 2u) << "the receipt lists both purchases";

    EXPECT_TRUE(other->finishTransaction(theirs));
    // The purchase made through the first queue must survive a write by the second, which took no
    // part in it.
    EXPECT_EQ(idsOnFile(), std::vector<std::string>{mine.transactionIdentifier});

    // A third instance, started while the first's purchase was unfinished: the first finishes it,
    // and the third's next write must not bring it back.
    auto third = std::make_unique<PaymentQueue>();
    auto thirdHeard = std::make_shared<Recorder>();
    third->addTransactionObserver(thirdHeard);
    // The third queue has read the first's purchase from the file and now holds it in memory too.
    ASSERT_EQ(third->transactions().size(), 1u);
    EXPECT_TRUE(queue->finishTransaction(mine));
    const PaymentTransaction later = buyOn(*third, *thirdHeard, coin6);
    // The third still held the finished purchase when it wrote. Writing its list out plainly would
    // bring that purchase back, so it must respect what the file says has gone.
    EXPECT_EQ(idsOnFile(), std::vector<std::string>{later.transactionIdentifier});
    ASSERT_EQ(third->transactions().size(), 1u);
    // The purchase finished elsewhere must leave the third's own list as well, not just the file.
    EXPECT_EQ(third->transactions()[0].transactionIdentifier, later.transactionIdentifier);
}

TEST_F(PaymentQueueTests, QuantitiesAndDatesOutOfBoundsAreDamage) {
    // Both values are pasted in as raw JSON, so a case can hold a fraction or a quoted text. Each
    // goes into the transaction and into the purchase record, which therefore agree with each
    // other.
    const auto fileWith = [](const std::string& quantity, const std::string& date) {
        return R"({"version": 1, "transactions": [{"id": "t1", "state": "purchased", "product_id": "p", "quantity": )" +
               quantity + R"(, "date_ms": )" + date +
               R"(}], "purchases": [{"transaction_id": "t1", "original_transaction_id": "t1",
               "product_id": "p", "quantity": )" +
               quantity + R"(, "purchase_date_ms": )" + date + "}]}";
    };
    struct Case {
        const char* name;
        std::string quantity;
        std::string date;
        bool loads;
    };
    // Two cases are chosen to look harmless if a number is cut down before it is checked:
    // 4294967297 is 2^32 + 1 and would become the quantity 1 in 32 bits, and 18446744073709551615
    // is 2^64 - 1, which reads as -1 in signed 64 bits.
    const Case cases[] = {
        {"as written", "2", "1700000000000", true},
        {"a huge quantity", "1e300", "1700000000000", false},
        {"a negative quantity", "-5", "1700000000000", false},
        {"no quantity", "0", "1700000000000", false},
        {"a fraction", "1.5", "1700000000000", false},
        {"a quantity in text", "\"2\"", "1700000000000", false},
        {"a quantity past int", "4294967297", "1700000000000", false},
        {"a huge date", "2", "1e300", false},
        {"a date before 1970", "2", "-5", false},
        {"a date past 9999", "2", "18446744073709551615", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old queue goes before the file is replaced, so it is no longer there to write to it.
        queue.reset();
        // A .corrupt file left by the round before would make the last check pass or fail for the
        // wrong reason.
        std::filesystem::remove(PaymentQueue::defaultStoreFile().string() + ".corrupt");
        ASSERT_FALSE(core::AtomicFile::write(PaymentQueue::defaultStoreFile(), fileWith(c.quantity, c.date)));
        queue = std::make_unique<PaymentQueue>();
        // The three checks go together: a file either loads with its one transaction and stays in
        // place, or it gives a problem, an empty queue and a file set aside.
        EXPECT_EQ(queue->storeProblem().has_value(), !c.loads);
        EXPECT_EQ(queue->transactions().size(), c.loads ? 1u : 0u);
        if (c.loads) {
            EXPECT_EQ(queue->transactions()[0].payment.quantity, 2);
        }
        EXPECT_EQ(std::filesystem::exists(PaymentQueue::defaultStoreFile().string() + ".corrupt"), !c.loads);
    }
}

// A store file that cannot be read (here a folder) neither ends the program nor is taken for a
// missing one: the queue starts empty, says why, and writes nothing over it.
TEST_F(PaymentQueueTests, AnUnreadableStoreFileIsReportedAndNotWrittenOver) {
    queue.reset();
    // A file at this path would keep the folder from being created; if there is none, remove()
    // just returns false.
    std::filesystem::remove(PaymentQueue::defaultStoreFile());
    // A folder cannot be read as a file whatever rights the user has, whereas permission bits
    // would not stop a test run as root.
    std::filesystem::create_directory(PaymentQueue::defaultStoreFile());
    queue = std::make_unique<PaymentQueue>();
    ASSERT_TRUE(queue->storeProblem());
    EXPECT_NE(queue->storeProblem()->find("cannot be read"), std::string::npos);
    EXPECT_TRUE(queue->transactions().empty());
    queue->addTransactionObserver(recorder);
    EXPECT_EQ(buy(coin6, {Decision::purchase, {}}).transactionState, State::purchased) << "the queue works on";
    // Checked after the purchase, which gave the queue a reason to write. Unlike a damaged file,
    // the folder is not moved aside either.
    EXPECT_TRUE(std::filesystem::is_directory(PaymentQueue::defaultStoreFile()));
    EXPECT_FALSE(std::filesystem::exists(PaymentQueue::defaultStoreFile().string() + ".corrupt"));
}

// ---- Receipt ------------------------------------------------------------------------------------

TEST_F(PaymentQueueTests, TheReceiptListsEveryPurchaseAndOnlyTheKeyMakesIt) {
    EXPECT_FALSE(std::filesystem::exists(receiptFile())) << "no receipt before the first purchase";
    const PaymentTransaction first = buy(coin6, {Decision::purchase, {}});
    // A cancelled purchase between two good ones: it must leave no entry, so the receipt lists two
    // and not three.
    buy(coin30, {Decision::cancel, {}});
    const PaymentTransaction second = buy(coin30, {Decision::purchase, {}}, 2);
    EXPECT_EQ(modeOf(receiptFile()), 0600u);

    const std::string receipt = core::Base64::encode(core::AtomicFile::read(receiptFile()).value());
    testsupport::ReceiptVerifier verifier;
    const auto purchases = verifier.verify(receipt);
    ASSERT_TRUE(purchases) << purchases.error();
    ASSERT_EQ(purchases->size(), 2u);
    EXPECT_EQ((*purchases)[0].transactionIdentifier, first.transactionIdentifier);
    EXPECT_EQ((*purchases)[0].productIdentifier, coin6);
    EXPECT_EQ((*purchases)[1].transactionIdentifier, second.transactionIdentifier);
    EXPECT_EQ((*purchases)[1].quantity, 2);

    std::string changed = core::AtomicFile::read(receiptFile()).value();
    // Ten characters on from the start of the word are its eight letters and two more, in compact
    // JSON the closing quote and the colon. That lands on the first digit of the value, where
    // flipping the lowest bit turns a 1 into a 0.
    changed[changed.find("quantity") + 10] ^= 1;
    EXPECT_FALSE(verifier.verify(changed)) << "a changed byte";
    // The bundle identifier is the right one here and the key is the right one in the next
    // verifier, so each refusal has a single cause.
    testsupport::ReceiptVerifier otherKey("another key",
                                          core::Bundle::main().string("CFBundleIdentifier").value_or(""));
    EXPECT_FALSE(otherKey.verify(receipt)) << "a wrong key";
    testsupport::ReceiptVerifier otherApp(core::Bundle::main().string(services::StoreReceipt::keySetting).value_or(""),
                                          "com.example.other");
    EXPECT_FALSE(otherApp.verify(receipt)) << "another app";
    EXPECT_FALSE(verifier.verify("not base64!"));

    // Verifying the receipt earlier did not use anything up; redeeming does. This verifier
    // remembers the transaction, so the same receipt and product are refused the second time.
    const auto redeemed = verifier.redeem(receipt, coin6);
    ASSERT_TRUE(redeemed) << redeemed.error();
    EXPECT_EQ(redeemed->transactionIdentifier, first.transactionIdentifier);
    EXPECT_FALSE(verifier.redeem(receipt, coin6)) << "a reused transaction";
    EXPECT_FALSE(verifier.redeem(receipt, "com.morvexzembra.coin.98")) << "a product not bought";
}

TEST_F(PaymentQueueTests, TheReceiptIsRebuiltFromTheKeptPurchasesAtStartUp) {
    const PaymentTransaction first = buy(coin6, {Decision::purchase, {}});
    // Read between the two purchases, so it is a genuine receipt that lists only the first.
    const std::string afterFirst = core::AtomicFile::read(receiptFile()).value();
    const PaymentTransaction second = buy(coin30, {Decision::purchase, {}});
    // A run that ended between keeping the second purchase and writing its receipt left the older
    // receipt, or none at all.
    struct Case {
        const char* name;
        std::optional<std::string> receipt;
    } cases[] = {{"stale receipt", afterFirst}, {"no receipt", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue goes first, then the receipt alone is put back or removed. The store file
        // still knows both purchases.
        queue.reset();
        if (c.receipt) ASSERT_FALSE(core::AtomicFile::write(receiptFile(), *c.receipt));
        else std::filesystem::remove(receiptFile());
        // Building the queue must be enough to write the receipt: nothing is drained or bought
        // before it is read.
        queue = std::make_unique<PaymentQueue>();
        const auto purchases =
            testsupport::ReceiptVerifier().verify(core::AtomicFile::read(receiptFile()).value_or(""));
        ASSERT_TRUE(purchases) << purchases.error();
        ASSERT_EQ(purchases->size(), 2u);
        EXPECT_EQ((*purchases)[0].transactionIdentifier, first.transactionIdentifier);
        EXPECT_EQ((*purchases)[1].transactionIdentifier, second.transactionIdentifier);
        // Checked again because the file has been written anew, in one case where there was none.
        EXPECT_EQ(modeOf(receiptFile()), 0600u);
    }
}

// ---- The confirmation sheet ---------------------------------------------------------------------

class PurchaseConfirmationTests : public ::testing::Test {
protected:
    // No buyer decider is installed in this fixture, so the queue has to ask through the sheet. It
    // needs a root controller on screen to show it over.
    void SetUp() override {
        core::Locale::setCurrent(core::Locale("zh_CN"));
        h.setRoot(screen);
        queue.addTransactionObserver(recorder);
    }
    void TearDown() override { core::Locale::setCurrent(std::nullopt); }

    // Must stay the first member: the queue below is built together with the fixture and reads its
    // store file at once, so the temporary home has to be in place by then.
    testsupport::TempHome home;
    testsupport::ScreenHarness h;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    PaymentQueue queue;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(PurchaseConfirmationTests, TheBuyerConfirmsOnASheetOverTheKeyWindowOnePaymentAtATime) {
    // Both payments are waiting before the first sheet appears, so the second must be held back
    // until the first is decided.
    queue.add({coin30, 1});
    queue.add({coin6, 2});
    struct Case {
        std::string product;
        const char* title;
        const char* price;
        const char* button;
        State state;
    };
    // A single item shows the plain price, and a quantity of 2 shows the price per piece with its
    // count. The first sheet is confirmed and the second cancelled.
    const Case cases[] = {
        {coin30, "3000 金币", "¥30.00", "购买", State::purchased},
        {coin6, "600 金币", "2 × ¥6.00", "取消", State::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The first time this lets the first sheet come up; the second time it lets the decided
        // sheet make way for the next one.
        h.advance(ui::ViewController::transitionDuration);
        ASSERT_EQ(h.presentedControllers().size(), 1u) << "one sheet at a time";
        ui::AlertController* sheet = h.alert();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->title(), c.title);
        EXPECT_NE(h.findContainingText(c.price), nullptr);
        // Looked up by product because the queue holds both transactions, the first one still
        // unfinished in the second round.
        const auto asked = std::ranges::find(queue.transactions(), c.product,
                                             [](const PaymentTransaction& t) { return t.payment.productIdentifier; });
        ASSERT_NE(asked, queue.transactions().end());
        EXPECT_EQ(asked->transactionState, State::purchasing) << "nothing is decided before the tap";
        ASSERT_TRUE(h.chooseAlertAction(c.button));
        // The outcome has been reported by the time the tap returns, so no advance is needed
        // before reading it.
        EXPECT_EQ(recorder->last().payment.productIdentifier, c.product);
        EXPECT_EQ(recorder->last().transactionState, c.state);
    }
    // The 取消 button gives the same error as a decider that answers cancel.
    EXPECT_EQ(recorder->last().error->code, StoreError::paymentCancelled);
    // With both payments decided, the last sheet goes away and no further one follows.
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(h.alert(), nullptr);
}

TEST_F(PurchaseConfirmationTests, ConfirmationSheetSnapshot) {
    screen->view()->setBackgroundColor(ui::Color::systemBackground());
    queue.add({coin30, 1});
    // The sheet must have finished its transition, or the picture would catch it halfway.
    h.advance(ui::ViewController::transitionDuration);
    ASSERT_NE(h.alert(), nullptr);
    // Checks only that the picture could be made and written; how the sheet looks is not compared
    // with anything.
    const auto pixels = h.snapshot("services/purchase-confirmation-sheet.png");
    ASSERT_TRUE(pixels.has_value()) << pixels.error();
}

} // namespace
