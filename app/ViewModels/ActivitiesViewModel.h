#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Models/ActivityModels.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// Community activities page by page, joining one, and the short text of an activity's state. No
// screen owns one yet; its owner asks for a further page while hasMoreData holds.
//
// One page is in flight at a time: asking for the next page while one is out sends nothing. A
// refresh supersedes the page that is out, whose reply is then dropped, so no page lands twice.
class ActivitiesViewModel : public PagingViewModel {
public:
    ActivitiesViewModel();
    ~ActivitiesViewModel() override;

    // Every page received since creation or the last refresh, in page order.
    std::vector<ActivityItem> activities;
    // The page the next load asks for.
    int64_t currentPage = 1;
    // The last page that came was full, or none came since creation or the last refresh started.
    bool hasMoreData = true;

    // A refresh starts again from page 1 at once (the rows stay until page 1 replaces them);
    // otherwise the next page is asked for, whatever hasMoreData says. onLoading(true), then
    // onLoading(false) and onSuccess (the page appended, or replacing the list after a refresh) or
    // onError (nothing changed).
    void loadActivities(bool refresh = false);
    // Asks to join `activity`. The completion gets the back end's answer, or false on a failure
    // (before onError). Nothing held here changes: the owner shows the new state.
    void joinActivity(const ActivityItem& activity, std::function<void(bool joined)> completion = nullptr);
    // "未开始", "进行中", "已结束", else "未知".
    std::string statusText(const ActivityItem& activity) const;

private:
    PagedList<ActivityItem, int64_t> paging{activities, currentPage, hasMoreData};
};
