/*
 * Turns the dashboard calls into HTTP requests, each described by a path, a method, optional
 * parameters and a reader for the reply. The headline figures go out as GET without parameters,
 * while the two detail series go out as POST with the filter that detailParams builds. A single
 * record is read by its record reader, and a list by a record reader wrapped in listOf. The
 * functions return nothing and keep no state, so a result can reach the caller only through the
 * completion, which is moved into the request.
 */
#include "Services/Endpoints/DashboardEndpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

namespace {

// Shared by both detail calls, so a change to these keys alters the activity and the revenue
// request alike. With a start and no end, the result holds type and start_date but no end_date
// entry. The dates stay the caller's text; their format and order are not checked here.
Params detailParams(std::string type, std::optional<std::string> startDate, std::optional<std::string> endDate) {
    Params params{{"type", std::move(type)}};
    addIfPresent(params, "start_date", std::move(startDate));
    addIfPresent(params, "end_date", std::move(endDate));
    return params;
}

} // namespace

void getDashboardOverview(Completion<DataDashboardOverviewItem> completion) {
    request<DataDashboardOverviewItem>("/dashboard/overview", "GET", std::nullopt, readDataDashboardOverviewItem,
                                       std::move(completion));
}

void getActivityData(Completion<ActivityDataItem> completion) {
    request<ActivityDataItem>("/dashboard/activity", "GET", std::nullopt, readActivityDataItem, std::move(completion));
}

// Uses the same record reader as getActivityData, here applied per element, so a change to that
// reader affects both replies.
void getDashboardActivityDetail(std::string type, std::optional<std::string> startDate,
                                std::optional<std::string> endDate,
                                Completion<std::vector<ActivityDataItem>> completion) {
    request<std::vector<ActivityDataItem>>("/dashboard/activity/detail", "POST",
                                           detailParams(std::move(type), std::move(startDate), std::move(endDate)),
                                           listOf(readActivityDataItem), std::move(completion));
}

void getContentData(Completion<ContentDataItem> completion) {
    request<ContentDataItem>("/dashboard/content", "GET", std::nullopt, readContentDataItem, std::move(completion));
}

void getInteractionData(Completion<InteractionDataItem> completion) {
    request<InteractionDataItem>("/dashboard/interaction", "GET", std::nullopt, readInteractionDataItem,
                                 std::move(completion));
}

void getRevenueData(Completion<RevenueDataItem> completion) {
    request<RevenueDataItem>("/dashboard/revenue", "GET", std::nullopt, readRevenueDataItem, std::move(completion));
}

void getRevenueDetail(std::string type, std::optional<std::string> startDate, std::optional<std::string> endDate,
                      Completion<std::vector<RevenueDataItem>> completion) {
    request<std::vector<RevenueDataItem>>("/dashboard/revenue/detail", "POST",
                                          detailParams(std::move(type), std::move(startDate), std::move(endDate)),
                                          listOf(readRevenueDataItem), std::move(completion));
}

void getAISuggestions(Completion<std::vector<AISuggestionItem>> completion) {
    request<std::vector<AISuggestionItem>>("/dashboard/suggestions", "GET", std::nullopt, listOf(readAISuggestionItem),
                                           std::move(completion));
}

// Path and method must stay in step with getRevenueData. Only the result type and the reader
// differ, and calling both makes two separate requests.
void getCreatorRevenueData(Completion<CreatorRevenueData> completion) {
    request<CreatorRevenueData>("/dashboard/revenue", "GET", std::nullopt, readCreatorRevenueData,
                                std::move(completion));
}

} // namespace NetworkService
