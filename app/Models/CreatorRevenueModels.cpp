/*
 * Reads and writes the earnings summary and the trend points nested in it, with the point's reader
 * and writer passed in as the element functions of the list. An empty object reads as zero
 * amounts, no trend and not a creator.
 */
#include "Models/CreatorRevenueModels.h"

Decoded<RevenueTrendItem> readRevenueTrendItem(JsonObjectReader& r) {
    RevenueTrendItem point;
    r.defaulted("month", point.month, "");
    r.defaulted("revenue", point.revenue, 0);
    r.defaulted("withdrawn", point.withdrawn, 0);
    return r.finish(std::move(point));
}

void writeRevenueTrendItem(JsonObjectWriter& w, const RevenueTrendItem& point) {
    w.always("month", point.month);
    w.always("revenue", point.revenue);
    w.always("withdrawn", point.withdrawn);
}

Decoded<CreatorRevenueData> readCreatorRevenueData(JsonObjectReader& r) {
    CreatorRevenueData data;
    r.defaulted("total_revenue", data.totalRevenue, 0);
    r.defaulted("monthly_revenue", data.monthlyRevenue, 0);
    r.defaulted("withdrawn_amount", data.withdrawnAmount, 0);
    r.defaulted("available_balance", data.availableBalance, 0);
    // Optional rather than defaulted, which keeps a missing trend apart from an empty one: the
    // first is written without the key, the second as [].
    r.optional("revenue_trend", data.revenueTrend, readRevenueTrendItem);
    r.defaulted("is_creator", data.isCreator, false);
    return r.finish(std::move(data));
}

void writeCreatorRevenueData(JsonObjectWriter& w, const CreatorRevenueData& data) {
    w.always("total_revenue", data.totalRevenue);
    w.always("monthly_revenue", data.monthlyRevenue);
    w.always("withdrawn_amount", data.withdrawnAmount);
    w.always("available_balance", data.availableBalance);
    // The writer's whenPresent takes an optional record, not an optional list, so presence is
    // tested here and always() writes the vector point by point.
    if (data.revenueTrend) w.always("revenue_trend", *data.revenueTrend, writeRevenueTrendItem);
    w.always("is_creator", data.isCreator);
}
