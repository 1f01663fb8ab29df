#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Models/MessageModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The user's system notifications, page by page, with read marks kept on the server. A page load
// reports onLoading(true), onLoading(false), then onSuccess and onUpdate (the page stored) or
// onError; a mark that changed the list reports onUpdate, one that failed onWriteError. A mark's
// answer outranks a page read before it: that page is dropped and asked for again, so that no mark
// comes undone.
class NotificationsViewModel : public PagingViewModel {
public:
    NotificationsViewModel();
    ~NotificationsViewModel() override;

    // In server order.
    std::vector<NotificationItem> notifications;
    // The notifications held that are not read.
    int unreadCount = 0;
    // The page the next load asks for.
    int currentPage = 1;
    // Whether the last page came back full.
    bool hasMoreData = true;

    // The page `currentPage`, appended. A refresh asks for page 1 again and replaces the list; the
    // reply of any load it supersedes is dropped. A next page is not asked for while one is on
    // its way.
    void loadNotifications(bool refresh = false);
    // Marks one notification read on the server; on success it stays on the list, read. `completion`
    // receives the server's answer, or false on failure.
    void markAsRead(const NotificationItem& notification, std::function<void(bool)> completion = nullptr);
    // Marks every notification read on the server; on success the held ones read too.
    void markAllAsRead(std::function<void(bool)> completion = nullptr);

    static std::string typeIcon(const std::string& type);
    static std::string typeTitle(const std::string& type);

private:
    void updateUnreadCount();
    // A page still out was read before the mark that just answered: asked for again.
    void readAgainAfterMark();
    // A failed mark: the error reported as a write the server did not take (onWriteError: the page
    // stays), then the completion told false. Whether it failed.
    bool reportMarkFailure(const Result<bool>& result, const std::function<void(bool)>& completion);

    PagedList<NotificationItem> paging{notifications, currentPage, hasMoreData};
};
