#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The purchase of platform coins: the amounts on offer, the ways to pay, the order one purchase
// creates and the history of past recharges.

// Only "id" is required; absent or null members take their defaults, while a present member of
// another kind fails the amount (the flag accepts only true and false).
struct RechargeAmountItem {
    int64_t id = 0;
    double amount = 0;
    double bonus = 0;
    std::optional<std::string> description;
    bool isRecommended = false;
    int64_t sortOrder = 0;
};

Decoded<RechargeAmountItem> readRechargeAmountItem(JsonObjectReader& r);
void writeRechargeAmountItem(JsonObjectWriter& w, const RechargeAmountItem& item);

// Read like an amount: only "id" is required, and a method is enabled unless it says false.
struct PaymentMethodItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    std::optional<std::string> description;
    bool isEnabled = true;
    int64_t sortOrder = 0;

    // The recharge centre's own method for an empty list: the four values given, with empty text
    // (not none) as icon and description.
    static PaymentMethodItem make(int64_t id, std::string name, bool isEnabled, int64_t sortOrder);
    // The store product under which a coin purchase of `amount` yuan is bought: the amount rounded
    // half away from zero (at least 1) with a "_month", "_year" or "_week" suffix taken from the
    // method's name.
    static std::string iapProductIdentifier(double amount, std::string_view name);
};

Decoded<PaymentMethodItem> readPaymentMethodItem(JsonObjectReader& r);
void writePaymentMethodItem(JsonObjectWriter& w, const PaymentMethodItem& item);

// `status` of orders and records: 0 awaiting payment, 1 paid, 2 completed, 3 cancelled,
// 4 refunded.
struct RechargeOrderItem {
    int64_t id = 0;
    std::string orderNo;
    int64_t userId = 0;
    double amount = 0;
    double bonus = 0;
    std::string paymentMethod;
    int64_t status = 0;
    std::optional<std::string> statusText;
    std::optional<core::Date> paidAt;
    core::Date createdAt;
    std::optional<core::Date> expiredAt;
};

Decoded<RechargeOrderItem> readRechargeOrderItem(JsonObjectReader& r);
void writeRechargeOrderItem(JsonObjectWriter& w, const RechargeOrderItem& item);

struct RechargeRecordItem {
    int64_t id = 0;
    int64_t userId = 0;
    double amount = 0;
    double bonus = 0;
    std::string paymentMethod;
    int64_t status = 0;
    core::Date createdAt;
};

Decoded<RechargeRecordItem> readRechargeRecordItem(JsonObjectReader& r);
void writeRechargeRecordItem(JsonObjectWriter& w, const RechargeRecordItem& item);

// The recharge view model's words for a status ("未知" for any code it does not know) and for a
// payment method code (an unknown code is shown unchanged).
std::string rechargeStatusText(int64_t status);
std::string paymentMethodDisplayName(const std::string& code);
