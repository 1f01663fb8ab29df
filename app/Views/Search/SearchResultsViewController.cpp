/*
 * Keeps the whole reply of a keyword search in `results` and shows one slice of it at a time. The
 * selected segment is the only record of which slice: currentType() reads it from the control,
 * rowCount() and row() turn it into counts and positions, and the table callbacks all go through
 * row(). Loading writes `results` or `failure`, and the list binding, attached once the views
 * exist, decides from rowCount() what the screen shows. New segments or row kinds therefore have
 * to be added in the enum, the titles and each of these switches.
 */
#include "Views/Search/SearchResultsViewController.h"

#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/Messages.h"
#include "Navigation/Screens/People.h"
#include "Services/Endpoints/EngagementEndpoints.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Search/SearchResultCells.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using SearchResults::SearchGameCell;
using SearchResults::SearchPostCell;
using SearchResults::SearchUserCell;

namespace {

// Topics use the plain table cell, which has no class of its own here to hold an identifier and a
// row height.
constexpr const char* topicCellIdentifier = "SearchTopicCell";
constexpr double topicRowHeight = 60;

// A list missing from the reply counts as empty, so callers can add and compare counts without
// testing each list first.
template <class T>
std::size_t countOf(const std::optional<std::vector<T>>& items) {
    return items ? items->size() : 0;
}

} // namespace

// The titles follow the numeric order of ResultType, from 0 for "综合" to 4 for "话题", because
// currentType() casts the selected index straight to the enum. Reordering one means reordering the
// other.
SearchResultsViewController::SearchResultsViewController(std::string keyword)
    : keyword(std::move(keyword)),
      segmentedControl(
          std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"综合", "帖子", "用户", "游戏", "话题"})),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()) {}

SearchResultsViewController::~SearchResultsViewController() = default;

// The views come first: loadData() reads through `list`, which is attached at the end of
// setupUI().
void SearchResultsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void SearchResultsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("搜索结果");
    // The order matters: the table hangs from the segmented control's bottom edge, and the last
    // step hands the finished table and both placeholders to the list binding.
    setupSegmentedControl();
    setupTableView();
    setupEmptyState();
}

void SearchResultsViewController::setupSegmentedControl() {
    ui::View& root = *view();
    segmentedControl->setSelectedSegmentIndex(static_cast<int>(ResultType::all));
    segmentedControl->setBackgroundColor(AppColors::surface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
    // The callback holds a bare `this`, and the weak pointer beside it names the owner without
    // keeping it alive, so the control and the screen do not own each other.
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);

    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        segmentedControl->heightAnchor().constraintEqualToConstant(32),
    });
}

// Every answer ends the overlay and the pull's spinner; a failure shows its message.
void SearchResultsViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<SearchPostCell>(SearchPostCell::reuseIdentifier);
    tableView->registerClass<SearchUserCell>(SearchUserCell::reuseIdentifier);
    tableView->registerClass<SearchGameCell>(SearchGameCell::reuseIdentifier);
    tableView->registerClass<ui::TableViewCell>(topicCellIdentifier);
    // shared_from_this() needs the controller to be held by a shared_ptr already, so this cannot
    // move into the constructor. The table gets weak references only; strong ones would form a
    // cycle, as the controller owns the table.
    auto self = std::static_pointer_cast<SearchResultsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    refreshControl->setTintColor(AppColors::primary());
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 8),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

// "Nothing found" only for a search that answered so; one that could not be had says that, with
// the retry. Both stand in the list's place.
void SearchResultsViewController::setupEmptyState() {
    ui::View& root = *view();
    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("magnifyingglass"), "未找到相关结果", "换个关键词试试吧");
    // Hidden from the start, since before the first answer nothing is known to be missing.
    emptyStateView->setHidden(true);
    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(emptyStateView);
    errorView = std::make_shared<ErrorView>();
    errorView->configure("搜索失败，请重试");
    errorView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(errorView);

    ui::LayoutConstraint::activate({
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        emptyStateView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
        // Room for the picture, the title and the subtitle, which the placeholder centres in it.
        emptyStateView->heightAnchor().constraintEqualToConstant(240),
        errorView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        errorView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        errorView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
        errorView->heightAnchor().constraintEqualToConstant(240),
    });
    // The binding gets the same rowCount() that numberOfRowsInSection() returns, so its choice of
    // an empty screen and the table's rows cannot disagree. Both callbacks use a bare `this`; the
    // binding is a member of this controller.
    list.attach(
        *this, tableView, refreshControl,
        {.rowCount = [this] { return rowCount(); }, .refresh = [this] { refreshData(); }},
        {.emptyView = emptyStateView, .errorView = errorView, .loadingOverlay = true, .readAgainWhenShown = true});
}

// ---- Loading -----------------------------------------------------------------------------------

void SearchResultsViewController::refreshData() { loadData(); }

void SearchResultsViewController::loadData() {
    // Only the latest search's answer shows; a failure keeps the results found before it.
    NetworkService::search(keyword, std::nullopt,
                           list.read(
                               ScreenReads::pageChannel,
                               [this](SearchResultItem found) {
                                   // The reply replaces the old one as a whole, so the segments
                                   // never mix rows of two searches.
                                   results = std::move(found);
                                   // Cleared on success, so that `failure` describes the latest
                                   // answer and not an earlier one.
                                   failure.reset();
                               },
                               [this](const NetworkError& error) { failure = error; }));
}

// The segment shows its share of what the last search brought, or why nothing was brought.
void SearchResultsViewController::segmentChanged() {
    // With neither a result nor a failure the first search has not been answered, so there is only
    // a reload to do. Once answered, a failure is passed on only if no results are held: after a
    // good search and a failed refresh, switching segments still shows the earlier hits.
    if (!results && !failure) list.reload();
    else list.showAnswered(results ? nullptr : &*failure);
}

// ---- List --------------------------------------------------------------------------------------

SearchResultsViewController::ResultType SearchResultsViewController::currentType() const {
    // An index outside the enum, such as -1 or 5, counts as all, so the cast below yields only
    // named values.
    const int index = segmentedControl->selectedSegmentIndex();
    if (index < static_cast<int>(ResultType::all) || index > static_cast<int>(ResultType::topics))
        return ResultType::all;
    return static_cast<ResultType>(index);
}

// Counts the selected segment's rows, and gives 0 until a first reply is stored. Every other row
// lookup is checked against this number.
std::size_t SearchResultsViewController::rowCount() const {
    if (!results) return 0;
    switch (currentType()) {
    // All is made of posts and users alone; games and topics count only in their own segments. It
    // has to agree with the split in row().
    case ResultType::all: return countOf(results->posts) + countOf(results->users);
    case ResultType::posts: return countOf(results->posts);
    case ResultType::users: return countOf(results->users);
    case ResultType::games: return countOf(results->games);
    case ResultType::topics: return countOf(results->topics);
    }
    return 0;
}

// The segment's row at `index`, none past what the reply holds. All lists the posts, then the users.
std::optional<SearchResultsViewController::Row> SearchResultsViewController::row(int index) const {
    // Because rowCount() is 0 without results, passing this check also proves that `results` is
    // set. Callers rely on that when they dereference it and the list of the row's kind.
    if (index < 0 || static_cast<std::size_t>(index) >= rowCount()) return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    switch (currentType()) {
    case ResultType::all: {
        // The users follow the posts, so their index starts again at 0. With 3 posts and 2 users,
        // row 2 is post 2, row 3 is user 0, row 4 is user 1 and row 5 is none.
        const std::size_t posts = countOf(results->posts);
        return at < posts ? Row{RowKind::post, at} : Row{RowKind::user, at - posts};
    }
    case ResultType::posts: return Row{RowKind::post, at};
    case ResultType::users: return Row{RowKind::user, at};
    case ResultType::games: return Row{RowKind::game, at};
    case ResultType::topics: return Row{RowKind::topic, at};
    }
    return std::nullopt;
}

int SearchResultsViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(rowCount()); }

// The row's kind picks the identifier, the cast and the list together. The cast is unchecked, so
// each identifier must stay registered with the class it is cast to.
std::shared_ptr<ui::TableViewCell> SearchResultsViewController::cellForRowAt(ui::TableView& table,
                                                                             ui::IndexPath indexPath) {
    const std::optional<Row> shown = row(indexPath.row);
    // A row that is no longer in the reply is treated as a topic and comes out as a blank plain
    // cell, since the table must be given some cell.
    switch (shown ? shown->kind : RowKind::topic) {
    case RowKind::post: {
        auto cell = std::static_pointer_cast<SearchPostCell>(
            table.dequeueReusableCell(SearchPostCell::reuseIdentifier, indexPath));
        cell->configure((*results->posts)[shown->index]);
        return cell;
    }
    case RowKind::user: {
        auto cell = std::static_pointer_cast<SearchUserCell>(
            table.dequeueReusableCell(SearchUserCell::reuseIdentifier, indexPath));
        cell->configure((*results->users)[shown->index]);
        return cell;
    }
    case RowKind::game: {
        auto cell = std::static_pointer_cast<SearchGameCell>(
            table.dequeueReusableCell(SearchGameCell::reuseIdentifier, indexPath));
        cell->configure((*results->games)[shown->index]);
        return cell;
    }
    case RowKind::topic: break;
    }
    auto cell = table.dequeueReusableCell(topicCellIdentifier, indexPath);
    // The plain cell has no setup of its own, so its look is set here each time it is handed out.
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::Label& name = *cell->textLabel();
    name.setTextColor(AppColors::textPrimary());
    // The empty text matters for an absent row: a reused cell would otherwise keep the topic it
    // showed before.
    name.setText(shown ? "#" + (*results->topics)[shown->index].name : "");
    return cell;
}

// Makes the same choice as cellForRowAt(), absent rows included, so that a cell gets the height
// its layout was drawn for. In all, post rows of 140 and user rows of 70 stand in one list.
double SearchResultsViewController::heightForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    const std::optional<Row> shown = row(indexPath.row);
    switch (shown ? shown->kind : RowKind::topic) {
    case RowKind::post: return SearchPostCell::rowHeight;
    case RowKind::user: return SearchUserCell::rowHeight;
    case RowKind::game: return SearchGameCell::rowHeight;
    case RowKind::topic: break;
    }
    return topicRowHeight;
}

// The highlight is removed first, so it goes even when the row has nothing to open.
void SearchResultsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    const std::optional<Row> shown = row(indexPath.row);
    if (!shown) return;
    switch (shown->kind) {
    // The post's detail is made from the whole post found by the search; the other screens get
    // only an id.
    case RowKind::post: push(Screens::makePostDetail((*results->posts)[shown->index])); break;
    case RowKind::user: push(Screens::makeOtherUserProfile((*results->users)[shown->index].id)); break;
    case RowKind::game: push(Screens::makeGameDetail((*results->games)[shown->index].id)); break;
    case RowKind::topic: push(Screens::makeTopicDetail((*results->topics)[shown->index].id)); break;
    }
}

// Outside a navigation controller there is nothing to push onto, and the new screen is simply
// dropped.
void SearchResultsViewController::push(std::shared_ptr<ui::ViewController> screen) {
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
