/*
 * Builds the Me tab's page and keeps its cards in step with four loads: profile, statistics,
 * membership status and balance. viewDidLoad lays out the blocks, binds the reads and starts a
 * round; that order matters, because the error view is pinned to cards already placed and loadData
 * uses callbacks set just before. The first two loads are tracked by the load binding, the other
 * two by pendingVipLoads, and loadEnded looks at both before it ends the spinner. Taps come back
 * from the cards as callbacks and lead to push or to the likes sheet.
 */
#include "Views/Profile/ProfileViewController.h"

#include "Constants/AppColors.h"
#include "Navigation/Screens/Coins.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/Me.h"
#include "Navigation/Screens/Points.h"
#include "Navigation/Screens/Settings.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/ProfileViewModel.h"
#include "ViewModels/VipViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Profile/AuthCenterViewController.h"
#include "Views/Profile/EditProfileViewController.h"
#include "Views/Profile/ProfileAuthCardView.h"
#include "Views/Profile/ProfileFunctionGridView.h"
#include "Views/Profile/ProfileSettingsListView.h"
#include "Views/Profile/ProfileStatsCardView.h"
#include "Views/Profile/ProfileTitleOnlyScreens.h"
#include "Views/Profile/ProfileUserCardView.h"
#include "Views/Profile/ProfileVipCardView.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using namespace Profile;

// All view members exist from here on, so the setup methods and the load callbacks use them
// without null checks. This class sends no load before viewDidLoad.
ProfileViewController::ProfileViewController()
    : viewModel(std::make_unique<ProfileViewModel>()),
      vipViewModel(std::make_unique<VipViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      contentView(std::make_shared<ui::View>()),
      userCardView(std::make_shared<ProfileUserCardView>()),
      statsCardView(std::make_shared<ProfileStatsCardView>()),
      vipCardView(std::make_shared<ProfileVipCardView>()),
      authCardView(std::make_shared<ProfileAuthCardView>()),
      dataBoardView(std::make_shared<ProfileDataBoardView>()),
      functionGridView(std::make_shared<ProfileFunctionGridView>()),
      settingsListView(std::make_shared<ProfileSettingsListView>()),
      errorView(std::make_shared<ErrorView>()) {}

// Defaulted here and not in the header, because the unique_ptr members need the complete view
// model types to destroy them and the header only forward-declares those.
ProfileViewController::~ProfileViewController() = default;

void ProfileViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

// The bar belongs to the navigation controller, not to this screen, so the change made here has to
// be undone in viewWillDisappear or the pushed screens would come up without it.
void ProfileViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void ProfileViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// ---- Layout ------------------------------------------------------------------------------------

void ProfileViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setupScrollView();
    setupBlocks();
}

void ProfileViewController::setupScrollView() {
    ui::View& root = *view();
    scrollView->setShowsVerticalScrollIndicator(false);
    // Lets the page be pulled, and so refreshed, even when its content is shorter than the screen.
    scrollView->setAlwaysBounceVertical(true);
    pinScrollColumn(root, root.topAnchor(), *scrollView, *contentView);
    refreshControl->setTintColor(AppColors::primary());
    // The target is weak because the screen owns the control: a strong one would close a cycle and
    // neither would be freed. weak_from_this also gives nothing useful inside a constructor, so
    // this has to wait until the screen is held by a shared_ptr.
    refreshControl->addTarget(
        weak_from_this(), [this](ui::Control&) { refreshData(); }, ui::ControlEvent::ValueChanged);
    scrollView->setRefreshControl(refreshControl);
}

void ProfileViewController::setupBlocks() {
    // The order here is the order on the page, since each block is hung under the one before it. A
    // block moved to the end must also take over the bottom constraint after the loop.
    const std::shared_ptr<ui::View> blocks[] = {userCardView,  statsCardView,    vipCardView,     authCardView,
                                                dataBoardView, functionGridView, settingsListView};
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints;
    ui::View* above = nullptr;
    for (const auto& block : blocks) {
        // Without this the constraints implied by the autoresizing mask would compete with the
        // ones added below.
        block->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(block);
        constraints.push_back(block->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16));
        constraints.push_back(block->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16));
        // The first block starts 60 below the top of the content and each later one 12 below its
        // predecessor. With the user card 112 tall, its bottom is at 60 + 112 = 172 and the
        // statistics card starts at 184.
        constraints.push_back(above ? block->topAnchor().constraintEqualTo(above->bottomAnchor(), 12)
                                    : block->topAnchor().constraintEqualTo(contentView->topAnchor(), 60));
        above = block.get();
    }
    // Closes the chain from the content's top to its bottom, so that the blocks' heights add up to
    // the height of the content. Without it nothing would tie that height to the last block.
    constraints.push_back(settingsListView->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -24));
    ui::LayoutConstraint::activate(constraints);

    // The blocks live inside this screen's view, so the screen outlives every tap on them.
    userCardView->onSettingsTapped = [this] { push(Screens::makeSettings()); };
    userCardView->onAvatarTapped = [this] { showEditProfile(); };
    statsCardView->onStatTapped = [this](ProfileStatType type) { handleStatTap(type); };
    vipCardView->onTap = [this] { push(Screens::makeVipCenter()); };
    authCardView->onTap = [this] { push(std::make_shared<AuthCenterViewController>()); };
    dataBoardView->onTap = [this] { push(Screens::makeDataDashboard()); };
    functionGridView->onItemTapped = [this](ProfileFunctionType type) { handleFunctionTap(type); };
    settingsListView->onItemTapped = [this](ProfileSettingsType type) { handleSettingsTap(type); };
}

// ---- Data --------------------------------------------------------------------------------------

// The profile and the statistics are the page's reads: a failure toasts (quietly when the tab is
// read again on showing), and without a profile the error view takes the place of the cards it
// feeds. The membership's failures say nothing beyond its own card.
void ProfileViewController::setupViewModel() {
    errorView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Added after the blocks, so it lies in front of the cards it covers.
    contentView->addSubview(errorView);
    // Reaches from the top of the statistics card to the bottom of the verification card, the same
    // three cards named as content below. It takes its edges from them, so they must already be in
    // contentView.
    ui::LayoutConstraint::activate({
        errorView->topAnchor().constraintEqualTo(statsCardView->topAnchor()),
        errorView->bottomAnchor().constraintEqualTo(authCardView->bottomAnchor()),
        errorView->leadingAnchor().constraintEqualTo(statsCardView->leadingAnchor()),
        errorView->trailingAnchor().constraintEqualTo(statsCardView->trailingAnchor()),
    });
    // hasContent asks for the profile alone: with a profile but no statistics the page still
    // counts as having content. The binding has to be attached before loadData makes its first
    // read.
    load.attach(*this,
                {.reload = [this] { loadData(); }, .hasContent = [this] { return viewModel->currentUser.has_value(); }},
                {.errorView = errorView,
                 .content = {statsCardView, vipCardView, authCardView},
                 .loadingOverlay = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    // Only draws. The count of answers is kept by onUpdate and onError, so pendingVipLoads comes
    // out right only if each load ends in one call of either.
    vipViewModel->onSuccess = whileAlive(*this, [this] { updateVipUI(); });
    vipViewModel->onUpdate = whileAlive(*this, [this] {
        --pendingVipLoads;
        loadEnded();
    });
    // The status or the balance failed: a membership still unknown says it could not be had.
    vipViewModel->onError = whileAlive(*this, [this](const NetworkError&) {
        // A status already known stays on the card: when the balance fails after the status has
        // come, the level and progress are left as they are.
        if (!vipViewModel->vipStatus) vipCardView->showUnavailable();
        --pendingVipLoads;
        loadEnded();
    });
}

// A round supersedes the one before: the answers of its loads still out are dropped.
void ProfileViewController::loadData() {
    // Set before the first load goes out, so that an answer arriving at once would not find the
    // round already over. It must equal the number of vipViewModel loads started below.
    pendingVipLoads = 2;
    // Wraps a read's handler so that loadEnded runs after it. The order matters: the binding must
    // have taken the answer before loadEnded asks it whether anything is still being read. The
    // handler is moved into the closure, which is mutable so that it can be called as a non-const
    // object.
    const auto thenEnded = [this](auto read) {
        return [this, read = std::move(read)](Result<void> result) mutable {
            read(std::move(result));
            loadEnded();
        };
    };
    // The key "profile" is the one loadEnded asks about, so the two must be changed together.
    viewModel->loadUserProfile(thenEnded(load.read("profile", [this] { updateUI(); })));
    viewModel->loadUserStats(thenEnded(load.read("stats", [this] { updateStats(); })));
    vipViewModel->loadVipStatus();
    vipViewModel->loadBalance();
}

// A pull while a round is still out sends nothing; that round ends the spinner.
void ProfileViewController::refreshData() {
    if (!load.isReading() && pendingVipLoads <= 0) loadData();
}

// Looks at the state afresh each time and keeps none of its own, so extra calls do no harm.
// Example: both membership loads have answered and the count is 0, but the statistics are still
// out; the spinner goes on until their answer calls this again.
void ProfileViewController::loadEnded() {
    // Waits for the profile's own answer, so the card does not report a failure just because
    // another load finished first. While a user is held, the card keeps showing that user.
    if (!viewModel->currentUser && !load.isReading("profile")) userCardView->showUnavailable();
    if (!load.isReading() && pendingVipLoads <= 0) refreshControl->endRefreshing();
}

// Runs on the profile's answer. The statistics are drawn again here as well as on their own
// answer, so the two may come in either order.
void ProfileViewController::updateUI() {
    if (!viewModel->currentUser) return;
    const UserItem& user = *viewModel->currentUser;
    userCardView->configure(user);
    updateStats();
    // The presence of a verification time alone decides whether the user counts as verified; the
    // time itself is not passed on.
    authCardView->configure(user.verifiedAt.has_value(), user.authType);
}

// Without statistics the card is left as it is, not cleared.
void ProfileViewController::updateStats() {
    if (viewModel->userStats) statsCardView->configure(*viewModel->userStats);
}

// Runs after either membership load succeeds and draws whatever is there by then. If the status
// comes first, only the membership card changes; the points in the statistics card follow once the
// balance is known.
void ProfileViewController::updateVipUI() {
    if (vipViewModel->vipStatus) vipCardView->configure(*vipViewModel->vipStatus);
    if (vipViewModel->balance) statsCardView->updatePoints(vipViewModel->balance->points);
}

// ---- Taps --------------------------------------------------------------------------------------

void ProfileViewController::push(std::shared_ptr<ui::ViewController> screen) {
    // Outside a navigation stack there is no controller to push on, and the tap does nothing.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}

void ProfileViewController::showEditProfile() {
    // The editor is pushed and leaves the stack by itself.
    auto editor = std::make_shared<EditProfileViewController>();
    // Set before the push, so that the editor has the user by the time it is shown. It is empty
    // when no profile has been read.
    editor->user = viewModel->currentUser;
    push(std::move(editor));
}

// Likes are the one statistic without a screen of their own here; they open a sheet of related
// entries. The switch has no default, so an enumerator added without a case would do nothing on a
// tap.
void ProfileViewController::handleStatTap(ProfileStatType type) {
    switch (type) {
    case ProfileStatType::following: return push(std::make_shared<FollowingListViewController>());
    case ProfileStatType::followers: return push(std::make_shared<FollowersListViewController>());
    case ProfileStatType::likes: return showLikesSheet();
    case ProfileStatType::points: return push(std::make_shared<PointsRecordViewController>());
    }
}

void ProfileViewController::showLikesSheet() {
    auto sheet = ui::AlertController::make(
        "获赞详情", "获赞明细列表正在完善中,当前可查看下列相关数据:", ui::AlertControllerStyle::ActionSheet);
    // Turns a screen factory into a sheet action. It takes a plain function pointer, so a factory
    // may be a Screens function or a lambda without captures, and it must return exactly a
    // shared_ptr to ui::ViewController; hence the explicit conversions below. The screen is built
    // when the action is chosen, not when the sheet opens.
    auto pushing = [this](std::shared_ptr<ui::ViewController> (*make)()) {
        return whileAlive(*this, [this, make](ui::AlertAction&) { push(make()); });
    };
    sheet->addAction(ui::AlertAction::make(
        "浏览历史", ui::AlertActionStyle::Default,
        pushing([] { return std::shared_ptr<ui::ViewController>(std::make_shared<BrowseHistoryViewController>()); })));
    sheet->addAction(
        ui::AlertAction::make("我的收藏", ui::AlertActionStyle::Default, pushing(Screens::makeCollections)));
    sheet->addAction(ui::AlertAction::make(
        "积分明细", ui::AlertActionStyle::Default,
        pushing([] { return std::shared_ptr<ui::ViewController>(std::make_shared<PointsRecordViewController>()); })));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // An action sheet shown as a popover, as on a tablet, needs a view to be anchored to.
    sheet->popoverPresentationController()->setSourceView(view());
    present(sheet, true);
}

// Some entries share a destination with other parts of the page: collection, history and
// dataCenter open the same screens as the likes sheet and the data board, so a changed destination
// has to be changed there too.
void ProfileViewController::handleFunctionTap(ProfileFunctionType type) {
    switch (type) {
    case ProfileFunctionType::collection: return push(Screens::makeCollections());
    case ProfileFunctionType::history: return push(std::make_shared<BrowseHistoryViewController>());
    case ProfileFunctionType::wallet: return push(Screens::makeWallet());
    case ProfileFunctionType::orders: return push(std::make_shared<TradeOrderListViewController>());
    case ProfileFunctionType::customerService: return push(Screens::makeCustomerService());
    case ProfileFunctionType::help: return push(std::make_shared<HelpCenterViewController>());
    case ProfileFunctionType::certification: return push(Screens::makeCertification());
    case ProfileFunctionType::steamBind: return push(Screens::makeSteamBind());
    case ProfileFunctionType::pointsMall: return push(Screens::makePointsMall());
    case ProfileFunctionType::creator: return push(Screens::makeCreatorDashboard());
    case ProfileFunctionType::dataCenter: return push(Screens::makeDataDashboard());
    }
}

void ProfileViewController::handleSettingsTap(ProfileSettingsType type) {
    switch (type) {
    case ProfileSettingsType::account: return push(Screens::makeAccountSecurity());
    case ProfileSettingsType::notification: return push(Screens::makeNotificationSettings());
    case ProfileSettingsType::privacy: return push(Screens::makePrivacySettings());
    case ProfileSettingsType::about: return push(Screens::makeAbout());
    }
}
