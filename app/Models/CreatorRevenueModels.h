#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

// A content creator's earnings summary with its month-by-month trend, amounts in yuan. Absent or
// null members take their defaults; a member of another kind fails the record.

struct RevenueTrendItem {
    std::string month;
    double revenue = 0;
    double withdrawn = 0;
};

Decoded<RevenueTrendItem> readRevenueTrendItem(JsonObjectReader& r);
void writeRevenueTrendItem(JsonObjectWriter& w, const RevenueTrendItem& point);

struct CreatorRevenueData {
    double totalRevenue = 0;
    double monthlyRevenue = 0;
    double withdrawnAmount = 0;
    double availableBalance = 0;
    std::optional<std::vector<RevenueTrendItem>> revenueTrend;
    bool isCreator = false;
};

Decoded<CreatorRevenueData> readCreatorRevenueData(JsonObjectReader& r);
void writeCreatorRevenueData(JsonObjectWriter& w, const CreatorRevenueData& data);
