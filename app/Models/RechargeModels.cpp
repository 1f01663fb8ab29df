/*
 * Reads and writes the recharge centre's amounts, payment methods, orders and records, and derives
 * the store product name and the display words from them. Amounts and payment methods fall back to
 * defaults for most members, while orders and records require nearly everything, so a gap there
 * fails the decoding instead of passing as zero. Status words come from the table behind
 * rechargeState(), so this code holds no second list of them.
 */
#include "Models/RechargeModels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "Models/RechargeState.h"

Decoded<RechargeAmountItem> readRechargeAmountItem(JsonObjectReader& r) {
    RechargeAmountItem item;
    r.required("id", item.id);
    r.defaulted("amount", item.amount, 0);
    r.defaulted("bonus", item.bonus, 0);
    r.optional("description", item.description);
    r.defaulted("is_recommended", item.isRecommended, false);
    r.defaulted("sort_order", item.sortOrder, 0);
    return r.finish(std::move(item));
}

// Defaults are written out like values that were sent: an amount read without "bonus" goes out
// with a bonus of 0. Only the description can be left out.
void writeRechargeAmountItem(JsonObjectWriter& w, const RechargeAmountItem& item) {
    w.always("id", item.id);
    w.always("amount", item.amount);
    w.always("bonus", item.bonus);
    w.whenPresent("description", item.description);
    w.always("is_recommended", item.isRecommended);
    w.always("sort_order", item.sortOrder);
}

// The braces fill the members by position, so the order here must follow the order of declaration
// in PaymentMethodItem.
PaymentMethodItem PaymentMethodItem::make(int64_t id, std::string name, bool isEnabled, int64_t sortOrder) {
    // The same values the method's own reading gives for the object {"id", "name", "icon": "",
    // "description": "", "is_enabled", "sort_order"}.
    return PaymentMethodItem{id, std::move(name), std::string(), std::string(), isEnabled, sortOrder};
}

namespace {

// Works byte by byte. The unsigned char parameter matters because std::tolower is undefined for
// negative values, which the bytes of Chinese text become where char is signed.
std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The amount as a whole number of yuan, rounded half away from zero, never below 1. An amount too
// large for an integer, or no number at all, must not reach the conversion.
int64_t wholeCoins(double amount) {
    // The negated comparison also catches NaN, since every ordered comparison with it is false;
    // amounts such as 0.6, 0 and -5 end here too.
    if (!(amount >= 1.0)) return 1;
    const double rounded = std::round(amount);
    constexpr double limit = 9223372036854775807.0; // 2^63, the first double beyond int64_t
    // Converting a double of 2^63 or more to int64_t is undefined, so such values, infinity
    // included, are capped first.
    if (rounded >= limit) return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(1, static_cast<int64_t>(rounded));
}

} // namespace

std::string PaymentMethodItem::iapProductIdentifier(double amount, std::string_view name) {
    // The English words are sought in the lowered copy and the Chinese ones in the name as given,
    // so "Monthly" and "月卡" both count as a month.
    const std::string lower = lowercased(name);
    const auto mentions = [&](const char* word, const char* hanzi) {
        return lower.find(word) != std::string::npos || name.find(hanzi) != std::string_view::npos;
    };
    std::string suffix;
    // The first match wins, so a name that mentions both month and year gets "_month". A name with
    // none of these words leaves the suffix empty.
    if (mentions("month", "月")) suffix = "_month";
    else if (mentions("year", "年")) suffix = "_year";
    else if (mentions("week", "周")) suffix = "_week";
    // For 29.5 and "Monthly" the amount rounds to 30 and the result ends in "30_month"; for 0.2
    // and a plain name it ends in "1".
    return "com.morvexzembra.coin." + std::to_string(wholeCoins(amount)) + suffix;
}

Decoded<PaymentMethodItem> readPaymentMethodItem(JsonObjectReader& r) {
    PaymentMethodItem item;
    r.required("id", item.id);
    r.defaulted("name", item.name, "");
    r.optional("icon", item.icon);
    r.optional("description", item.description);
    r.defaulted("is_enabled", item.isEnabled, true);
    r.defaulted("sort_order", item.sortOrder, 0);
    return r.finish(std::move(item));
}

void writePaymentMethodItem(JsonObjectWriter& w, const PaymentMethodItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.whenPresent("icon", item.icon);
    w.whenPresent("description", item.description);
    w.always("is_enabled", item.isEnabled);
    w.always("sort_order", item.sortOrder);
}

// Amount, bonus and status have no fallback, so an order that lacks one fails. The status text,
// payment time and expiry may be missing.
Decoded<RechargeOrderItem> readRechargeOrderItem(JsonObjectReader& r) {
    RechargeOrderItem item;
    r.required("id", item.id);
    r.required("order_no", item.orderNo);
    r.required("user_id", item.userId);
    r.required("amount", item.amount);
    r.required("bonus", item.bonus);
    r.required("payment_method", item.paymentMethod);
    r.required("status", item.status);
    r.optional("status_text", item.statusText);
    r.optional("paid_at", item.paidAt);
    r.required("created_at", item.createdAt);
    r.optional("expired_at", item.expiredAt);
    return r.finish(std::move(item));
}

void writeRechargeOrderItem(JsonObjectWriter& w, const RechargeOrderItem& item) {
    w.always("id", item.id);
    w.always("order_no", item.orderNo);
    w.always("user_id", item.userId);
    w.always("amount", item.amount);
    w.always("bonus", item.bonus);
    w.always("payment_method", item.paymentMethod);
    w.always("status", item.status);
    w.whenPresent("status_text", item.statusText);
    w.whenPresent("paid_at", item.paidAt);
    w.always("created_at", item.createdAt);
    w.whenPresent("expired_at", item.expiredAt);
}

// A record has no order number and no status text of its own; rechargeStatusText() can give the
// words for its status number.
Decoded<RechargeRecordItem> readRechargeRecordItem(JsonObjectReader& r) {
    RechargeRecordItem item;
    r.required("id", item.id);
    r.required("user_id", item.userId);
    r.required("amount", item.amount);
    r.required("bonus", item.bonus);
    r.required("payment_method", item.paymentMethod);
    r.required("status", item.status);
    r.required("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeRechargeRecordItem(JsonObjectWriter& w, const RechargeRecordItem& item) {
    w.always("id", item.id);
    w.always("user_id", item.userId);
    w.always("amount", item.amount);
    w.always("bonus", item.bonus);
    w.always("payment_method", item.paymentMethod);
    w.always("status", item.status);
    w.always("created_at", item.createdAt);
}

// The table holds its text as a string_view; the copy gives the caller a string of its own.
std::string rechargeStatusText(int64_t status) { return std::string(rechargeState(status).text); }

// Codes are compared exactly, case included: "alipay" is translated, while "Alipay" comes back as
// it is.
std::string paymentMethodDisplayName(const std::string& code) {
    if (code == "alipay") return "支付宝";
    if (code == "wechat") return "微信支付";
    if (code == "apple") return "苹果支付";
    return code;
}
