/*
 * Lists the packages the view model holds, keeps one chosen by its id and takes that id through a
 * confirmation to a purchase. Loading builds the views, connects the view model's callbacks and
 * only then asks for the packages. An answer and a tap on a row both end in showChoice(), which
 * sets the bar's price and button from selectedPackageId and the current packages. A purchase runs
 * from subscribe() through the alert to confirmSubscription(), with isSubscribing checked at both
 * ends.
 */
#include "Views/Vip/VipPackagesViewController.h"

#include <algorithm>
#include <string>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Utils/NumberText.h"
#include "ViewModels/VipViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Vip/VipSubscriptionCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"

VipPackagesViewController::VipPackagesViewController()
    : viewModel(std::make_unique<VipViewModel>()),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()),
      bottomBar(std::make_shared<ui::View>()),
      priceLabel(std::make_shared<ui::Label>()),
      subscribeButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// Defined here, where VipViewModel is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
VipPackagesViewController::~VipPackagesViewController() = default;

void VipPackagesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    // Last, so that onUpdate is already set however soon the answer comes.
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void VipPackagesViewController::setupUI() {
    ui::View& root = *view();
    setTitle("会员套餐");
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    bottomBar->setBackgroundColor(AppColors::darkSurface());
    bottomBar->layer().setBorderWidth(1);
    bottomBar->layer().setBorderColor(AppColors::border());
    // The bar offers a package only once there are packages: none under a list that failed or is empty.
    bottomBar->setHidden(true);
    // The bar joins the root before the table does, because the table's bottom edge is pinned to
    // the bar's top.
    root.addSubview(bottomBar);
    bottomBar->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom);
        make.height.equalTo(80);
    });

    subscribeButton->setTitle("立即开通");
    subscribeButton->titleLabel().setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    subscribeButton->setTintColor(ui::Color::white());
    subscribeButton->setTitleColor(ui::Color::white());
    subscribeButton->setBackgroundColor(AppColors::primaryDark());
    // Half of the height of 44 set below, which makes the ends full half circles; the two numbers
    // change together.
    subscribeButton->layer().setCornerRadius(22);
    subscribeButton->setEnabled(false);
    // Dimmed as a whole until a package is chosen; its title stays white, so it still reads.
    subscribeButton->setTitleColor(ui::Color::white(), ui::ControlState::Disabled);
    subscribeButton->setAlpha(0.5);
    // The button belongs to this screen, so a strong reference in its target would be a cycle that
    // keeps the screen alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    subscribeButton->addTarget(
        weakSelf, [this](ui::Control&) { subscribe(); }, ui::ControlEvent::TouchUpInside);
    bottomBar->addSubview(subscribeButton);
    subscribeButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-24);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{140, 44});
    });

    priceLabel->setText("请选择套餐");
    priceLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    priceLabel->setTextColor(AppColors::cyberCyan());
    // The button limits the label's width, so a long price shrinks instead of being cut, from 16
    // points down to 8 at the least.
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    priceLabel->setMinimumScaleFactor(0.5);
    bottomBar->addSubview(priceLabel);
    priceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(24);
        make.centerY.equalToSuperview();
        make.trailing.lessThanOrEqualTo(subscribeButton->snp().leading).offset(-12);
    });

    // Needs a shared_ptr that already owns the screen, so this cannot move to the constructor. The
    // table gets weak references, as the screen owns it.
    auto self = std::static_pointer_cast<VipPackagesViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->registerClass<VipPackages::VipSubscriptionCell>(VipPackages::VipSubscriptionCell::reuseIdentifier);
    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setRowHeight(rowHeight);
    root.addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(bottomBar->snp().top);
    });

    emptyStateView->configure(ui::Image::systemName("crown"), "暂无会员套餐", std::string("敬请期待"));
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});
    // A failure toasts; with no package to show, the list's place says so too, with a retry.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return viewModel->packages.size(); }, .refresh = [this] { loadData(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .readAgainWhenShown = true});
}

// ---- Loading -----------------------------------------------------------------------------------

// Every answer of the list also brings the bar below up to date with it.
void VipPackagesViewController::setupViewModel() {
    list.bind(*viewModel);
    // showChoice() goes first: a choice whose package has gone is cleared before list.loaded()
    // deals with the rows.
    viewModel->onUpdate = whileAlive(*this, [this] {
        showChoice();
        list.loaded();
    });
}

void VipPackagesViewController::loadData() { viewModel->loadPackages(); }

// ---- Table -------------------------------------------------------------------------------------

int VipPackagesViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->packages.size());
}

// A cell is marked when its package has the chosen id; with nothing chosen the empty optional
// equals no id, so none is marked. The cast relies on setupUI() having registered this class under
// the same identifier. A row without a package still returns its cell, just not configured.
std::shared_ptr<ui::TableViewCell> VipPackagesViewController::cellForRowAt(ui::TableView& table,
                                                                           ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<VipPackages::VipSubscriptionCell>(
        table.dequeueReusableCell(VipPackages::VipSubscriptionCell::reuseIdentifier, indexPath));
    if (const VipPackageItem* package = ListBinding::row(viewModel->packages, indexPath.row))
        cell->configure(*package, selectedPackageId == package->id);
    return cell;
}

void VipPackagesViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    const VipPackageItem* package = ListBinding::row(viewModel->packages, indexPath.row);
    if (!package) return;
    // The id is kept rather than the pointer or the row, since a later read may replace or reorder
    // the packages.
    selectedPackageId = package->id;
    // Redraws the row chosen before as well as the new one, so the old mark goes.
    table.reloadData();
    showChoice();
}

// Finds the chosen package afresh each time. With id 3 chosen and a new list of ids 1 and 2, the
// search reaches the end, the choice is cleared, the prompt returns and the button is disabled at
// half opacity.
void VipPackagesViewController::showChoice() {
    bottomBar->setHidden(viewModel->packages.empty());
    const auto chosen = std::ranges::find(viewModel->packages, selectedPackageId, &VipPackageItem::id);
    if (chosen == viewModel->packages.end()) selectedPackageId.reset();
    // Reading chosen is sound only because the line above clears the id when the search finds
    // nothing.
    priceLabel->setText(selectedPackageId ? priceText(chosen->price) : "请选择套餐");
    subscribeButton->setEnabled(selectedPackageId.has_value());
    subscribeButton->setAlpha(selectedPackageId ? 1.0 : 0.5);
}

// ---- Buying ------------------------------------------------------------------------------------

// Asks before paying; while a purchase is being answered, a further tap asks nothing, so one
// purchase is never sent twice.
void VipPackagesViewController::subscribe() {
    if (isSubscribing || !selectedPackageId) return;
    const auto chosen = std::ranges::find(viewModel->packages, selectedPackageId, &VipPackageItem::id);
    if (chosen == viewModel->packages.end()) return;
    const VipPackageItem* package = &*chosen;
    auto alert = ui::AlertController::make(
        "确认开通", "您确定开通 " + package->name + " 套餐吗？\n费用：" + priceText(package->price),
        ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // The action copies the id, because the package pointer leads into the view model's vector,
    // which a new read may change while the alert is open. The purchase is thus for the package
    // the alert named.
    alert->addAction(ui::AlertAction::make(
        "确认", ui::AlertActionStyle::Default,
        whileAlive(*this, [this, packageId = package->id](ui::AlertAction&) { confirmSubscription(packageId); })));
    present(alert, true);
}

void VipPackagesViewController::confirmSubscription(int64_t packageId) {
    // Checked again because opening the alert does not set the flag; only a confirmation does.
    if (isSubscribing) return;
    // Set before the request goes out, so that a failure answered at once can clear it and is not
    // overwritten afterwards.
    isSubscribing = true;
    viewModel->subscribeVip(packageId, whileAlive(*this, [this](bool success) {
                                // A failure has its toast from the view model; the choice stays for another try. After a
                                // success the screen takes no second purchase while it leaves.
                                if (!success) {
                                    isSubscribing = false;
                                    return;
                                }
                                // The toast goes where the user lands, the screen below, rather than leaving with this one.
                                ui::NavigationController* navigation = navigationController();
                                Toast::showSuccess("开通成功", navigation ? *navigation->view() : *view());
                                // With no navigation controller the screen stays, and
                                // isSubscribing stays true, so subscribe() keeps returning early.
                                if (navigation) navigation->popViewController(true);
                            }));
}
