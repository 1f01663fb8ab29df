#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The figures of the data centre and the AI's suggestions beside them. In the five dashboard
// records no member is required: absent or null gives 0 (or empty text for "date"), so an empty
// object reads as a record of zeros; a member of another kind still fails the record.

struct DataDashboardOverviewItem {
    int64_t totalUsers = 0;
    int64_t activeUsers = 0;
    int64_t newUsers = 0;
    int64_t totalPosts = 0;
    int64_t totalComments = 0;
    int64_t totalLikes = 0;
    int64_t totalViews = 0;
    double revenue = 0;
    double growthRate = 0;
};

Decoded<DataDashboardOverviewItem> readDataDashboardOverviewItem(JsonObjectReader& r);
void writeDataDashboardOverviewItem(JsonObjectWriter& w, const DataDashboardOverviewItem& item);

struct ActivityDataItem {
    std::string date;
    int64_t activeUsers = 0;
    int64_t newUsers = 0;
    int64_t sessions = 0;
    double avgDuration = 0;
};

Decoded<ActivityDataItem> readActivityDataItem(JsonObjectReader& r);
void writeActivityDataItem(JsonObjectWriter& w, const ActivityDataItem& item);

struct ContentDataItem {
    std::string date;
    int64_t posts = 0;
    int64_t comments = 0;
    int64_t likes = 0;
    int64_t shares = 0;
};

Decoded<ContentDataItem> readContentDataItem(JsonObjectReader& r);
void writeContentDataItem(JsonObjectWriter& w, const ContentDataItem& item);

struct InteractionDataItem {
    std::string date;
    int64_t impressions = 0;
    int64_t clicks = 0;
    double ctr = 0;
    double engagement = 0;
};

Decoded<InteractionDataItem> readInteractionDataItem(JsonObjectReader& r);
void writeInteractionDataItem(JsonObjectWriter& w, const InteractionDataItem& item);

struct RevenueDataItem {
    std::string date;
    double revenue = 0;
    int64_t orders = 0;
    double avgOrderValue = 0;
    double refundRate = 0;
};

Decoded<RevenueDataItem> readRevenueDataItem(JsonObjectReader& r);
void writeRevenueDataItem(JsonObjectWriter& w, const RevenueDataItem& item);

// `priority`: 1 high, 2 medium, 3 low.
struct AISuggestionItem {
    int64_t id = 0;
    std::string type;
    std::string title;
    std::string description;
    int64_t priority = 0;
    std::optional<std::string> actionUrl;
    std::optional<core::Date> createdAt;
};

Decoded<AISuggestionItem> readAISuggestionItem(JsonObjectReader& r);
void writeAISuggestionItem(JsonObjectWriter& w, const AISuggestionItem& item);

// The badge before a suggestion's title: "高", "中", "低", else "普通".
std::string suggestionPriorityBadge(int64_t priority);
