/*
 * Maps the five dashboard records and the AI suggestion between JSON and their structs, each with
 * a reader and a writer that use the same keys. A reader fills a fresh record member by member and
 * ends with finish(), which yields the record or the error. The dashboard writers put out every
 * member, zeros included, so a record read from an empty object is written back with all its keys.
 * The suggestion is stricter, as it needs an id, and it has members that may stay unset.
 */
#include "Models/DashboardModels.h"

Decoded<DataDashboardOverviewItem> readDataDashboardOverviewItem(JsonObjectReader& r) {
    DataDashboardOverviewItem item;
    r.defaulted("total_users", item.totalUsers, 0);
    r.defaulted("active_users", item.activeUsers, 0);
    r.defaulted("new_users", item.newUsers, 0);
    r.defaulted("total_posts", item.totalPosts, 0);
    r.defaulted("total_comments", item.totalComments, 0);
    r.defaulted("total_likes", item.totalLikes, 0);
    r.defaulted("total_views", item.totalViews, 0);
    r.defaulted("revenue", item.revenue, 0);
    // Taken as sent: nothing here derives the rate from the other figures or limits its range.
    r.defaulted("growth_rate", item.growthRate, 0);
    return r.finish(std::move(item));
}

// A figure the reply left out and one sent as 0 are the same 0 by now, so both are written as 0.
void writeDataDashboardOverviewItem(JsonObjectWriter& w, const DataDashboardOverviewItem& item) {
    w.always("total_users", item.totalUsers);
    w.always("active_users", item.activeUsers);
    w.always("new_users", item.newUsers);
    w.always("total_posts", item.totalPosts);
    w.always("total_comments", item.totalComments);
    w.always("total_likes", item.totalLikes);
    w.always("total_views", item.totalViews);
    w.always("revenue", item.revenue);
    w.always("growth_rate", item.growthRate);
}

Decoded<ActivityDataItem> readActivityDataItem(JsonObjectReader& r) {
    ActivityDataItem item;
    // Kept as the text received, not parsed into a core::Date, so its format is not checked here
    // and an absent date is empty text.
    r.defaulted("date", item.date, "");
    r.defaulted("active_users", item.activeUsers, 0);
    r.defaulted("new_users", item.newUsers, 0);
    r.defaulted("sessions", item.sessions, 0);
    r.defaulted("avg_duration", item.avgDuration, 0);
    return r.finish(std::move(item));
}

void writeActivityDataItem(JsonObjectWriter& w, const ActivityDataItem& item) {
    w.always("date", item.date);
    w.always("active_users", item.activeUsers);
    w.always("new_users", item.newUsers);
    w.always("sessions", item.sessions);
    w.always("avg_duration", item.avgDuration);
}

Decoded<ContentDataItem> readContentDataItem(JsonObjectReader& r) {
    ContentDataItem item;
    r.defaulted("date", item.date, "");
    r.defaulted("posts", item.posts, 0);
    r.defaulted("comments", item.comments, 0);
    r.defaulted("likes", item.likes, 0);
    r.defaulted("shares", item.shares, 0);
    return r.finish(std::move(item));
}

void writeContentDataItem(JsonObjectWriter& w, const ContentDataItem& item) {
    w.always("date", item.date);
    w.always("posts", item.posts);
    w.always("comments", item.comments);
    w.always("likes", item.likes);
    w.always("shares", item.shares);
}

Decoded<InteractionDataItem> readInteractionDataItem(JsonObjectReader& r) {
    InteractionDataItem item;
    r.defaulted("date", item.date, "");
    r.defaulted("impressions", item.impressions, 0);
    r.defaulted("clicks", item.clicks, 0);
    // Read as a member of its own, not worked out from clicks and impressions, so the three need
    // not agree.
    r.defaulted("ctr", item.ctr, 0);
    r.defaulted("engagement", item.engagement, 0);
    return r.finish(std::move(item));
}

void writeInteractionDataItem(JsonObjectWriter& w, const InteractionDataItem& item) {
    w.always("date", item.date);
    w.always("impressions", item.impressions);
    w.always("clicks", item.clicks);
    w.always("ctr", item.ctr);
    w.always("engagement", item.engagement);
}

Decoded<RevenueDataItem> readRevenueDataItem(JsonObjectReader& r) {
    RevenueDataItem item;
    r.defaulted("date", item.date, "");
    r.defaulted("revenue", item.revenue, 0);
    r.defaulted("orders", item.orders, 0);
    // Also taken from the reply instead of dividing revenue by orders, so a day with no orders
    // needs no special case.
    r.defaulted("avg_order_value", item.avgOrderValue, 0);
    r.defaulted("refund_rate", item.refundRate, 0);
    return r.finish(std::move(item));
}

void writeRevenueDataItem(JsonObjectWriter& w, const RevenueDataItem& item) {
    w.always("date", item.date);
    w.always("revenue", item.revenue);
    w.always("orders", item.orders);
    w.always("avg_order_value", item.avgOrderValue);
    w.always("refund_rate", item.refundRate);
}

Decoded<AISuggestionItem> readAISuggestionItem(JsonObjectReader& r) {
    AISuggestionItem item;
    // The one member a suggestion cannot do without: if it is absent the record fails, while the
    // texts below fall back to empty.
    r.required("id", item.id);
    r.defaulted("type", item.type, "");
    r.defaulted("title", item.title, "");
    r.defaulted("description", item.description, "");
    // An absent priority becomes 0, outside the range 1 to 3, so suggestionPriorityBadge gives
    // such a suggestion its default badge.
    r.defaulted("priority", item.priority, 0);
    r.optional("action_url", item.actionUrl);
    r.optional("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeAISuggestionItem(JsonObjectWriter& w, const AISuggestionItem& item) {
    w.always("id", item.id);
    w.always("type", item.type);
    w.always("title", item.title);
    w.always("description", item.description);
    w.always("priority", item.priority);
    // Left out when unset, so reading the text back gives none again rather than an empty link or
    // date.
    w.whenPresent("action_url", item.actionUrl);
    w.whenPresent("created_at", item.createdAt);
}

std::string suggestionPriorityBadge(int64_t priority) {
    switch (priority) {
    case 1: return "高";
    case 2: return "中";
    case 3: return "低";
    // Catches the 0 of an absent priority and any other number outside 1 to 3, so there is a badge
    // for every input.
    default: return "普通";
    }
}
