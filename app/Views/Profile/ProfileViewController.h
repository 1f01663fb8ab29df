#pragma once

#include <memory>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

class ErrorView;
class ProfileViewModel;
class VipViewModel;

namespace ui {
class RefreshControl;
class ScrollView;
class View;
} // namespace ui

namespace Profile {
class ProfileAuthCardView;
class ProfileDataBoardView;
class ProfileFunctionGridView;
class ProfileSettingsListView;
class ProfileStatsCardView;
class ProfileUserCardView;
class ProfileVipCardView;
enum class ProfileFunctionType;
enum class ProfileSettingsType;
enum class ProfileStatType;
} // namespace Profile

// The Me tab: the signed-in user's card, statistics, membership, verification, the data board,
// the function grid and the settings list in one scroll. It loads the profile, the statistics,
// the membership status and the balance when its view loads, on a pull (one round at a time) and
// quietly whenever it shows again (back from a pushed screen or another tab), a later round
// dropping the answers of the one before. A profile that could not be had says why with a retry
// in the place of the cards it feeds; the user card keeps its gear, and the fixed entries below
// stay. It opens a screen for every tap. Its own navigation bar is hidden; the screens it pushes
// show theirs.
class ProfileViewController : public ui::ViewController {
public:
    ProfileViewController();
    ~ProfileViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void setupUI();
    void setupScrollView();
    void setupBlocks();
    void setupViewModel();
    void loadData();
    void refreshData();
    // One of the round's loads has answered: once none is out, the pull's spinner ends.
    void loadEnded();
    void updateUI();
    void updateStats();
    void updateVipUI();
    void showEditProfile();
    void showLikesSheet();
    void handleStatTap(Profile::ProfileStatType type);
    void handleFunctionTap(Profile::ProfileFunctionType type);
    void handleSettingsTap(Profile::ProfileSettingsType type);
    void push(std::shared_ptr<ui::ViewController> screen);

    std::unique_ptr<ProfileViewModel> viewModel;
    std::unique_ptr<VipViewModel> vipViewModel;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    // Membership loads of the current round not answered yet (the profile and the statistics are
    // the binding's reads).
    int pendingVipLoads = 0;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<Profile::ProfileUserCardView> userCardView;
    std::shared_ptr<Profile::ProfileStatsCardView> statsCardView;
    std::shared_ptr<Profile::ProfileVipCardView> vipCardView;
    std::shared_ptr<Profile::ProfileAuthCardView> authCardView;
    std::shared_ptr<Profile::ProfileDataBoardView> dataBoardView;
    std::shared_ptr<Profile::ProfileFunctionGridView> functionGridView;
    std::shared_ptr<Profile::ProfileSettingsListView> settingsListView;
    // In the place of the statistics, membership and verification cards while no profile shows.
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
