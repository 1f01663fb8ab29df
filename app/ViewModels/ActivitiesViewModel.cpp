#include "ViewModels/ActivitiesViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/EngagementEndpoints.h"

ActivitiesViewModel::ActivitiesViewModel() = default;

ActivitiesViewModel::~ActivitiesViewModel() = default;

void ActivitiesViewModel::loadActivities(bool refresh)
{
    const std::optional<PageTicket> ticket = paging.begin(refresh ? PageLoad::refresh : PageLoad::next);
    if (!ticket)
        return;
    setLoading(true);
    NetworkService::getActivities(
        std::nullopt, static_cast<int>(ticket->page), AppConstants::pageSize,
        whileAlive<ActivitiesViewModel>([ticket = *ticket](ActivitiesViewModel& self,
                                                           Result<std::vector<ActivityItem>> result) {
            if (!self.paging.accept(ticket))
                return;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.paging.arrived(ticket, std::move(*result));
            self.notifySuccess();
        }));
}

void ActivitiesViewModel::joinActivity(const ActivityItem& activity, std::function<void(bool)> completion)
{
    NetworkService::joinActivity(
        activity.id, whileAlive<ActivitiesViewModel>([completion = std::move(completion)](ActivitiesViewModel& self,
                                                                                          Result<bool> result) {
            if (!result)
                self.handleError(result.error());
            if (completion)
                completion(result.value_or(false));
        }));
}

std::string ActivitiesViewModel::statusText(const ActivityItem& activity) const
{
    switch (activity.status.value_or(-1)) {
    case 0:
        return "未开始";
    case 1:
        return "进行中";
    case 2:
        return "已结束";
    default:
        return "未知";
    }
}
