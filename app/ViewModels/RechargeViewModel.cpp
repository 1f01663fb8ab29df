/*
 * Runs a recharge from choice to payment: it loads the amounts, payment methods, balance and past
 * records, keeps the two selected ids, creates an order and then checks or confirms it. Each reply
 * replaces the matching field and notifies, while a failure goes to handleError and leaves the
 * field as it was. Checking and confirming share one reply handler, orderAnswer, which reads the
 * balance again once an order is completed. Selections are stored as ids and looked up in the
 * loaded lists when asked for.
 */
#include "ViewModels/RechargeViewModel.h"

#include <algorithm>
#include <utility>

#include "Constants/AppConstants.h"
#include "Models/OrderStatus.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "Services/Endpoints/RechargeEndpoints.h"

RechargeViewModel::RechargeViewModel() = default;

RechargeViewModel::~RechargeViewModel() = default;

void RechargeViewModel::loadAmounts() {
    setLoading(true);
    NetworkService::getRechargeAmounts(
        whileAlive<RechargeViewModel>([](RechargeViewModel& self, Result<std::vector<RechargeAmountItem>>&& result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            // Replaces the amounts but leaves selectedAmountId alone; selectedAmount looks the id
            // up again in the new list.
            self.amounts = std::move(*result);
            self.notifySuccess();
        }));
}

void RechargeViewModel::loadPaymentMethods() {
    NetworkService::getPaymentMethods(
        whileAlive<RechargeViewModel>([](RechargeViewModel& self, Result<std::vector<PaymentMethodItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            // Disabled methods are dropped before the list is stored, so paymentMethods holds
            // enabled ones only, and selectedPaymentMethod gives none for a selected method that a
            // reload brings back as disabled.
            std::erase_if(*result, [](const PaymentMethodItem& method) { return !method.isEnabled; });
            self.paymentMethods = std::move(*result);
            self.notifySuccess();
        }));
}

void RechargeViewModel::loadBalance() {
    NetworkService::getBalance(
        whileAlive<RechargeViewModel>([](RechargeViewModel& self, Result<BalanceInfoItem>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.balance = std::move(*result);
            self.notifySuccess();
        }));
}

void RechargeViewModel::loadRecords(bool refresh) {
    // The refresh is a restart, so the old records go at once and page 1 is asked for. For a next
    // page while one is out, loadPage returns before this request is sent or loading is shown.
    loadPage(paging, refresh ? PageLoad::restart : PageLoad::next, [](int page, auto reply) {
        NetworkService::getRechargeRecords(page, AppConstants::pageSize, std::move(reply));
    });
}

void RechargeViewModel::createOrder(int64_t amountId, int64_t paymentMethodId,
                                    std::function<void(std::optional<RechargeOrderItem>)> completion) {
    setLoading(true);
    NetworkService::createRechargeOrder(
        amountId, paymentMethodId,
        whileAlive<RechargeViewModel>(
            [completion = std::move(completion)](RechargeViewModel& self, Result<RechargeOrderItem>&& result) {
                self.setLoading(false);
                if (!result) {
                    self.handleError(result.error());
                    if (completion) completion(std::nullopt);
                    return;
                }
                // Copied rather than moved, because the completion below takes the order out of
                // `result`. By the time the completion runs, currentOrder is already set.
                self.currentOrder = *result;
                self.notifySuccess();
                if (completion) completion(std::move(*result));
            }));
}

// Builds the reply handler for both order requests. `reportsLoading` must be true exactly when the
// caller has called setLoading(true), as confirmOrder does, so that the handler ends only a
// loading state its own request began.
Completion<RechargeOrderItem> RechargeViewModel::orderAnswer(bool reportsLoading,
                                                             std::function<void(bool)> completion) {
    return whileAlive<RechargeViewModel>([reportsLoading, completion = std::move(completion)](
                                             RechargeViewModel& self, Result<RechargeOrderItem>&& result) {
        if (reportsLoading) self.setLoading(false);
        if (!result) {
            self.handleError(result.error());
            if (completion) completion(false);
            return;
        }
        // Any status other than completed answers false without an error, so a false completion
        // means either a failed request, which also goes to handleError, or an order that is not
        // completed yet.
        const bool completed = result->status == RechargeStatus::completed;
        // The new balance is only requested here, so `balance` may still hold the old amount when
        // the completion runs. The success notification comes with the balance reply.
        if (completed) self.loadBalance();
        if (completion) completion(completed);
    });
}

void RechargeViewModel::checkOrderStatus(int64_t orderId, std::function<void(bool)> completion) {
    // Passes false because a status check leaves the loading state untouched, so it can run
    // without the screen showing progress.
    NetworkService::getRechargeOrderStatus(orderId, orderAnswer(false, std::move(completion)));
}

void RechargeViewModel::confirmOrder(int64_t orderId, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::confirmRechargeOrder(orderId, orderAnswer(true, std::move(completion)));
}

void RechargeViewModel::selectAmount(int64_t amountId) {
    // The id is stored without a look at `amounts`, so it may be set before they are loaded; until
    // they hold it, selectedAmount gives none.
    selectedAmountId = amountId;
    notifyUpdate();
}

void RechargeViewModel::selectPaymentMethod(int64_t methodId) {
    selectedPaymentMethodId = methodId;
    notifyUpdate();
}

std::optional<RechargeAmountItem> RechargeViewModel::selectedAmount() const {
    if (!selectedAmountId) return std::nullopt;
    // Searched on each call instead of keeping a pointer or index, which a reload of `amounts`
    // would leave stale. The caller gets a copy that stays valid after such a reload.
    const auto found = std::ranges::find(amounts, *selectedAmountId, &RechargeAmountItem::id);
    return found == amounts.end() ? std::nullopt : std::optional<RechargeAmountItem>(*found);
}

std::optional<PaymentMethodItem> RechargeViewModel::selectedPaymentMethod() const {
    if (!selectedPaymentMethodId) return std::nullopt;
    // A linear search by id, as for the amounts. Without a match the result is none, even though
    // selectedPaymentMethodId is still set.
    const auto found = std::ranges::find(paymentMethods, *selectedPaymentMethodId, &PaymentMethodItem::id);
    return found == paymentMethods.end() ? std::nullopt : std::optional<PaymentMethodItem>(*found);
}

std::string RechargeViewModel::statusText(const RechargeRecordItem& record) const {
    return rechargeStatusText(record.status);
}

std::string RechargeViewModel::paymentMethodText(const std::string& key) const { return paymentMethodDisplayName(key); }
