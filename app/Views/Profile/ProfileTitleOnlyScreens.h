/*
 * One base controller holds the shared behaviour, and a macro stamps out a final subclass per
 * screen, differing only in its title.
 */
#pragma once

#include "platform/ui/controllers/ViewController.h"

// Screens of the Me tab's entries that have no content yet: the app's background under a
// navigation bar with the screen's title.
class ProfileTitleOnlyViewController : public ui::ViewController {
public:
    ~ProfileTitleOnlyViewController() override;
    void viewDidLoad() override;

protected:
    // Protected, so a screen is created only through a subclass, which supplies the title.
    explicit ProfileTitleOnlyViewController(const char* screenTitle);

private:
    // The pointer is kept, not a copy of the text, so the text must outlive the controller; string
    // literals do.
    const char* screenTitle;
};

// Leaves off the closing semicolon, which each use below supplies.
#define ORV_PROFILE_TITLE_ONLY_SCREEN(ClassName, screenTitle)                                                          \
    class ClassName final : public ProfileTitleOnlyViewController {                                                    \
    public:                                                                                                            \
        ClassName() : ProfileTitleOnlyViewController(screenTitle) {}                                                   \
    }

ORV_PROFILE_TITLE_ONLY_SCREEN(FollowingListViewController, "关注列表");
ORV_PROFILE_TITLE_ONLY_SCREEN(FollowersListViewController, "粉丝列表");
ORV_PROFILE_TITLE_ONLY_SCREEN(PointsRecordViewController, "积分记录");
ORV_PROFILE_TITLE_ONLY_SCREEN(BrowseHistoryViewController, "浏览历史");
ORV_PROFILE_TITLE_ONLY_SCREEN(TradeOrderListViewController, "我的订单");
ORV_PROFILE_TITLE_ONLY_SCREEN(HelpCenterViewController, "帮助中心");

#undef ORV_PROFILE_TITLE_ONLY_SCREEN
