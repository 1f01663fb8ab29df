#include "Services/StoreKitIAPService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <expected>
#include <utility>

#include "Services/Endpoints/RechargeEndpoints.h"
#include "Services/Network/Result.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Base64.h"
#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/FileLocations.h"
#include "platform/core/FileLock.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace {

using services::PaymentTransaction;
using State = services::PaymentTransactionState;

// The order's status once the back end has credited it.
constexpr int64_t completedOrderStatus = 2;
// More orders than any store file keeps unfinished; a longer file is not this app's.
constexpr std::size_t maximumRememberedOrders = 1000;

std::shared_ptr<StoreKitIAPService>& installedService() {
    static std::shared_ptr<StoreKitIAPService> service;
    return service;
}

// The coin product of an amount: the amount rounded half away from zero. None for an amount no
// integer holds.
std::optional<std::string> fallbackIdentifier(double amount) {
    if (!std::isfinite(amount)) return std::nullopt;
    const double rounded = std::round(amount);
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) return std::nullopt;
    return StoreKitIAPService::productPrefix + std::to_string(static_cast<int64_t>(rounded));
}

enum class OrdersFileProblem { damaged, unreadable };

// What the orders file holds ({"<transaction id>": <order id>, ...}); empty without a file.
std::expected<std::map<std::string, int64_t>, OrdersFileProblem> readOrders(const std::filesystem::path& file) {
    const auto text = core::AtomicFile::readFile(file);
    if (!text) {
        if (text.error() == core::AtomicFile::ReadFailure::missing) return std::map<std::string, int64_t>{};
        return std::unexpected(OrdersFileProblem::unreadable);
    }
    const nlohmann::json stored = nlohmann::json::parse(*text, nullptr, false);
    if (!stored.is_object() || stored.size() > maximumRememberedOrders)
        return std::unexpected(OrdersFileProblem::damaged);
    std::map<std::string, int64_t> orders;
    for (const auto& [transaction, order] : stored.items()) {
        if (transaction.empty() || !order.is_number_integer() || order.get<int64_t>() <= 0)
            return std::unexpected(OrdersFileProblem::damaged);
        orders[transaction] = order.get<int64_t>();
    }
    return orders;
}

} // namespace

IAPPurchaseResult IAPPurchaseResult::success(std::string receiptBase64) {
    return {Outcome::success, std::move(receiptBase64), {}};
}

IAPPurchaseResult IAPPurchaseResult::failed(std::string message) { return {Outcome::failed, {}, std::move(message)}; }

IAPPurchaseResult IAPPurchaseResult::userCancelled() { return {Outcome::userCancelled, {}, {}}; }

IAPPurchaseResult IAPPurchaseResult::deferred() { return {Outcome::deferred, {}, {}}; }

// ---- Making ---------------------------------------------------------------------------------------

StoreKitIAPService& StoreKitIAPService::shared() {
    std::shared_ptr<StoreKitIAPService>& service = installedService();
    if (!service) service = make(services::PaymentQueue::defaultQueue());
    return *service;
}

void StoreKitIAPService::install(std::shared_ptr<StoreKitIAPService> service) {
    installedService() = std::move(service);
}

std::shared_ptr<StoreKitIAPService> StoreKitIAPService::make(services::PaymentQueue& queue,
                                                             std::filesystem::path ordersFile) {
    std::shared_ptr<StoreKitIAPService> service(new StoreKitIAPService(queue, std::move(ordersFile)));
    queue.addTransactionObserver(service);
    return service;
}

std::filesystem::path StoreKitIAPService::defaultOrdersFile() {
    return core::FileLocations::appDataDirectory() / ordersFileName;
}

StoreKitIAPService::StoreKitIAPService(services::PaymentQueue& queue, std::filesystem::path ordersFile)
    : queue_(queue),
      ordersFile_(std::move(ordersFile)) {
    loadOrders();
}

StoreKitIAPService::~StoreKitIAPService() {
    queue_.removeTransactionObserver(this);
    if (productRequest_) productRequest_->cancel();
}

// ---- Purchase -------------------------------------------------------------------------------------

void StoreKitIAPService::purchase(std::optional<std::string> productIdentifier, double amount, int64_t orderId,
                                  Completion completion) {
    if (!services::PaymentQueue::canMakePayments()) {
        if (completion) completion(IAPPurchaseResult::failed("当前设备禁用内购,请在“设置-屏幕使用时间”中解除"));
        return;
    }
    std::string identifier = core::Text::trimmingWhitespaceAndNewlines(productIdentifier.value_or(""));
    ++purchaseCount_;
    purchaseCompletion_ = std::move(completion);
    verifyingOrderId_ = orderId;
    if (identifier.empty()) {
        std::optional<std::string> fallback = fallbackIdentifier(amount);
        if (!fallback) {
            requestedProductId_.reset();
            report(IAPPurchaseResult::failed("未找到对应的 App Store 商品,请稍后重试或联系客服"), true);
            return;
        }
        identifier = std::move(*fallback);
    }
    requestedProductId_ = identifier;

    const auto known = std::ranges::find(fetchedProducts_, identifier, &services::Product::productIdentifier);
    if (known != fetchedProducts_.end()) {
        enqueuePayment(*known);
        return;
    }
    if (productRequest_) productRequest_->cancel();
    productRequest_ = services::ProductsRequest::make({identifier});
    productRequest_->setDelegate(weak_from_this());
    productRequest_->start();
}

void StoreKitIAPService::enqueuePayment(const services::Product& product) {
    queuedPayments_.push_back({product.productIdentifier, verifyingOrderId_.value_or(0), purchaseCount_});
    queue_.add(services::Payment::forProduct(product, 1));
}

void StoreKitIAPService::productsRequestDidReceive(services::ProductsRequest& request,
                                                   const services::ProductsResponse& response) {
    if (&request != productRequest_.get()) return;
    fetchedProducts_ = response.products;
    if (requestedProductId_) {
        const auto found =
            std::ranges::find(fetchedProducts_, *requestedProductId_, &services::Product::productIdentifier);
        if (found != fetchedProducts_.end()) {
            enqueuePayment(*found);
            return;
        }
    }
    reportNow(IAPPurchaseResult::failed("未找到对应的 App Store 商品,请稍后重试或联系客服"), true);
}

void StoreKitIAPService::requestDidFail(services::ProductsRequest& request, const services::StoreError& error) {
    if (&request != productRequest_.get()) return;
    reportNow(IAPPurchaseResult::failed("获取商品信息失败: " + error.localizedDescription()), true);
}

// ---- Transactions ---------------------------------------------------------------------------------

// Only the queue this service observes reports here.
void StoreKitIAPService::updatedTransactions(services::PaymentQueue&,
                                             const std::vector<PaymentTransaction>& transactions) {
    for (const PaymentTransaction& tx : transactions) {
        switch (tx.transactionState) {
        case State::purchasing: rememberTransaction(tx); break;
        case State::purchased: handlePurchased(tx); break;
        case State::failed: handleFailed(tx); break;
        case State::restored: finish(tx); break;
        case State::deferred:
            if (belongsToPendingPurchase(tx.transactionIdentifier)) report(IAPPurchaseResult::deferred(), false);
            break;
        }
    }
}

// A transaction is first reported purchasing, in the order the payments were added: it belongs to
// the oldest payment of its product that has no transaction yet.
void StoreKitIAPService::rememberTransaction(const PaymentTransaction& tx) {
    if (transactionPurchases_.contains(tx.transactionIdentifier)) return;
    const auto payment =
        std::ranges::find(queuedPayments_, tx.payment.productIdentifier, &QueuedPayment::productIdentifier);
    if (payment == queuedPayments_.end()) return;
    transactionPurchases_[tx.transactionIdentifier] = payment->purchase;
    if (payment->orderId > 0) {
        transactionOrders_[tx.transactionIdentifier] = payment->orderId;
        storeOrder(tx.transactionIdentifier, payment->orderId);
    }
    queuedPayments_.erase(payment);
}

void StoreKitIAPService::handlePurchased(const PaymentTransaction& tx) {
    const std::string id = tx.transactionIdentifier;
    if (verifying_.contains(id)) return;
    const bool mine = belongsToPendingPurchase(id);
    const std::optional<std::filesystem::path> location = core::Bundle::main().appStoreReceiptURL();
    const std::optional<std::string> receipt = location ? core::AtomicFile::read(*location) : std::nullopt;
    if (!receipt) {
        // Kept unfinished: the queue hands it back, and the receipt is read again then.
        if (mine) report(IAPPurchaseResult::failed("获取购买凭证失败,请刷新重试"), false);
        return;
    }
    const auto order = transactionOrders_.find(id);
    if (order == transactionOrders_.end()) {
        // No order to credit: kept unfinished so that the purchase is not lost.
        core::systemLog("[IAP] a purchased transaction names no recharge order; it stays unfinished");
        if (mine) report(IAPPurchaseResult::failed("订单信息缺失,购买已保留,请联系客服"), true);
        return;
    }
    std::string encoded = core::Base64::encode(*receipt);
    verifying_.insert(id);
    std::weak_ptr<StoreKitIAPService> weakSelf = weak_from_this();
    verifyReceiptOnServer(order->second, encoded, [weakSelf, tx, encoded](bool accepted) mutable {
        auto self = weakSelf.lock();
        if (!self) return;
        self->verifying_.erase(tx.transactionIdentifier);
        const bool reportsHere = self->belongsToPendingPurchase(tx.transactionIdentifier);
        if (accepted) self->finish(tx);
        else core::systemLog("[IAP] the back end did not take the receipt; the transaction stays unfinished");
        if (reportsHere) self->report(IAPPurchaseResult::success(std::move(encoded)), true);
    });
}

void StoreKitIAPService::handleFailed(const PaymentTransaction& tx) {
    const bool mine = belongsToPendingPurchase(tx.transactionIdentifier);
    finish(tx);
    if (!mine) return;
    if (tx.error && tx.error->domain == services::StoreError::errorDomain &&
        tx.error->code == services::StoreError::paymentCancelled) {
        report(IAPPurchaseResult::userCancelled(), true);
        return;
    }
    report(IAPPurchaseResult::failed(tx.error ? tx.error->localizedDescription() : "购买失败,请稍后重试"), true);
}

// Only an answer that names this very order as paid counts, from the receipt check or from its
// fallback, the order's confirmation: an answer for another order, or one still pending or closed,
// leaves the transaction for a later try.
void StoreKitIAPService::verifyReceiptOnServer(int64_t orderId, std::string receipt, std::function<void(bool)> done) {
    const auto paid = [orderId](const Result<RechargeOrderItem>& answer) {
        return answer && answer->id == orderId && answer->status == completedOrderStatus;
    };
    NetworkService::confirmIAPReceipt(
        orderId, std::move(receipt), [orderId, done, paid](Result<RechargeOrderItem> verified) {
            if (paid(verified)) {
                done(true);
                return;
            }
            // The check was the session's that bought the order, and that session has ended: its
            // confirmation is not asked for under the next one. The transaction stays for a later
            // check.
            if (answersAnEndedSession(verified)) {
                done(false);
                return;
            }
            NetworkService::confirmRechargeOrder(
                orderId, [done, paid](Result<RechargeOrderItem> confirmed) { done(paid(confirmed)); });
        });
}

void StoreKitIAPService::finish(const PaymentTransaction& tx) {
    queue_.finishTransaction(tx);
    transactionPurchases_.erase(tx.transactionIdentifier);
    if (transactionOrders_.erase(tx.transactionIdentifier)) storeOrder(tx.transactionIdentifier, std::nullopt);
}

// ---- Reports --------------------------------------------------------------------------------------

bool StoreKitIAPService::belongsToPendingPurchase(const std::string& transactionIdentifier) const {
    const auto found = transactionPurchases_.find(transactionIdentifier);
    return purchaseCompletion_ && found != transactionPurchases_.end() && found->second == purchaseCount_;
}

void StoreKitIAPService::report(IAPPurchaseResult result, bool ends) {
    std::weak_ptr<StoreKitIAPService> weakSelf = weak_from_this();
    core::DispatchQueue::main().async(
        [weakSelf, purchase = purchaseCount_, result = std::move(result), ends]() mutable {
            auto self = weakSelf.lock();
            if (self && self->purchaseCount_ == purchase) self->reportNow(std::move(result), ends);
        });
}

void StoreKitIAPService::reportNow(IAPPurchaseResult result, bool ends) {
    if (!purchaseCompletion_) return;
    Completion completion = ends ? std::exchange(purchaseCompletion_, nullptr) : purchaseCompletion_;
    completion(std::move(result));
}

// ---- The orders file ------------------------------------------------------------------------------

// Every instance of the app that runs on this user's data shares the file: each write merges one
// change into what the file holds now, under its lock. A file of anything but orders is not
// trusted: it is set aside and the service starts without it.
void StoreKitIAPService::loadOrders() {
    auto orders = readOrders(ordersFile_);
    if (!orders) {
        if (orders.error() == OrdersFileProblem::damaged) {
            core::systemLog("[IAP] the remembered recharge orders could not be read; the file is set aside");
            core::AtomicFile::moveAside(ordersFile_);
        }
        return;
    }
    transactionOrders_ = std::move(*orders);
}

// Another instance may have remembered its own transactions since this one read the file: the
// file keeps theirs, and only this transaction's entry changes. A damaged file is set aside and
// what this instance remembers takes its place; a file that cannot be read is not written over.
void StoreKitIAPService::storeOrder(const std::string& transaction, std::optional<int64_t> order) const {
    const core::FileLock lock(ordersFile_);
    if (lock.error()) {
        core::systemLog("[IAP] could not remember the recharge orders: " + lock.error().message());
        return;
    }
    auto orders = readOrders(ordersFile_);
    if (!orders && orders.error() == OrdersFileProblem::unreadable) {
        core::systemLog("[IAP] could not remember the recharge orders: the file cannot be read");
        return;
    }
    if (!orders) {
        core::systemLog("[IAP] the remembered recharge orders could not be read; the file is set aside");
        core::AtomicFile::moveAside(ordersFile_);
        orders = transactionOrders_;
    }
    if (order) (*orders)[transaction] = *order;
    else orders->erase(transaction);
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& [id, orderId] : *orders) stored[id] = orderId;
    if (std::error_code error = core::AtomicFile::write(ordersFile_, stored.dump(), 0600))
        core::systemLog("[IAP] could not remember the recharge orders: " + error.message());
}
