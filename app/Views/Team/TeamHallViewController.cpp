/*
 * Shows the team posts as a list under a header button that opens the composer, and sends requests
 * to join a post. The view model holds the posts: the table callbacks read them from it by row,
 * and the list binding takes its row count from the same place. Loads start when the view loads,
 * on a later appearance, on a refresh and after an accepted join. A join can start from a row or
 * from the detail sheet, and both go through one method that keeps a set of post ids still waiting
 * for an answer. Layout has to run header, table, placeholders, as each step anchors to the one
 * before.
 */
#include "Views/Team/TeamHallViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Models/TeamUpModels.h"
#include "ViewModels/TeamHallViewModel.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Team/CreateTeamViewController.h"
#include "Views/Team/TeamPostTableViewCell.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using TeamHall::TeamPostTableViewCell;

TeamHallViewController::TeamHallViewController()
    : viewModel(std::make_unique<TeamHallViewModel>()),
      headerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      createButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

// Defaulted here rather than in the header because the view model's include makes its type
// complete, which deleting it through a unique_ptr needs.
TeamHallViewController::~TeamHallViewController() = default;

// Builds the body of the detail sheet. A missing game or mode shows as "-", but one that is
// present and empty stays empty, as value_or replaces only an absent value. Empty content shows as
// a dash. With 2 current members and a maximum of 5, the members line ends in "2/5".
std::string TeamHallViewController::detailMessage(const TeamPostItem& post) {
    const core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale("zh_CN"));
    return "游戏: " + post.gameName.value_or("-") + "\n模式: " + post.teamType.value_or("-") +
           "\n            人数: " + std::to_string(post.currentMembers) + "/" + std::to_string(post.maxMembers) +
           "\n发布时间: " + formatter.format(post.createdAt) + "\n\n描述:\n" +
           (post.content.empty() ? std::string("—") : post.content);
}

void TeamHallViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // Bound before the load starts, so that the list is already attached when the answer comes.
    setupBindings();
    viewModel->loadTeamPosts(false);
}

void TeamHallViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Back from the composer, the first page is read again, so that a call just published is
    // listed.
    if (hasAppeared) loadData();
    // Set after the test above, so the first appearance doesn't repeat the load that viewDidLoad
    // has just started; from the second appearance on, the test passes.
    hasAppeared = true;
}

// ---- Layout ------------------------------------------------------------------------------------

void TeamHallViewController::setupUI() {
    setTitle("组队大厅");
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupHeader();
    setupTableView();
    setupPlaceholders();
}

void TeamHallViewController::setupHeader() {
    ui::View& root = *view();
    headerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(headerGlassView);

    createButton->setTitle("发布组队招募");
    createButton->setImage(ui::Image::systemName("plus.circle.fill"));
    createButton->setTitleColor(AppColors::cyberCyan());
    createButton->setTintColor(AppColors::cyberCyan());
    createButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    headerGlassView->addSubview(createButton);
    // The target is a weak reference, so the button, which this controller owns, doesn't keep its
    // owner alive in a cycle.
    createButton->addTarget(
        weak_from_this(), [this](ui::Control&) { createTapped(); }, ui::ControlEvent::TouchUpInside);

    // The button is inset 16 from a bar that is itself inset 8, so it starts 24 from the left edge
    // of the root view and ends 24 before the right one.
    ui::LayoutConstraint::activate({
        headerGlassView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        headerGlassView->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 8),
        headerGlassView->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -8),
        headerGlassView->heightAnchor().constraintEqualToConstant(48),
        createButton->topAnchor().constraintEqualTo(headerGlassView->topAnchor()),
        createButton->bottomAnchor().constraintEqualTo(headerGlassView->bottomAnchor()),
        createButton->leadingAnchor().constraintEqualTo(headerGlassView->leadingAnchor(), 16),
        createButton->trailingAnchor().constraintEqualTo(headerGlassView->trailingAnchor(), -16),
    });
}

void TeamHallViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(TeamPostTableViewCell::minimumHeight);
    // Registered under the same identifier that cellForRowAt dequeues with; the static cast there
    // relies on this class.
    tableView->registerClass<TeamPostTableViewCell>(TeamPostTableViewCell::reuseIdentifier);
    // shared_from_this needs a shared_ptr that already owns the controller, so this can't move
    // into the constructor. The table gets weak pointers only, since the controller holds the
    // table strongly.
    auto self = std::static_pointer_cast<TeamHallViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    // The header starts 8 below the safe area and is 48 tall; with the gap of 8 here, the table
    // starts 64 below the safe area's top.
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(headerGlassView->bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
    });
}

// In the list's place, which a list without rows leaves: no posts (with a reload, since the pull
// goes with the list), or a first page that failed (with a retry).
void TeamHallViewController::setupPlaceholders() {
    ui::View& root = *view();
    emptyStateView->configure(ui::Image::systemName("person.3"), EmptyStateStrings::noTeamPosts, std::nullopt, true,
                              "刷新");
    emptyStateView->action = whileAlive(*this, [this] { loadData(); });
    emptyStateView->setHidden(true);
    errorView->configure(EmptyStateStrings::loadingFailed);
    errorView->setHidden(true);
    // The table must already be in the root view, as the placeholders are positioned over it.
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});
}

// ---- View model --------------------------------------------------------------------------------

// Every answer ends the pull's spinner: a list of posts reloads, a failure shows its message. The
// hall asks for no page beyond the first.
void TeamHallViewController::setupBindings() {
    // The row count is read through the view model at each call instead of being copied, so it
    // follows the posts as they change. The placeholders handed over here were configured, and
    // hidden, in setupPlaceholders.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return viewModel->teamPosts.size(); }, .refresh = [this] { loadData(); }},
                {.emptyView = emptyStateView, .errorView = errorView});
    list.bind(*viewModel);
}

// ---- List --------------------------------------------------------------------------------------

int TeamHallViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->teamPosts.size());
}

std::shared_ptr<ui::TableViewCell> TeamHallViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<TeamPostTableViewCell>(
        table.dequeueReusableCell(TeamPostTableViewCell::reuseIdentifier, indexPath));
    // The row is looked up through a pointer that may be null, so an index with no post behind it
    // yields the dequeued cell unfilled instead of reading outside the list.
    const TeamPostItem* shown = ListBinding::row(viewModel->teamPosts, indexPath.row);
    if (!shown) return cell;
    const TeamPostItem& post = *shown;
    cell->configure(post, viewModel->statusText(post));
    // The post is captured by value: a reload may replace the view model's posts while the cell
    // still holds this callback, and a reference would then dangle.
    cell->onJoin = whileAlive(*this, [this, post] { joinTeam(post); });
    return cell;
}

void TeamHallViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    if (const TeamPostItem* post = ListBinding::row(viewModel->teamPosts, indexPath.row)) showDetail(*post);
}

// ---- Actions -----------------------------------------------------------------------------------

void TeamHallViewController::loadData() { viewModel->loadTeamPosts(true); }

void TeamHallViewController::createTapped() {
    // Without a navigation controller there is nothing to push onto, and the tap does nothing.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<CreateTeamViewController>(), true);
}

void TeamHallViewController::showDetail(const TeamPostItem& post) {
    auto sheet = ui::AlertController::make(post.title, detailMessage(post), ui::AlertControllerStyle::ActionSheet);
    // Captures its own copy of the post, because the sheet stays open after this method returns
    // and the list may reload meanwhile.
    auto join = whileAlive(*this, [this, post](ui::AlertAction&) { joinTeam(post); });
    sheet->addAction(ui::AlertAction::make("申请加入", ui::AlertActionStyle::Default, std::move(join)));
    sheet->addAction(ui::AlertAction::make("关闭", ui::AlertActionStyle::Cancel));
    ui::View& root = *view();
    sheet->popoverPresentationController()->setSourceView(view());
    // An empty rectangle at the middle of the view, with no arrow direction permitted below,
    // centres a popover: bounds of 400 by 800 from the origin give the point 200, 400.
    sheet->popoverPresentationController()->setSourceRect({root.bounds().midX(), root.bounds().midY(), 0, 0});
    sheet->popoverPresentationController()->setPermittedArrowDirections(0);
    present(sheet, true);
}

void TeamHallViewController::joinTeam(const TeamPostItem& post) {
    // insert reports false in second when the id is already in the set, so a second tap on the
    // same post, from the row or the sheet, sends nothing while the first request waits. Other
    // posts can still be joined meanwhile.
    if (!joiningPostIds.insert(post.id).second) return;
    viewModel->joinTeam(post, whileAlive(*this, [this, postId = post.id](bool accepted) {
                            // Erased before the result is looked at, so that a refused request
                            // also frees the post for another try. Only an accepted one shows the
                            // message and reloads the list.
                            joiningPostIds.erase(postId);
                            if (!accepted) return;
                            Toast::showSuccess("申请加入成功", *view());
                            loadData();
                        }));
}
