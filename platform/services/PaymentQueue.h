#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/PaymentTransaction.h"
#include "platform/services/Product.h"
#include "platform/services/TransactionStore.h"

namespace ui {
class AlertController;
}

namespace services {

class PaymentQueue;

// Hears about transactions, on the main queue, in the order things happened.
class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void updatedTransactions(PaymentQueue& queue, const std::vector<PaymentTransaction>& transactions) = 0;
};

// The store's queue of payments. This desktop build has no store of its own: it sells the
// products of the product file (ProductCatalogue), asks the buyer itself, keeps the transactions
// and writes the receipt that the back end verifies.
//
// Adding a payment makes a transaction that is reported purchasing; then the buyer is asked. By
// default that is a confirmation sheet over the key window (the product's title, price, buy and
// cancel), one payment at a time; a settable decider answers instead (headless runs and tests). The answer ends the
// transaction purchased (the receipt is rewritten first), failed (cancelled: paymentCancelled;
// or with the decider's error) or deferred until resolveDeferred() decides it.
//
// Every transaction that is purchased, failed, restored or deferred is kept in the store file
// (app-data folder, readable by the user alone) until it is finished, across runs. Two queues on
// one file (two instances of the app) merge into it rather than write over each other: each keeps
// the other's transactions and purchases, and a transaction one finishes the other drops. An observer,
// once added, first hears of every unfinished transaction. Observers are held weakly; updates
// reach them asynchronously on the main queue, in order, as lists of transactions. The queue lives
// on the main thread.
class PaymentQueue {
public:
    // User-defaults key: whether this device may make payments (absent means yes).
    static constexpr const char* paymentsAllowedKey = "PaymentsAllowed";
    static constexpr const char* storeFileName = "payment-transactions.json";

    enum class Decision { purchase, cancel, fail, defer };
    struct BuyerAnswer {
        Decision decision = Decision::purchase;
        // For fail; none gives an unknown error.
        std::optional<StoreError> error;
    };
    using BuyerDecider = std::function<BuyerAnswer(const PaymentTransaction& transaction, const Product& product)>;

    // The queue of this installation, made on first use.
    static PaymentQueue& defaultQueue();
    static bool canMakePayments();
    static std::filesystem::path defaultStoreFile();

    // A queue over `storeFile`, holding what an earlier run left unfinished there.
    explicit PaymentQueue(std::filesystem::path storeFile = defaultStoreFile());
    ~PaymentQueue();
    PaymentQueue(const PaymentQueue&) = delete;
    PaymentQueue& operator=(const PaymentQueue&) = delete;

    void add(Payment payment);
    // The unfinished transactions, oldest first.
    const std::vector<PaymentTransaction>& transactions() const { return transactions_; }
    // Removes a transaction for good. A purchasing transaction, or one the queue does not hold, is
    // refused (false, with a log line).
    bool finishTransaction(const PaymentTransaction& transaction);

    void addTransactionObserver(std::weak_ptr<PaymentTransactionObserver> observer);
    void removeTransactionObserver(const PaymentTransactionObserver* observer);

    // nullptr: the confirmation sheet.
    void setBuyerDecider(BuyerDecider decider) { decider_ = std::move(decider); }
    // Decides a deferred transaction: approved ends it purchased, declined failed
    // (paymentNotAllowed). False when no deferred transaction has that identifier.
    bool resolveDeferred(const std::string& transactionIdentifier, bool approved);
    // Brings back an earlier purchase as a restored transaction (tests and demos).
    void injectRestoredTransaction(const std::string& productIdentifier);

    // Why the store file could not be read at start, if it could not (it was set aside).
    const std::optional<std::string>& storeProblem() const { return storeProblem_; }

private:
    PaymentTransaction* find(const std::string& transactionIdentifier);
    void askBuyer(const std::string& transactionIdentifier);
    void presentConfirmation(const std::string& transactionIdentifier, const Product& product);
    void sheetAnswered(const std::string& transactionIdentifier, Decision decision);
    void answer(const std::string& transactionIdentifier, BuyerAnswer answer);
    void complete(PaymentTransaction& transaction, PaymentTransactionState state, std::optional<StoreError> error = {});
    void persist();
    void writeReceipt();
    void notify(std::vector<PaymentTransaction> transactions,
                std::vector<std::weak_ptr<PaymentTransactionObserver>> observers);

    TransactionStore store_;
    std::vector<PaymentTransaction> transactions_;
    std::vector<PurchaseRecord> purchases_;
    std::vector<std::weak_ptr<PaymentTransactionObserver>> observers_;
    BuyerDecider decider_;
    // The confirmation sheet on screen, the payment it asks about, and the payments waiting for it.
    std::weak_ptr<ui::AlertController> sheet_;
    std::string sheetTransaction_;
    std::deque<std::string> waitingForSheet_;
    std::optional<std::string> storeProblem_;
    // The unfinished transactions the store file held when this queue last read or wrote it, and
    // those this queue finished since: what merging with the file needs to tell "finished
    // elsewhere" from "new elsewhere".
    std::set<std::string> onFile_;
    std::set<std::string> finished_;
    // Work queued for later finds the queue through this; it ends with the queue.
    std::shared_ptr<PaymentQueue*> self_;
};

} // namespace services
