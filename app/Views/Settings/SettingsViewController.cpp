/*
 * Draws the settings rows from a fixed list and acts on a tap by row number. The list supplies the
 * look and the row count, while didSelectRowAt() chooses what happens, so the two must agree on
 * the order. Navigation rows push a screen; deletion and sign-out first put up an alert. Both
 * confirmed actions clear the cache service and end in showSignIn(), sign-out at once and deletion
 * after a delay.
 */
#include "Views/Settings/SettingsViewController.h"

#include "Constants/AppColors.h"
#include "Navigation/Screens/Account.h"
#include "Navigation/Screens/Settings.h"
#include "Services/CacheService.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Settings/SettingsTableItemCell.h"
#include "Views/Settings/ThemeLanguageViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Window.h"

using Settings::SettingsItem;
using Settings::SettingsTableItemCell;

namespace {

constexpr double rowHeight = 64;

// The values are positions in settingsItems: logout is 6, the seventh entry there. Moving a row in
// only one of the two places would make a tap run another row's action.
enum Row { accountSecurity = 0, privacy, about, themeLanguage, feedback, deleteAccount, logout };

const char* const deletionWarning = "注销账号将永久删除您的所有数据，包括：\n\n"
                                    "• 用户资料和个人信息\n"
                                    "• 发布的帖子和评论\n"
                                    "• 关注关系和粉丝\n"
                                    "• 积分、余额等资产\n\n"
                                    "此操作无法撤销，请确认您已了解所有风险。";

} // namespace

// Only the deletion entry carries an action. The others leave it null, and their cases in
// didSelectRowAt() decide what a tap does.
SettingsViewController::SettingsViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)),
      settingsItems({
          {"lock.shield.fill", "账号安全", AppColors::cyberCyan()},
          {"eye.slash.fill", "隐私设置", AppColors::neonPurple()},
          {"info.circle.fill", "关于我们", AppColors::cyberCyan()},
          {"paintpalette.fill", "主题语言", AppColors::neonPurple()},
          {"exclamationmark.bubble.fill", "意见反馈", AppColors::cyberCyan()},
          {"trash.fill", "申请注销账号", AppColors::danger(), &SettingsViewController::handleDeleteAccount},
          {"rectangle.portrait.and.arrow.right", "退出登录", AppColors::danger()},
      }) {}

SettingsViewController::~SettingsViewController() = default;

void SettingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
}

void SettingsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("设置");

    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<SettingsTableItemCell>(SettingsTableItemCell::reuseIdentifier);
    // shared_from_this() needs a shared_ptr that already owns the screen, so this cannot run from
    // the constructor. The table gets weak references, because the screen owns the table and
    // strong ones back would form a cycle.
    auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setRowHeight(rowHeight);
    view()->addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(view()->safeAreaLayoutGuide().snp().top);
        make.leading.trailing.bottom.equalToSuperview();
    });
}

// ---- Table -------------------------------------------------------------------------------------

int SettingsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(settingsItems.size());
}

std::shared_ptr<ui::TableViewCell> SettingsViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // The cast is unchecked and relies on setupUI() having registered this class under the same
    // identifier.
    auto cell = std::static_pointer_cast<SettingsTableItemCell>(
        table.dequeueReusableCell(SettingsTableItemCell::reuseIdentifier, indexPath));
    // The row is signed and the size unsigned, so negatives are ruled out before the cast. For a
    // row outside the list the cell goes back as it was dequeued.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < settingsItems.size()) {
        const SettingsItem& item = settingsItems[static_cast<std::size_t>(indexPath.row)];
        cell->configure(item.icon, item.title, item.color);
    }
    return cell;
}

void SettingsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselecting comes first, since most cases below return straight from their call.
    table.deselectRow(indexPath, true);
    switch (indexPath.row) {
    case accountSecurity: return push(Screens::makeAccountSecurity());
    case privacy: return push(Screens::makePrivacySettings());
    case about: return push(Screens::makeAbout());
    case themeLanguage: return push(std::make_shared<ThemeLanguageViewController>());
    case feedback: return push(Screens::makeFeedback());
    case deleteAccount:
        // The entry holds a pointer to a member function, so it is called on this instance. A null
        // action makes the tap do nothing.
        if (SettingsItem::Action action = settingsItems[deleteAccount].action) (this->*action)();
        return;
    case logout: return handleLogout();
    default: return;
    }
}

void SettingsViewController::push(std::shared_ptr<ui::ViewController> screen) {
    // Outside a navigation controller nothing is shown, and the new screen is released when this
    // method returns.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}

// ---- Account actions ---------------------------------------------------------------------------

void SettingsViewController::handleLogout() {
    auto alert = ui::AlertController::make("退出登录", "确定要退出当前账号吗？", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // Signing out does not need this screen; only the toast does. The root changes at once, so the
    // toast leaves with this screen's view.
    auto sayDone = whileAlive(*this, [this] { Toast::showSuccess("已退出登录", *view()); });
    alert->addAction(
        ui::AlertAction::make("退出", ui::AlertActionStyle::Destructive, [sayDone](ui::AlertAction&) mutable {
            // The cache is cleared before showSignIn() builds the new stack, so the login screen
            // is created after the old entries are dropped.
            CacheService::shared().clearAll();
            sayDone();
            showSignIn();
        }));
    present(alert, true);
}

void SettingsViewController::handleDeleteAccount() {
    auto alert = ui::AlertController::make("申请注销账号", deletionWarning, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // Unlike sign-out, the whole confirmed step is tied to this screen, because
    // submitAccountDeletion() is a member and shows its toast on this view.
    alert->addAction(ui::AlertAction::make("确认注销", ui::AlertActionStyle::Destructive,
                                           whileAlive(*this, [this](ui::AlertAction&) { submitAccountDeletion(); })));
    present(alert, true);
}

// The deletion is answered on this device: the session ends here and nothing is asked of the
// server.
void SettingsViewController::submitAccountDeletion() {
    Toast::showSuccess("账号注销申请已提交", *view());
    CacheService::shared().clearAll();
    // The closure captures nothing and showSignIn() is static, so the login screen still appears
    // if this one is gone by then. The 1.5 seconds leave the toast time to be read before the root
    // is replaced; the cache is already cleared during that wait.
    core::DispatchQueue::main().asyncAfter(accountDeletionDelay, [] { showSignIn(); });
}

void SettingsViewController::showSignIn() {
    std::vector<ui::Window*> windows = ui::Application::shared().windows();
    // With no window there is no root to replace, and front() on an empty vector would be
    // undefined behaviour.
    if (windows.empty()) return;
    windows.front()->setRootViewController(std::make_shared<ui::NavigationController>(Screens::makeLogin()));
}
