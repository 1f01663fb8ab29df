/*
 * Decodes small JSON objects into dashboard and creator-revenue records, checks the fields, and
 * encodes some of them back to see which keys are written. Single objects go through read and
 * written, while tables of variants go through expectReadings, which takes a base object, named
 * changes to it and whether each result should still decode. Figures and texts missing from the
 * input become zeros and empty strings, but a present value of the wrong kind fails the whole
 * record.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/CreatorRevenueModels.h"
#include "Models/DashboardModels.h"
#include "RecordCases.h"

using nlohmann::json;
using recordcases::expectReadings;
using recordcases::kAbsent;
using recordcases::read;
using recordcases::written;

namespace {

TEST(DashboardModelsTest, AnEmptyObjectReadsAsZeros) {
    Decoded<DataDashboardOverviewItem> overview = read(json::object(), readDataDashboardOverviewItem);
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->totalUsers, 0);
    EXPECT_EQ(overview->growthRate, 0.0);
    // All nine keys come out although none came in: a defaulted zero is written, not left out.
    EXPECT_EQ(written(*overview, writeDataDashboardOverviewItem).size(), 9u);

    Decoded<ActivityDataItem> activity = read(json::object(), readActivityDataItem);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->date, "");
    EXPECT_EQ(activity->avgDuration, 0.0);

    // A whole number is accepted for a fractional field, so 3 arrives as 3.0; the reverse, a
    // fraction in a count, is refused further down.
    Decoded<InteractionDataItem> interaction = read({{"ctr", 3}}, readInteractionDataItem);
    ASSERT_TRUE(interaction);
    EXPECT_EQ(interaction->ctr, 3.0);
}

TEST(DashboardModelsTest, AWrongKindFailsTheFigures) {
    // Null counts as missing and still reads, whereas a number in quotes is not converted: "5"
    // fails the record instead of giving 5 or 0.
    expectReadings<DataDashboardOverviewItem>(json::object(),
                                              {
                                                  {"growth null", {{"growth_rate", nullptr}}, true},
                                                  {"users as text", {{"total_users", "5"}}, false},
                                              },
                                              readDataDashboardOverviewItem);
    // Clicks are whole, so 12.5 is refused and not rounded, and a date given as the number
    // 20240501 is not turned into text.
    expectReadings<InteractionDataItem>(json::object(),
                                        {
                                            {"clicks with a fraction", {{"clicks", 12.5}}, false},
                                            {"clicks as text", {{"clicks", "12"}}, false},
                                            {"date as a number", {{"date", 20240501}}, false},
                                        },
                                        readInteractionDataItem);
    expectReadings<ContentDataItem>(json::object(), {{"likes as a boolean", {{"likes", true}}, false}},
                                    readContentDataItem);
    expectReadings<RevenueDataItem>(json::object(), {{"orders with a fraction", {{"orders", 1.5}}, false}},
                                    readRevenueDataItem);
}

// A suggestion requires its id; title and priority fall back to "" and 0, and a missing action URL
// stays absent through a write and a second read.
TEST(DashboardModelsTest, Suggestions) {
    Decoded<AISuggestionItem> bare = read({{"id", 1}}, readAISuggestionItem);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->title, "");
    EXPECT_EQ(bare->priority, 0);
    EXPECT_EQ(suggestionPriorityBadge(bare->priority), "普通");
    const json out = written(*bare, writeAISuggestionItem);
    EXPECT_FALSE(out.contains("action_url"));
    EXPECT_FALSE(read(out, readAISuggestionItem)->actionUrl);

    // The base holds just the id, so each row adds its change to an otherwise valid object, and
    // kAbsent takes the id away. Priority 4 reads because the range is not checked while decoding;
    // the badge function deals with unknown values.
    expectReadings<AISuggestionItem>({{"id", 1}},
                                     {
                                         {"no id", {{"id", kAbsent}, {"title", "t"}}, false},
                                         {"priority 4", {{"priority", 4}}, true},
                                         {"title as a number", {{"title", 1}}, false},
                                         {"unreadable date", {{"created_at", "today"}}, false},
                                     },
                                     readAISuggestionItem);
    // Priorities 1 to 3 have their own badges; values on either side, such as 0 and 4, share the
    // fallback. The default priority of 0 therefore shows the same badge as an unknown one.
    const std::pair<int64_t, const char*> badges[] = {{1, "高"}, {2, "中"}, {3, "低"}, {4, "普通"}, {0, "普通"}};
    for (const auto& [priority, badge] : badges) EXPECT_EQ(suggestionPriorityBadge(priority), badge);
}

TEST(CreatorRevenueModelsTest, TrendAndDefaults) {
    Decoded<CreatorRevenueData> empty = read(json::object(), readCreatorRevenueData);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->totalRevenue, 0.0);
    EXPECT_FALSE(empty->revenueTrend);
    EXPECT_FALSE(empty->isCreator);
    const json out = written(*empty, writeCreatorRevenueData);
    // Five keys without the trend: the figures and the creator flag are written at their defaults,
    // while an absent list adds no key.
    EXPECT_EQ(out.size(), 5u);
    EXPECT_FALSE(out.contains("revenue_trend"));

    // The creator flag takes null as false but refuses the number 1. A trend point is decoded with
    // its parent, so one month of the wrong kind fails the whole revenue record, not just that
    // point.
    expectReadings<CreatorRevenueData>(
        json::object(),
        {
            {"total null", {{"total_revenue", nullptr}}, true},
            {"total as text", {{"total_revenue", "100"}}, false},
            {"creator as 1", {{"is_creator", 1}}, false},
            {"creator null", {{"is_creator", nullptr}}, true},
            {"trend null", {{"revenue_trend", nullptr}}, true},
            {"a point whose month is a number", {{"revenue_trend", json::array({{{"month", 4}}})}}, false},
        },
        readCreatorRevenueData);

    Decoded<CreatorRevenueData> data =
        read({{"total_revenue", 100}, {"revenue_trend", json::array({json::object()})}}, readCreatorRevenueData);
    ASSERT_TRUE(data && data->revenueTrend);
    EXPECT_EQ(data->totalRevenue, 100.0);
    // The size is asserted first because at(0) throws on an empty list.
    ASSERT_EQ(data->revenueTrend->size(), 1u);
    EXPECT_EQ(data->revenueTrend->at(0).month, "");
    EXPECT_EQ(written(data->revenueTrend->at(0), writeRevenueTrendItem),
              json::parse(R"({"month":"","revenue":0.0,"withdrawn":0.0})"));

    // An empty list stays present and empty, distinct from the absent trend that a missing key
    // gives.
    Decoded<CreatorRevenueData> emptyTrend = read({{"revenue_trend", json::array()}}, readCreatorRevenueData);
    ASSERT_TRUE(emptyTrend && emptyTrend->revenueTrend);
    EXPECT_TRUE(emptyTrend->revenueTrend->empty());
}

} // namespace
