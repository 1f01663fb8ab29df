/*
 * Covers two separate ways to recharge, plus SMS codes. In the first, createRechargeOrder makes an
 * order whose id then goes to confirmRechargeOrder or confirmIAPReceipt, with
 * getRechargeOrderStatus to read it; all four reply with a RechargeOrderItem. In the web recharge,
 * createPayOrder takes a package and a text payment method and replies with an OrderResponse. No
 * order is remembered here, so the caller has to keep the id between steps.
 */
#include "Services/Endpoints/RechargeEndpoints.h"

namespace NetworkService {

void getRechargeAmounts(Completion<std::vector<RechargeAmountItem>> completion) {
    request<std::vector<RechargeAmountItem>>("/recharge/amounts", "GET", std::nullopt, listOf(readRechargeAmountItem),
                                             std::move(completion));
}

void getPaymentMethods(Completion<std::vector<PaymentMethodItem>> completion) {
    request<std::vector<PaymentMethodItem>>("/recharge/payment-methods", "GET", std::nullopt,
                                            listOf(readPaymentMethodItem), std::move(completion));
}

// Sends the id of an amount and not a sum of money, in contrast to createPayOrder, which sends the
// sum itself.
void createRechargeOrder(int64_t amountId, int64_t paymentMethodId, Completion<RechargeOrderItem> completion) {
    request<RechargeOrderItem>("/recharge/orders", "POST",
                               Params{{"amount_id", amountId}, {"payment_method_id", paymentMethodId}},
                               readRechargeOrderItem, std::move(completion));
}

void getRechargeRecords(int page, int pageSize, Completion<std::vector<RechargeRecordItem>> completion) {
    request<std::vector<RechargeRecordItem>>("/recharge/records", "GET",
                                             Params{{"page", page}, {"page_size", pageSize}},
                                             listOf(readRechargeRecordItem), std::move(completion));
}

// Makes one request per call and does not poll; a caller waiting for an order to change has to
// call it again.
void getRechargeOrderStatus(int64_t orderId, Completion<RechargeOrderItem> completion) {
    request<RechargeOrderItem>("/recharge/orders/" + std::to_string(orderId), "GET", std::nullopt,
                               readRechargeOrderItem, std::move(completion));
}

void confirmRechargeOrder(int64_t orderId, Completion<RechargeOrderItem> completion) {
    request<RechargeOrderItem>("/recharge/orders/" + std::to_string(orderId) + "/confirm", "POST", std::nullopt,
                               readRechargeOrderItem, std::move(completion));
}

void confirmIAPReceipt(int64_t orderId, std::string receipt, Completion<RechargeOrderItem> completion) {
    request<RechargeOrderItem>("/recharge/orders/" + std::to_string(orderId) + "/iap-verify", "POST",
                               Params{{"receipt", std::move(receipt)}}, readRechargeOrderItem, std::move(completion));
}

void getRechargePackages(Completion<std::vector<RechargePackage>> completion) {
    request<std::vector<RechargePackage>>("/recharge/packages", "GET", std::nullopt, listOf(readRechargePackage),
                                          std::move(completion));
}

// The query item makes the request /recharge/payment-methods?channel=web. The reader must stay
// readPaymentMethod, since getPaymentMethods reads the same path into a different type.
void getWebPaymentMethods(Completion<std::vector<PaymentMethod>> completion) {
    request<std::vector<PaymentMethod>>("/recharge/payment-methods", "GET", Params{{"channel", "web"}},
                                        listOf(readPaymentMethod), std::move(completion));
}

// The path ends in the singular "order", apart from the "orders" used above, and the method id
// goes out under "payment_method", not "payment_method_id".
void createPayOrder(int64_t packageId, std::string paymentMethodId, double amount,
                    Completion<OrderResponse> completion) {
    request<OrderResponse>(
        "/recharge/order", "POST",
        Params{{"package_id", packageId}, {"payment_method", std::move(paymentMethodId)}, {"amount", amount}},
        readOrderResponse, std::move(completion));
}

void getRechargeRecordPage(int page, Completion<std::vector<RechargeRecord>> completion) {
    request<std::vector<RechargeRecord>>("/recharge/records?page=" + std::to_string(page), "GET", std::nullopt,
                                         listOf(readRechargeRecord), std::move(completion));
}

// The type given here is sent again by verifyCode. The short overloads of both use "general", so
// mixing a short call with an explicit other type sends two different types for one code.
void sendVerificationCode(std::string phone, std::string type, Completion<bool> completion) {
    requestSimple("/sms/send", "POST", Params{{"phone", std::move(phone)}, {"type", std::move(type)}},
                  std::move(completion));
}

// Passes no reader, since the result is a plain map of named flags; the caller has to look inside
// it, unlike the single bool of sendVerificationCode.
void verifyCode(std::string phone, std::string code, std::string type,
                Completion<std::map<std::string, bool>> completion) {
    request<std::map<std::string, bool>>(
        "/sms/verify", "POST",
        Params{{"phone", std::move(phone)}, {"code", std::move(code)}, {"type", std::move(type)}},
        std::move(completion));
}

} // namespace NetworkService
