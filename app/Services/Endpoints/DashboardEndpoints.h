#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/CreatorRevenueModels.h"
#include "Models/DashboardModels.h"
#include "Services/NetworkService.h"

// The data dashboard and the creator dashboard: the overview, the activity, content, interaction
// and revenue figures with their detail series, the AI suggestions and the creator's revenue.
namespace NetworkService {

void getDashboardOverview(Completion<DataDashboardOverviewItem> completion);
void getActivityData(Completion<ActivityDataItem> completion);
// The activity series; getActivityDetail is one activity of the event centre.
void getDashboardActivityDetail(std::string type, std::optional<std::string> startDate,
                                std::optional<std::string> endDate,
                                Completion<std::vector<ActivityDataItem>> completion);
void getContentData(Completion<ContentDataItem> completion);
void getInteractionData(Completion<InteractionDataItem> completion);
// GET /dashboard/revenue read as one point of the revenue series.
void getRevenueData(Completion<RevenueDataItem> completion);
void getRevenueDetail(std::string type, std::optional<std::string> startDate, std::optional<std::string> endDate,
                      Completion<std::vector<RevenueDataItem>> completion);
void getAISuggestions(Completion<std::vector<AISuggestionItem>> completion);
// The same request as getRevenueData, read as the creator's revenue summary.
void getCreatorRevenueData(Completion<CreatorRevenueData> completion);

} // namespace NetworkService
