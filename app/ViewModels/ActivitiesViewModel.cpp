/*
 * Loads community activities through the paging helper, which fills the public list, and forwards
 * join requests. Joining reports through its completion and leaves the list alone.
 */
#include "ViewModels/ActivitiesViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/EngagementEndpoints.h"

ActivitiesViewModel::ActivitiesViewModel() = default;

ActivitiesViewModel::~ActivitiesViewModel() = default;

void ActivitiesViewModel::loadActivities(bool refresh) {
    // This refresh mode keeps the old rows visible until the first page arrives, so the list does
    // not flash empty.
    loadPage(paging, refresh ? PageLoad::refresh : PageLoad::next, [](int page, auto reply) {
        NetworkService::getActivities(std::nullopt, page, AppConstants::pageSize, std::move(reply));
    });
}

void ActivitiesViewModel::joinActivity(const ActivityItem& activity, std::function<void(bool)> completion) {
    NetworkService::joinActivity(
        activity.id, whileAlive<ActivitiesViewModel>(
                         [completion = std::move(completion)](ActivitiesViewModel& self, Result<bool> result) {
                             if (!result) self.handleError(result.error());
                             // A failure and an answer of false both complete with false; only the
                             // failure also raises an error.
                             if (completion) completion(result.value_or(false));
                         }));
}

std::string ActivitiesViewModel::statusText(const ActivityItem& activity) const {
    // A state that maps to no known status comes back empty and gets the fallback text.
    const std::optional<ActivityStatus> status = activity.activityStatus();
    return status ? displayText(*status) : "未知";
}
