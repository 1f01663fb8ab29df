/*
 * Maps the web recharge's packages, payment methods, pay orders and history rows to and from JSON.
 * Each reader and its writer list the same keys in the same order and have to be changed together.
 * No member has a default here, so a reply that lacks a required one fails to decode.
 */
#include "Models/RechargePayModels.h"

// Unlike the bonus of a RechargeAmountItem, a missing "bonusCoins" is not taken as 0 but fails the
// package.
Decoded<RechargePackage> readRechargePackage(JsonObjectReader& r) {
    RechargePackage item;
    r.required("id", item.id);
    r.required("amount", item.amount);
    r.required("coins", item.coins);
    r.required("bonusCoins", item.bonusCoins);
    return r.finish(std::move(item));
}

void writeRechargePackage(JsonObjectWriter& w, const RechargePackage& item) {
    w.always("id", item.id);
    w.always("amount", item.amount);
    w.always("coins", item.coins);
    w.always("bonusCoins", item.bonusCoins);
}

Decoded<PaymentMethod> readPaymentMethod(JsonObjectReader& r) {
    PaymentMethod item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.required("type", item.type);
    // A method without a picture still reads, and its writer then leaves the key out.
    r.optional("iconUrl", item.iconUrl);
    return r.finish(std::move(item));
}

void writePaymentMethod(JsonObjectWriter& w, const PaymentMethod& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.always("type", item.type);
    w.whenPresent("iconUrl", item.iconUrl);
}

Decoded<OrderResponse> readOrderResponse(JsonObjectReader& r) {
    OrderResponse item;
    r.required("orderId", item.orderId);
    r.required("payUrl", item.payUrl);
    return r.finish(std::move(item));
}

void writeOrderResponse(JsonObjectWriter& w, const OrderResponse& item) {
    w.always("orderId", item.orderId);
    w.always("payUrl", item.payUrl);
}

// Status and time are read as text, where readRechargeRecordItem expects a status number and a
// date, so the two readers are not interchangeable.
Decoded<RechargeRecord> readRechargeRecord(JsonObjectReader& r) {
    RechargeRecord item;
    r.required("id", item.id);
    r.required("amount", item.amount);
    r.required("paymentMethod", item.paymentMethod);
    r.required("status", item.status);
    r.required("createdAt", item.createdAt);
    return r.finish(std::move(item));
}

void writeRechargeRecord(JsonObjectWriter& w, const RechargeRecord& item) {
    w.always("id", item.id);
    w.always("amount", item.amount);
    w.always("paymentMethod", item.paymentMethod);
    w.always("status", item.status);
    w.always("createdAt", item.createdAt);
}
