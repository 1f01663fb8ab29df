#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/RechargeModels.h"
#include "Models/WalletModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// Coin recharge for a screen that wants it in one place: the amounts, the enabled payment methods,
// the balance and the recharge records page by page; the chosen amount and method; creating,
// checking and confirming an order. Each load replaces what it loads and reports success; a
// failure reports the error and keeps it. Completions run before the base's callbacks of the same
// reply.
class RechargeViewModel : public PagingViewModel {
public:
    RechargeViewModel();
    ~RechargeViewModel() override;

    std::vector<RechargeAmountItem> amounts;
    // Enabled methods only.
    std::vector<PaymentMethodItem> paymentMethods;
    std::vector<RechargeRecordItem> records;
    // The order created last; a failed creation keeps it.
    std::optional<RechargeOrderItem> currentOrder;
    std::optional<BalanceInfoItem> balance;
    std::optional<int64_t> selectedAmountId;
    std::optional<int64_t> selectedPaymentMethodId;
    bool hasMoreData = true;

    // onLoading around the request.
    void loadAmounts();
    void loadPaymentMethods();
    void loadBalance();
    // One page of 20 after the pages so far (nothing while one is out); a refresh starts again at
    // page 1 and empties the list at once, and the reply of a load it supersedes is dropped.
    void loadRecords(bool refresh = false);
    // onLoading around the request; the completion gets the order, or none on failure.
    void createOrder(int64_t amountId, int64_t paymentMethodId,
                     std::function<void(std::optional<RechargeOrderItem> order)> completion = nullptr);
    // True when the order is completed (status 2), which also reads the balance again.
    void checkOrderStatus(int64_t orderId, std::function<void(bool completed)> completion = nullptr);
    // The same with onLoading around the request.
    void confirmOrder(int64_t orderId, std::function<void(bool completed)> completion = nullptr);
    // Stores the id whether or not it is loaded; onUpdate.
    void selectAmount(int64_t amountId);
    void selectPaymentMethod(int64_t methodId);

    std::optional<RechargeAmountItem> selectedAmount() const;
    std::optional<PaymentMethodItem> selectedPaymentMethod() const;

    // "待支付", "已支付", "已完成", "已取消", "已退款", else "未知".
    std::string statusText(const RechargeRecordItem& record) const;
    // "alipay", "wechat" and "apple" in words; any other key unchanged.
    std::string paymentMethodText(const std::string& key) const;

    int currentPage() const { return currentPage_; }

private:
    // A reply handler for an order check: on success loads the balance when completed, then answers.
    Completion<RechargeOrderItem> orderAnswer(bool reportsLoading, std::function<void(bool)> completion);

    int currentPage_ = 1;
    PagedList<RechargeRecordItem> paging{records, currentPage_, hasMoreData};
};
