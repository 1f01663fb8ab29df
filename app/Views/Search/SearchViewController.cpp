/*
 * Searches users, posts or games for a typed keyword, one kind per tab, and keeps each tab's hits
 * in its own list. performSearch() is the single way to a request, reached from the search button,
 * a tab change or a keyword set before the view loads. `lastQuery` holds the keyword asked for
 * last and `answeredQuery` the one each tab's hits belong to; comparing them tells a tab change
 * whether to search again. `currentTab` steers the request, the row count, the cells and the taps,
 * so it has to be updated before any of them run.
 */
#include "Views/Search/SearchViewController.h"

#include <algorithm>
#include <utility>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/People.h"
#include "Services/Endpoints/EngagementEndpoints.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Search/GlobalSearchIconCell.h"
#include "Views/Search/GlobalSearchPostCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

using Search::GlobalSearchGameCell;
using Search::GlobalSearchPostCell;
using Search::GlobalSearchUserCell;

// The titles must stay in the order of usersTab, postsTab and gamesTab, because the selected index
// becomes `currentTab` and is compared with those values.
SearchViewController::SearchViewController()
    : searchGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      searchBar(std::make_shared<ui::SearchBar>()),
      segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"用户", "帖子", "游戏"})),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)) {}

SearchViewController::~SearchViewController() = default;

void SearchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // A keyword given beforehand is read only here, so it has to be set before the view loads. The
    // search comes after setupUI(), which attaches the list that shows its progress.
    if (searchQuery && !searchQuery->empty()) {
        searchBar->setText(*searchQuery);
        performSearch(*searchQuery);
    }
}

// ---- Layout ------------------------------------------------------------------------------------

void SearchViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("搜索");
    // Each part hangs from the bottom edge of the one before, so the three are set up from top to
    // bottom.
    setupSearchField();
    setupSegmentedControl();
    setupTableView();
}

void SearchViewController::setupSearchField() {
    ui::View& root = *view();
    searchGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(searchGlassView);

    searchBar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    searchBar->setPlaceholder("搜索...");
    searchBar->setTintColor(AppColors::cyberCyan());
    ui::TextField& field = searchBar->searchTextField();
    field.setBackgroundColor(ui::Color::clear());
    field.setTextColor(AppColors::textPrimary());
    ui::TextAttributes placeholderLook;
    placeholderLook.foregroundColor = AppColors::textTertiary();
    field.setAttributedPlaceholder(ui::AttributedString("搜索用户、帖子、游戏...", placeholderLook));
    // The bar gets a weak reference, since the controller owns the bar and a strong one would form
    // a cycle. shared_from_this() also needs the controller to be held by a shared_ptr by now.
    searchBar->setDelegate(
        std::weak_ptr<ui::SearchBarDelegate>(std::static_pointer_cast<SearchViewController>(shared_from_this())));
    searchBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    searchGlassView->addSubview(searchBar);

    // The glass sits 8 from the screen's sides and the bar another 8 inside it, so the bar starts
    // at 16, level with the segmented control below.
    ui::LayoutConstraint::activate({
        searchGlassView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        searchGlassView->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 8),
        searchGlassView->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -8),
        searchGlassView->heightAnchor().constraintEqualToConstant(48),
        searchBar->topAnchor().constraintEqualTo(searchGlassView->topAnchor()),
        searchBar->bottomAnchor().constraintEqualTo(searchGlassView->bottomAnchor()),
        searchBar->leadingAnchor().constraintEqualTo(searchGlassView->leadingAnchor(), 8),
        searchBar->trailingAnchor().constraintEqualTo(searchGlassView->trailingAnchor(), -8),
    });
}

void SearchViewController::setupSegmentedControl() {
    ui::View& root = *view();
    // Selected before the target is added, so the opening choice does not run segmentChanged().
    segmentedControl->setSelectedSegmentIndex(usersTab);
    segmentedControl->setBackgroundColor(AppColors::darkSurface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::cyberCyan(), .selectedText = AppColors::deepSpaceBlack()});
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);

    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(searchGlassView->bottomAnchor(), 12),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        segmentedControl->heightAnchor().constraintEqualToConstant(36),
    });
}

// The overlay covers the whole screen while a search runs, so no other search or tab change can
// start before its answer; a failure keeps every list as it was.
void SearchViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Rows take their height from the cells' own constraints; the 100 below is just an estimate
    // for rows not measured yet. A cell shown here thus needs constraints that run from its top to
    // its bottom.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(100);
    tableView->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::OnDrag);
    tableView->registerClass<GlobalSearchUserCell>(GlobalSearchUserCell::reuseIdentifier);
    tableView->registerClass<GlobalSearchPostCell>(GlobalSearchPostCell::reuseIdentifier);
    tableView->registerClass<GlobalSearchGameCell>(GlobalSearchGameCell::reuseIdentifier);
    auto self = std::static_pointer_cast<SearchViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);
    // No refresh control and no refresh callback are given, so a search starts only from the
    // keyword or the tabs.
    list.attach(*this, tableView, nullptr, {.rowCount = [this] { return rowCount(); }}, {.loadingOverlay = true});

    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 12),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
    });
}

// ---- Searching ---------------------------------------------------------------------------------

void SearchViewController::searchButtonClicked(ui::SearchBar& bar) {
    // The keyboard is dismissed even when the text is empty and no search follows.
    bar.resignFirstResponder();
    const std::string text = bar.text();
    // The text is taken as typed, without trimming, so a single space counts as a keyword.
    if (!text.empty()) performSearch(text);
}

// A tab whose hits answer the keyword submitted last shows them; one whose hits answer an older
// keyword (or none yet) drops them and searches that keyword.
void SearchViewController::segmentChanged() {
    // Set first, because clearing, reloading and searching below all go by `currentTab`.
    currentTab = segmentedControl->selectedSegmentIndex();
    const int tab = std::clamp(currentTab, static_cast<int>(usersTab), static_cast<int>(gamesTab));
    // Say "a" is answered under users. Moving to posts finds no answer for "a" there and searches;
    // going back to users finds "a" and only reloads. If "b" is then answered under posts, users
    // still holds "a", so its hits are dropped and "b" is searched. Before any search `lastQuery`
    // is unset and a tab change only reloads.
    if (lastQuery && answeredQuery[tab] != lastQuery) {
        clearShownTab();
        // Shows the emptied tab at once, so the older keyword's hits are not on view while the new
        // search runs.
        list.reload();
        performSearch(*lastQuery);
        return;
    }
    list.reload();
}

// Empties the list of `currentTab` alone; the other tabs keep their hits for a later return.
void SearchViewController::clearShownTab() {
    switch (currentTab) {
    case postsTab: posts.clear(); break;
    case gamesTab: games.clear(); break;
    default: users.clear(); break;
    }
}

void SearchViewController::performSearch(const std::string& query) {
    // One search runs at a time. A refused call returns before `lastQuery` is written, so that
    // still names the running search.
    if (query.empty() || isLoading) return;
    // From segmentChanged(), `query` refers to the string inside `lastQuery`, so this assigns it
    // to itself. Resetting `lastQuery` beforehand would destroy the argument.
    lastQuery = query;
    isLoading = true;
    // Marked as loading before the request goes out; done afterwards, it could undo the state set
    // by an answer that arrives at once.
    list.setLoading(true);
    // Each reply fills the list of the tab it was asked for, whichever tab shows by then, and
    // records the keyword it answers.
    const auto answered = [this, query]<class T>(std::vector<T>& rows, int tab) {
        // The callback writes through `this` and through a reference to a member list, and neither
        // outlives the controller, hence the whileAlive() wrapper. The keyword is captured by
        // value, since `lastQuery` or the caller's string may be gone by the time of the answer.
        return whileAlive(*this, [this, &rows, tab, query](Result<std::vector<T>> result) {
            // Cleared on both paths; if a failure left it set, performSearch() would refuse every
            // later search.
            isLoading = false;
            if (!result) {
                list.failed(result.error());
                return;
            }
            // The rows and the keyword they answer are stored before the list is told, since it
            // counts the rows through rowCount(). A failure returns above, so it never marks the
            // tab as answered.
            rows = std::move(*result);
            answeredQuery[tab] = query;
            list.loaded();
        });
    };
    // The tab picks the endpoint together with the list and index for its reply; the row type
    // follows from the list passed in.
    switch (currentTab) {
    case postsTab: NetworkService::searchPosts(query, answered(posts, postsTab)); break;
    case gamesTab: NetworkService::searchGames(query, answered(games, gamesTab)); break;
    default: NetworkService::searchUsers(query, answered(users, usersTab)); break;
    }
}

// ---- List --------------------------------------------------------------------------------------

std::size_t SearchViewController::rowCount() const {
    // Serves both the table and the list binding, so the two work from the same count.
    switch (currentTab) {
    case usersTab: return users.size();
    case postsTab: return posts.size();
    case gamesTab: return games.size();
    default: return 0;
    }
}

int SearchViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(rowCount()); }

// The tab decides the identifier, the cast and the list, and the three must match: the cast is
// unchecked, so a wrong pairing would treat one cell class as another.
std::shared_ptr<ui::TableViewCell> SearchViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    switch (currentTab) {
    case postsTab: {
        auto cell = std::static_pointer_cast<GlobalSearchPostCell>(
            table.dequeueReusableCell(GlobalSearchPostCell::reuseIdentifier, indexPath));
        // The row is looked up again here and may be null; the cell is then returned without being
        // configured, as the table still needs one.
        if (const Post* post = ListBinding::row(posts, indexPath.row)) cell->configure(*post);
        return cell;
    }
    case gamesTab: {
        auto cell = std::static_pointer_cast<GlobalSearchGameCell>(
            table.dequeueReusableCell(GlobalSearchGameCell::reuseIdentifier, indexPath));
        if (const GameItem* game = ListBinding::row(games, indexPath.row)) cell->configure(*game);
        return cell;
    }
    default: {
        auto cell = std::static_pointer_cast<GlobalSearchUserCell>(
            table.dequeueReusableCell(GlobalSearchUserCell::reuseIdentifier, indexPath));
        if (const UserItem* user = ListBinding::row(users, indexPath.row)) cell->configure(*user);
        return cell;
    }
    }
}

// Removes the highlight, then opens the row's screen. A row that is not found opens nothing.
void SearchViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    switch (currentTab) {
    case usersTab:
        if (const UserItem* user = ListBinding::row(users, indexPath.row)) push(Screens::makeUserProfile(user->id));
        break;
    case postsTab:
        // The post is passed on whole, while the user and game screens are made from an id.
        if (const Post* post = ListBinding::row(posts, indexPath.row)) push(Screens::makePostDetail(*post));
        break;
    case gamesTab:
        if (const GameItem* game = ListBinding::row(games, indexPath.row)) push(Screens::makeGameDetail(game->id));
        break;
    default: break;
    }
}

void SearchViewController::push(std::shared_ptr<ui::ViewController> screen) {
    ui::NavigationController* navigation = navigationController();
    if (!navigation) return;
    // Has to come before the push, which moves `screen` away and leaves the pointer empty. It
    // hides the bottom bar while the opened screen is showing.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}
