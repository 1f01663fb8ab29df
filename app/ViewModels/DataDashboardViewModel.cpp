/*
 * Fetches the dashboard's figures, one kind at a time or five together, and turns numbers into
 * text. The single loads use storing, which saves the value and announces it or reports the error;
 * the overview and the revenue detail also put onLoading around it. loadAllData runs its requests
 * under one dispatch group, keeps whatever succeeds and reports once after the last reply.
 */
#include "ViewModels/DataDashboardViewModel.h"

#include <memory>
#include <utility>

#include "Services/Endpoints/DashboardEndpoints.h"
#include "Utils/DashboardText.h"
#include "Utils/NumberText.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"

DataDashboardViewModel::DataDashboardViewModel() = default;

DataDashboardViewModel::~DataDashboardViewModel() = default;

// Builds the handler that stores a reply in `member`. T, the reply's type, is named at each call
// because it cannot be deduced from the member pointer, whose type is left open: it need only be
// assignable from T. The definition has to stay above its callers, as its return type is deduced
// from the body.
template <class T, class Member>
auto DataDashboardViewModel::storing(Member DataDashboardViewModel::*member) {
    return whileAlive<DataDashboardViewModel>([member](DataDashboardViewModel& self, Result<T>&& result) {
        if (!result) {
            self.handleError(result.error());
            return;
        }
        self.*member = std::move(*result);
        self.notifySuccess();
    });
}

void DataDashboardViewModel::loadOverview() {
    setLoading(true);
    NetworkService::getDashboardOverview(whileAlive<DataDashboardViewModel>(
        [store = storing<DataDashboardOverviewItem>(&DataDashboardViewModel::overview)](
            DataDashboardViewModel& self, Result<DataDashboardOverviewItem> result) mutable {
            // Queued ahead of the outcome, so onLoading(false) reaches the screen before onSuccess
            // or onError.
            self.setLoading(false);
            store(std::move(result));
        }));
}

void DataDashboardViewModel::loadActivityData() {
    NetworkService::getActivityData(storing<ActivityDataItem>(&DataDashboardViewModel::activityData));
}

void DataDashboardViewModel::loadActivityDetail(std::string type, std::optional<std::string> startDate,
                                                std::optional<std::string> endDate) {
    NetworkService::getDashboardActivityDetail(
        std::move(type), std::move(startDate), std::move(endDate),
        storing<std::vector<ActivityDataItem>>(&DataDashboardViewModel::activityDetailData));
}

void DataDashboardViewModel::loadContentData() {
    NetworkService::getContentData(storing<ContentDataItem>(&DataDashboardViewModel::contentData));
}

void DataDashboardViewModel::loadInteractionData() {
    NetworkService::getInteractionData(storing<InteractionDataItem>(&DataDashboardViewModel::interactionData));
}

void DataDashboardViewModel::loadRevenueData() {
    NetworkService::getRevenueData(storing<RevenueDataItem>(&DataDashboardViewModel::revenueData));
}

void DataDashboardViewModel::loadRevenueDetail(std::string type, std::optional<std::string> startDate,
                                               std::optional<std::string> endDate) {
    setLoading(true);
    // Calls with different types or dates fill the same member, so their replies go through
    // revenueDetailLoad, where the latest call wins.
    NetworkService::getRevenueDetail(
        std::move(type), std::move(startDate), std::move(endDate),
        whileAlive<DataDashboardViewModel>(revenueDetailLoad.begin(
            [store = storing<std::vector<RevenueDataItem>>(&DataDashboardViewModel::revenueDetailData)](
                DataDashboardViewModel& self, Result<std::vector<RevenueDataItem>> result) mutable {
                self.setLoading(false);
                store(std::move(result));
            })));
}

void DataDashboardViewModel::loadAISuggestions() {
    NetworkService::getAISuggestions(storing<std::vector<AISuggestionItem>>(&DataDashboardViewModel::aiSuggestions));
}

void DataDashboardViewModel::loadAllData() {
    setLoading(true);
    // Shared because the reply handlers outlive this call; each of them keeps the group alive
    // until it has left it.
    auto group = std::make_shared<core::DispatchGroup>();
    // Each reply leaves the group exactly once, also when the view model is gone by then.
    auto into = [this, group]<class T>(std::optional<T> DataDashboardViewModel::*member) {
        // Entered while the request is being put together, not in its reply. All five are thus
        // counted before notify is registered, and the notice cannot fire between two requests.
        group->enter();
        return [group,
                keep = whileAlive<DataDashboardViewModel>([member](DataDashboardViewModel& self, Result<T>&& result) {
                    // A part that failed keeps the value it had before, and its error goes to no
                    // callback.
                    if (result) self.*member = std::move(*result);
                })](Result<T> result) mutable {
            // Stores first and leaves second: the notice may run as soon as the last part has
            // left, and by then the values must be in place.
            keep(std::move(result));
            group->leave();
        };
    };
    NetworkService::getDashboardOverview(into(&DataDashboardViewModel::overview));
    NetworkService::getActivityData(into(&DataDashboardViewModel::activityData));
    NetworkService::getContentData(into(&DataDashboardViewModel::contentData));
    NetworkService::getInteractionData(into(&DataDashboardViewModel::interactionData));
    NetworkService::getRevenueData(into(&DataDashboardViewModel::revenueData));
    // Reached however the five requests ended, so onSuccess here means that all have been
    // answered, not that all succeeded. With one failure out of five, four members are new and one
    // is as before.
    group->notify(core::DispatchQueue::main(), whileAlive<DataDashboardViewModel>([](DataDashboardViewModel& self) {
                      self.setLoading(false);
                      self.notifySuccess();
                  }));
}

std::string DataDashboardViewModel::formatNumber(int64_t value) const { return dashboardCount(value); }

std::string DataDashboardViewModel::formatCurrency(double amount) const { return priceText(amount); }

// The leading :: selects the free function; without it the name would find this method, which
// would call itself without end.
std::string DataDashboardViewModel::growthRateText(double percent) const { return ::growthRateText(percent); }
