#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/DashboardModels.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The analytics of the data dashboard: the totals, one point each of the activity, content,
// interaction and revenue series, the activity and revenue series over a range and the AI's
// suggestions, with the texts of counts, amounts and growth rates. Records are stored whole as
// they arrive; only a successful reply replaces one, and nothing ever clears them.
class DataDashboardViewModel : public BaseViewModel {
public:
    DataDashboardViewModel();
    ~DataDashboardViewModel() override;

    std::optional<DataDashboardOverviewItem> overview;
    std::optional<ActivityDataItem> activityData;
    std::vector<ActivityDataItem> activityDetailData;
    std::optional<ContentDataItem> contentData;
    std::optional<InteractionDataItem> interactionData;
    std::optional<RevenueDataItem> revenueData;
    std::vector<RevenueDataItem> revenueDetailData;
    std::vector<AISuggestionItem> aiSuggestions;

    // Each loader replaces its member and reports onSuccess (then onUpdate), or reports onError and
    // keeps it. Only loadOverview and loadRevenueDetail report loading, ending it first thing when
    // the reply arrives.
    void loadOverview();
    void loadActivityData();
    // `type` and the dates go to the server as given; a date left out is not sent.
    void loadActivityDetail(std::string type, std::optional<std::string> startDate = std::nullopt,
                            std::optional<std::string> endDate = std::nullopt);
    void loadContentData();
    void loadInteractionData();
    void loadRevenueData();
    // A later load of the detail drops the reply of one still out: its callbacks never come.
    void loadRevenueDetail(std::string type, std::optional<std::string> startDate = std::nullopt,
                           std::optional<std::string> endDate = std::nullopt);
    void loadAISuggestions();
    // The totals and the four single points side by side, reported once when all five have
    // answered: onLoading true, then onLoading false and onSuccess whatever came back. Failures are
    // dropped silently; the members that changed tell what arrived.
    void loadAllData();

    std::string formatNumber(int64_t value) const;
    std::string formatCurrency(double amount) const;
    std::string growthRateText(double percent) const;

private:
    template <class T, class Member>
    auto storing(Member DataDashboardViewModel::*member);

    LoadTicket revenueDetailLoad;
};
