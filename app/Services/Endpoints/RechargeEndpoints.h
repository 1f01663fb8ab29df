#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Models/RechargeModels.h"
#include "Models/RechargePayModels.h"
#include "Services/NetworkService.h"

// The coin recharge (amounts, payment methods, orders, the store receipt, the web-pay packages and
// pay orders, and the history) and the SMS verification codes.
namespace NetworkService {

void getRechargeAmounts(Completion<std::vector<RechargeAmountItem>> completion);
void getPaymentMethods(Completion<std::vector<PaymentMethodItem>> completion);
void createRechargeOrder(int64_t amountId, int64_t paymentMethodId, Completion<RechargeOrderItem> completion);
// A plain array although "page" and "page_size" go out.
void getRechargeRecords(int page, int pageSize, Completion<std::vector<RechargeRecordItem>> completion);
// Page 1 of 20.
inline void getRechargeRecords(Completion<std::vector<RechargeRecordItem>> completion) {
    getRechargeRecords(1, 20, std::move(completion));
}
void getRechargeOrderStatus(int64_t orderId, Completion<RechargeOrderItem> completion);
// A POST without a body: the path names the order.
void confirmRechargeOrder(int64_t orderId, Completion<RechargeOrderItem> completion);
// Hands the store receipt (base64) of the order's purchase to the back end, which credits the order
// once it has checked the receipt: POST "/recharge/orders/{id}/iap-verify" with {"receipt"}.
void confirmIAPReceipt(int64_t orderId, std::string receipt, Completion<RechargeOrderItem> completion);

// The web recharge: its packages, the payment methods read with text ids, and a pay order for a
// package (id 0: a typed amount) whose reply names the web pay page. The recharge centre reads the
// same path's methods with number ids, so the web recharge asks for its own reading with the query
// item channel=web.
void getRechargePackages(Completion<std::vector<RechargePackage>> completion);
void getWebPaymentMethods(Completion<std::vector<PaymentMethod>> completion);
void createPayOrder(int64_t packageId, std::string paymentMethodId, double amount,
                    Completion<OrderResponse> completion);
// The full history one page at a time, the page number in the path's query and no page size.
void getRechargeRecordPage(int page, Completion<std::vector<RechargeRecord>> completion);

void sendVerificationCode(std::string phone, std::string type, Completion<bool> completion);
// For the "general" purpose.
inline void sendVerificationCode(std::string phone, Completion<bool> completion) {
    sendVerificationCode(std::move(phone), "general", std::move(completion));
}
void verifyCode(std::string phone, std::string code, std::string type,
                Completion<std::map<std::string, bool>> completion);
// For the "general" purpose.
inline void verifyCode(std::string phone, std::string code, Completion<std::map<std::string, bool>> completion) {
    verifyCode(std::move(phone), std::move(code), "general", std::move(completion));
}

} // namespace NetworkService
