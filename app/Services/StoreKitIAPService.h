#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/PaymentQueue.h"
#include "platform/services/ProductsRequest.h"

// How one store purchase ended for the user.
struct IAPPurchaseResult {
    enum class Outcome { success, failed, userCancelled, deferred };

    Outcome outcome = Outcome::failed;
    // success: the store receipt in base64.
    std::string receiptBase64;
    // failed: what the user is told.
    std::string message;

    static IAPPurchaseResult success(std::string receiptBase64);
    static IAPPurchaseResult failed(std::string message);
    static IAPPurchaseResult userCancelled();
    static IAPPurchaseResult deferred();
};

// The one place that buys coin products in the store. A recharge order is created on the back end
// first; purchase() then buys the order's product, sends the store receipt of a bought transaction
// to the back end for that order and reports the outcome on the main queue.
//
// A transaction is finished only once the back end says that its order is paid: the receipt check,
// or else the order's confirmation, answers with that order (its id) completed (status 2). An
// answer naming another order, or the order still pending or closed, does not count. Until then
// it stays in the payment queue, which hands it back at the next start, and it is checked again
// then. Each transaction is checked against the order it was bought for: the order is remembered,
// with the app's data, from the moment the queue first reports the transaction, so a late approval
// or a transaction handed back after a restart names its own order. Instances of the app that run
// at once share that memory: each change is merged into the file under its lock, so that none
// writes over the orders of another's purchases. A transaction reports only to the purchase call
// that queued it; one of an earlier call (or an earlier run) is checked and finished quietly.
//
// One purchase is pending at a time: a new call replaces the completion of the one before, which
// is then never called. Main thread only.
class StoreKitIAPService : public services::PaymentTransactionObserver,
                           public services::ProductsRequestDelegate,
                           public std::enable_shared_from_this<StoreKitIAPService> {
public:
    using Completion = std::function<void(IAPPurchaseResult result)>;

    static constexpr const char* productPrefix = "com.morvexzembra.coin.";
    static constexpr const char* ordersFileName = "iap-transaction-orders.json";

    // The service of the default payment queue, made (and registered as its observer) on first use,
    // unless one was installed.
    static StoreKitIAPService& shared();
    // Makes `service` the shared one (tests); nullptr puts back the default.
    static void install(std::shared_ptr<StoreKitIAPService> service);
    // A service observing `queue`, which must outlive it, remembering the orders of its transactions
    // in `ordersFile`.
    static std::shared_ptr<StoreKitIAPService> make(services::PaymentQueue& queue,
                                                    std::filesystem::path ordersFile = defaultOrdersFile());
    static std::filesystem::path defaultOrdersFile();

    ~StoreKitIAPService() override;
    StoreKitIAPService(const StoreKitIAPService&) = delete;
    StoreKitIAPService& operator=(const StoreKitIAPService&) = delete;

    // Buys the product (a blank identifier: the coin product of `amount` rounded) for the recharge
    // order `orderId`. Reports later on the main queue; at once, inside this call, when the device
    // may not make payments.
    void purchase(std::optional<std::string> productIdentifier, double amount, int64_t orderId, Completion completion);

    // The order each unfinished transaction was bought for, as remembered.
    const std::map<std::string, int64_t>& transactionOrders() const { return transactionOrders_; }

    void updatedTransactions(services::PaymentQueue& queue,
                             const std::vector<services::PaymentTransaction>& transactions) override;
    void productsRequestDidReceive(services::ProductsRequest& request,
                                   const services::ProductsResponse& response) override;
    void requestDidFail(services::ProductsRequest& request, const services::StoreError& error) override;

private:
    // A payment added to the queue whose transaction has not been reported yet.
    struct QueuedPayment {
        std::string productIdentifier;
        int64_t orderId = 0;
        uint64_t purchase = 0;
    };

    StoreKitIAPService(services::PaymentQueue& queue, std::filesystem::path ordersFile);

    void enqueuePayment(const services::Product& product);
    void rememberTransaction(const services::PaymentTransaction& tx);
    void handlePurchased(const services::PaymentTransaction& tx);
    void handleFailed(const services::PaymentTransaction& tx);
    // Sends the receipt for an order (> 0); `accepted` once the back end has taken it.
    void verifyReceiptOnServer(int64_t orderId, std::string receipt, std::function<void(bool accepted)> done);
    void finish(const services::PaymentTransaction& tx);

    // Whether the transaction was queued by the purchase that is pending now.
    bool belongsToPendingPurchase(const std::string& transactionIdentifier) const;
    // Hands `result` to the pending purchase on the main queue; with `ends`, the purchase ends then.
    void report(IAPPurchaseResult result, bool ends);
    void reportNow(IAPPurchaseResult result, bool ends);

    void loadOrders();
    // Sets (or, without an order, removes) one transaction's order in the file.
    void storeOrder(const std::string& transaction, std::optional<int64_t> order) const;

    services::PaymentQueue& queue_;
    std::filesystem::path ordersFile_;
    std::shared_ptr<services::ProductsRequest> productRequest_;
    std::vector<services::Product> fetchedProducts_;
    Completion purchaseCompletion_;
    std::optional<std::string> requestedProductId_;
    std::optional<int64_t> verifyingOrderId_;
    // Counts purchase calls; the pending purchase is the latest.
    uint64_t purchaseCount_ = 0;
    std::deque<QueuedPayment> queuedPayments_;
    std::map<std::string, uint64_t> transactionPurchases_;
    std::map<std::string, int64_t> transactionOrders_;
    std::set<std::string> verifying_;
};
