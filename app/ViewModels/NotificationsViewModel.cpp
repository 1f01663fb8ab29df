/*
 * Pages through the user's notifications, sends read marks to the server and gives each
 * notification type an icon and a title. Pages are stored through `paging`, while a mark's reply
 * edits the held rows in place. Both paths end by recounting the unread rows. A mark that got an
 * answer also has a page still out read again before the held rows are changed.
 */
#include "ViewModels/NotificationsViewModel.h"

#include <algorithm>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/EngagementEndpoints.h"

namespace {

struct TypeLook {
    const char* type;
    const char* icon;
    const char* title;
};

// Matched exactly, in this order; any other type takes the last line.
constexpr TypeLook typeLooks[] = {
    {"like", "heart.fill", "点赞通知"},
    {"comment", "message.badge.filled.fill", "评论通知"},
    {"follow", "person.crop.circle.fill.badge.plus", "关注通知"},
    {"auth", "checkmark.circle.fill", "认证通知"},
    {"system", "bell.badge.fill", "系统通知"},
    {"", "bell.fill", "通知"},
};

// Compares the text exactly, so "follow" takes the third row while "Follow" falls through to the
// last one. The fallback is found by position: a new type must go above the last row.
const TypeLook& lookOf(const std::string& type) {
    for (const TypeLook& look : typeLooks)
        if (type == look.type) return look;
    return typeLooks[std::size(typeLooks) - 1];
}

} // namespace

NotificationsViewModel::NotificationsViewModel() = default;

NotificationsViewModel::~NotificationsViewModel() = default;

void NotificationsViewModel::loadNotifications(bool refresh) {
    loadPage<NotificationsViewModel>(
        paging, refresh ? PageLoad::refresh : PageLoad::next,
        [](int page, auto reply) {
            NetworkService::getNotifications(page, AppConstants::pageSize, std::nullopt, std::move(reply));
        },
        [](NotificationsViewModel& self, const PageTicket& ticket, std::vector<NotificationItem> rows) {
            self.paging.arrived(ticket, std::move(rows));
            self.updateUnreadCount();
        });
}

void NotificationsViewModel::markAsRead(const NotificationItem& notification, std::function<void(bool)> completion) {
    // The id is copied into the handler because `notification` is a reference, which may no longer
    // be valid when the reply comes.
    NetworkService::markNotificationAsRead(
        notification.id, whileAlive<NotificationsViewModel>([id = notification.id, completion = std::move(completion)](
                                                                NotificationsViewModel& self, Result<bool> result) {
            // On failure the completion has already been told false inside this call, so returning
            // here keeps it from running twice and keeps `*result` from being read without a
            // value.
            if (self.reportMarkFailure(result, completion)) return;
            self.readAgainAfterMark();
            if (*result) {
                // It stays on the list, read, as the server lists it now.
                bool held = false;
                // The loop does not stop at the first match, so every row with this id is marked.
                // `held` stays false when the id is not on the list, and then no update is
                // reported.
                for (NotificationItem& item : self.notifications)
                    if (item.id == id) held = item.isRead = true;
                if (held) self.notifyUpdate();
            }
            self.updateUnreadCount();
            // Runs after the recount, so the caller finds `unreadCount` up to date; a false answer
            // from the server comes through here too, without an error.
            if (completion) completion(*result);
        }));
}

void NotificationsViewModel::markAllAsRead(std::function<void(bool)> completion) {
    NetworkService::markAllNotificationsAsRead(whileAlive<NotificationsViewModel>(
        [completion = std::move(completion)](NotificationsViewModel& self, Result<bool> result) {
            if (self.reportMarkFailure(result, completion)) return;
            self.readAgainAfterMark();
            if (*result) {
                // The server has them all read now: so do the ones held here.
                for (NotificationItem& item : self.notifications) item.isRead = true;
                self.notifyUpdate();
            }
            self.updateUnreadCount();
            if (completion) completion(*result);
        }));
}

void NotificationsViewModel::readAgainAfterMark() {
    // Passes loadNotifications as the way to ask again; the helper chooses between a refresh and a
    // next page through the flag.
    readPageAgainAfterWrite(paging, [this](bool refresh) { loadNotifications(refresh); });
}

std::string NotificationsViewModel::typeIcon(const std::string& type) { return lookOf(type).icon; }

std::string NotificationsViewModel::typeTitle(const std::string& type) { return lookOf(type).title; }

bool NotificationsViewModel::reportMarkFailure(const Result<bool>& result,
                                               const std::function<void(bool)>& completion) {
    if (result) return false;
    handleWriteError(result.error());
    if (completion) completion(false);
    return true;
}

void NotificationsViewModel::updateUnreadCount() {
    // Counted afresh instead of adjusted by one, so marking a row twice cannot skew it: five rows
    // with two read give 3, and marking a read one again still gives 3.
    unreadCount = static_cast<int>(std::count_if(notifications.begin(), notifications.end(),
                                                 [](const NotificationItem& item) { return !item.isRead; }));
}
