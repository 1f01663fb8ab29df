#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

// The web-pay side of the coin recharge and the full recharge history. These records name their
// members in lower camel case, so a reply may spell a multi-word key either way ("bonusCoins" or
// "bonus_coins"); every member but the method's picture is required.

// A package of the web recharge; id 0 is an amount the user typed.
struct RechargePackage {
    int64_t id = 0;
    double amount = 0;
    int64_t coins = 0;
    int64_t bonusCoins = 0;
};

Decoded<RechargePackage> readRechargePackage(JsonObjectReader& r);
void writeRechargePackage(JsonObjectWriter& w, const RechargePackage& item);

// A payment method as the web recharge reads "/recharge/payment-methods": a text id and a type. A
// list in the recharge centre's shape (number ids, PaymentMethodItem) does not read as this.
struct PaymentMethod {
    std::string id;
    std::string name;
    std::string type;
    std::optional<std::string> iconUrl;
};

Decoded<PaymentMethod> readPaymentMethod(JsonObjectReader& r);
void writePaymentMethod(JsonObjectWriter& w, const PaymentMethod& item);

// The reply of a pay order: its id and the address of its web pay page.
struct OrderResponse {
    std::string orderId;
    std::string payUrl;
};

Decoded<OrderResponse> readOrderResponse(JsonObjectReader& r);
void writeOrderResponse(JsonObjectWriter& w, const OrderResponse& item);

// One row of the full recharge history as the records screen reads "/recharge/records": the
// status and the time as texts, shown as they come ("success" is the only successful status).
struct RechargeRecord {
    int64_t id = 0;
    double amount = 0;
    std::string paymentMethod;
    std::string status;
    std::string createdAt;
};

Decoded<RechargeRecord> readRechargeRecord(JsonObjectReader& r);
void writeRechargeRecord(JsonObjectWriter& w, const RechargeRecord& item);
