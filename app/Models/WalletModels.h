#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The user's money and points: the wallet balance, the products of the points shop and the
// entries of the points ledger.

// Every member is required, the totals no screen shows included, but the points' rate at
// checkout ("points_per_yuan"), which a back end may leave out.
struct BalanceInfoItem {
    double balance = 0;
    int64_t points = 0;
    double totalRecharge = 0;
    double totalSpent = 0;
    std::optional<int64_t> pointsPerYuan;
};

Decoded<BalanceInfoItem> readBalanceInfoItem(JsonObjectReader& r);
void writeBalanceInfoItem(JsonObjectWriter& w, const BalanceInfoItem& item);

struct PointsProductItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    int64_t pointsPrice = 0;
    int64_t stock = 0;
    std::optional<std::string> coverImage;
    std::optional<std::string> category;
    int64_t exchangeCount = 0;
    bool isHot = false;
};

Decoded<PointsProductItem> readPointsProductItem(JsonObjectReader& r);
void writePointsProductItem(JsonObjectWriter& w, const PointsProductItem& item);

struct PointsRecordItem {
    int64_t id = 0;
    std::string changeType;
    int64_t changeAmount = 0;
    int64_t balanceAfter = 0;
    std::string reason;
    std::optional<int64_t> relatedId;
    core::Date createdAt;

    // An entry of 0 is not income.
    bool isIncome() const { return changeAmount > 0; }
};

Decoded<PointsRecordItem> readPointsRecordItem(JsonObjectReader& r);
void writePointsRecordItem(JsonObjectWriter& w, const PointsRecordItem& item);
