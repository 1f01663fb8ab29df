/*
 * Reads and writes the JSON of the wallet balance, the points shop's products and the points
 * ledger's entries. Each pair of functions uses one set of keys, and the fields a reader requires
 * are the ones its writer always emits, so a written record has every key needed to read it again.
 */
#include "Models/WalletModels.h"

Decoded<BalanceInfoItem> readBalanceInfoItem(JsonObjectReader& r) {
    BalanceInfoItem item;
    r.required("balance", item.balance);
    r.required("points", item.points);
    r.required("total_recharge", item.totalRecharge);
    r.required("total_spent", item.totalSpent);
    // Left empty when absent, which keeps a missing rate distinct from a rate of 0; the writer
    // then omits the key too.
    r.optional("points_per_yuan", item.pointsPerYuan);
    return r.finish(std::move(item));
}

void writeBalanceInfoItem(JsonObjectWriter& w, const BalanceInfoItem& item) {
    w.always("balance", item.balance);
    w.always("points", item.points);
    w.always("total_recharge", item.totalRecharge);
    w.always("total_spent", item.totalSpent);
    w.whenPresent("points_per_yuan", item.pointsPerYuan);
}

Decoded<PointsProductItem> readPointsProductItem(JsonObjectReader& r) {
    PointsProductItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("description", item.description);
    r.required("points_price", item.pointsPrice);
    r.required("stock", item.stock);
    r.optional("cover_image", item.coverImage);
    r.optional("category", item.category);
    r.required("exchange_count", item.exchangeCount);
    // The only field here read with a fallback: it is neither required nor kept as an optional, so
    // the writer can always emit a plain true or false.
    r.tolerantFlag("is_hot", item.isHot, false);
    return r.finish(std::move(item));
}

void writePointsProductItem(JsonObjectWriter& w, const PointsProductItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.whenPresent("description", item.description);
    w.always("points_price", item.pointsPrice);
    w.always("stock", item.stock);
    w.whenPresent("cover_image", item.coverImage);
    w.whenPresent("category", item.category);
    w.always("exchange_count", item.exchangeCount);
    w.always("is_hot", item.isHot);
}

Decoded<PointsRecordItem> readPointsRecordItem(JsonObjectReader& r) {
    PointsRecordItem item;
    r.required("id", item.id);
    r.required("change_type", item.changeType);
    // The sign carries the direction, since isIncome tests for an amount above 0: 50 is income,
    // -30 is not.
    r.required("change_amount", item.changeAmount);
    r.required("balance_after", item.balanceAfter);
    r.required("reason", item.reason);
    r.optional("related_id", item.relatedId);
    // Required, unlike the dates of a user record, as the member is a plain core::Date with no
    // empty state.
    r.required("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writePointsRecordItem(JsonObjectWriter& w, const PointsRecordItem& item) {
    w.always("id", item.id);
    w.always("change_type", item.changeType);
    w.always("change_amount", item.changeAmount);
    w.always("balance_after", item.balanceAfter);
    w.always("reason", item.reason);
    w.whenPresent("related_id", item.relatedId);
    w.always("created_at", item.createdAt);
}
