/*
 * Lists the tournaments as cards under three segments and opens the one tapped. A request fills
 * `tournaments` with everything that came, and the rows are filtered from it by the selected
 * segment whenever they are needed, so switching segments asks the server for nothing. The last
 * failure is kept next to the list, since an empty list alone could not tell a failed load from a
 * segment with no tournaments. The row count, the cells and the taps all go through the same
 * filter and so agree on what an index means.
 */
#include "Views/Tournament/TournamentListViewController.h"

#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Models/TournamentPhase.h"
#include "Services/Endpoints/TournamentEndpoints.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/TournamentCell.h"
#include "Views/Tournament/TournamentDetailViewController.h"
#include "Views/Tournament/TournamentStyle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

namespace {

// The values are positions in the segmented control, so they must follow the order of the titles
// given in the constructor.
enum Segment { runningSegment = 0, endedSegment = 1, allSegment = 2 };

// "进行中" holds the tournaments under way and those still to start (their cards say "即将开始"),
// whether or not they take sign-ups yet; every tournament is under "全部".
bool keeps(int segment, const std::string& status) {
    // A status of no known state fits neither of the first two segments and is found only under
    // "全部", which is also what an index outside the enum falls back to.
    switch (segment) {
    case runningSegment:
        switch (tournamentPhase(status)) {
        case TournamentPhase::ongoing:
        case TournamentPhase::upcoming:
        case TournamentPhase::signUp: return true;
        default: return false;
        }
    case endedSegment: return tournamentPhase(status) == TournamentPhase::ended;
    default: return true;
    }
}

} // namespace

TournamentListViewController::TournamentListViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"进行中", "已结束", "全部"})),
      layout(std::make_shared<ui::CollectionViewFlowLayout>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumLineSpacing(16);
    layout->setSectionInset({16, 16, 16, 16});
    // Made here and not in the initialiser list, once the layout it is given has its spacing and
    // insets.
    collectionView = std::make_shared<ui::CollectionView>(layout);
}

TournamentListViewController::~TournamentListViewController() = default;

void TournamentListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // Follows setupUI, since loadData reports to the list binding that is attached there.
    loadData();
}

void TournamentListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Back from a tournament, the page is read again: a team signed up there changes its count.
    // The cards stay until the answer replaces them.
    if (hasAppeared) requestTournaments();
    // Set after the check: on the first appearance viewDidLoad has already asked for the list.
    // Later ones call requestTournaments directly, which skips the loading state that loadData
    // turns on.
    hasAppeared = true;
}

void TournamentListViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("赛事中心");
    setupSegmentedControl();
    setupCollectionView();
    setupPlaceholders();
    // The row count given to the binding is the filtered one, so a segment with no matching
    // tournaments counts as empty even when others came.
    list.attach(*this, collectionView, refreshControl,
                {.rowCount = [this] { return filteredTournaments().size(); }, .refresh = [this] { refreshData(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .loadingOverlay = true});
}

void TournamentListViewController::setupSegmentedControl() {
    ui::View& root = *view();
    segmentedControl->setSelectedSegmentIndex(runningSegment);
    TournamentStyle::styleSegments(*segmentedControl);
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);
    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 16),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        segmentedControl->heightAnchor().constraintEqualToConstant(36),
    });
}

void TournamentListViewController::setupCollectionView() {
    ui::View& root = *view();
    collectionView->setBackgroundColor(ui::Color::clear());
    collectionView->registerClass<TournamentList::TournamentCell>(TournamentList::TournamentCell::reuseIdentifier);
    // shared_from_this gives a pointer to the base class, hence the cast before it can serve as
    // data source and delegate. Both are passed on as weak pointers, because the controller owns
    // the collection view and a strong one would make a cycle. The controller must already be held
    // by a shared_ptr here, or shared_from_this throws.
    auto self = std::static_pointer_cast<TournamentListViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    refreshControl->setTintColor(AppColors::primary());
    collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(collectionView);
    ui::LayoutConstraint::activate({
        collectionView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 16),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

// Both in the middle of the screen, 80 % of its width; the binding shows one at a time.
void TournamentListViewController::setupPlaceholders() {
    ui::View& root = *view();
    // An empty list failed at nothing: its button loads again ("刷新"), it offers no retry.
    emptyStateView->configure(ui::Image::systemName("trophy"), "暂无赛事", std::string("敬请期待更多精彩赛事"), true,
                              "刷新");
    // The view keeps this action and belongs to the controller, so the action is tied to the
    // controller's lifetime without owning it.
    emptyStateView->action = whileAlive(*this, [this] { loadData(); });
    errorView->configure();
    PlaceholderStack::centreOver(root, root, {emptyStateView, errorView});
}

// ---- Loading -------------------------------------------------------------------------------------

// Only the first page of 20, with no filter: the segments filter what came.
void TournamentListViewController::loadData() {
    // Turned on before the request goes out; the answer ends it through loaded, failed or
    // showAnswered.
    list.setLoading(true);
    requestTournaments();
}

void TournamentListViewController::requestTournaments() {
    NetworkService::getTournaments(std::nullopt, std::nullopt, std::nullopt, 1, 20,
                                   whileAlive(*this, load.begin([this](Result<std::vector<TournamentItem>>&& result) {
                                       if (!result) {
                                           // Stored as well as reported, so that a later change of
                                           // segment can show the failure again without a new
                                           // request.
                                           loadFailure = result.error();
                                           // The old cards go too, also when a re-reading on
                                           // return fails. They are cleared and the grid reloaded
                                           // before the failure is reported, so the binding finds
                                           // no rows at that point.
                                           tournaments.clear();
                                           list.reload();
                                           list.failed(result.error());
                                           return;
                                       }
                                       tournaments = std::move(*result);
                                       // Has to be cleared before filterTournaments, which would
                                       // otherwise show the earlier failure over the new list.
                                       loadFailure.reset();
                                       filterTournaments();
                                   })));
}

// Serves both a change of segment and a successful answer; it filters nothing itself, but has the
// grid ask for its rows again.
void TournamentListViewController::filterTournaments() {
    // While a load is out its answer shows the placeholders and ends the spinner; after a failure
    // every segment says the list could not be had, not that it is empty.
    if (load.isLoading()) list.reload();
    else if (loadFailure) list.showAnswered(&*loadFailure);
    else list.loaded();
}

// Builds a new list of copies on each call, so there is no stored result that could fall behind
// the segment or the data. With one tournament under way, one taking sign-ups and one ended, the
// segments give 2, 1 and 3 rows, in the order of the reply.
std::vector<TournamentItem> TournamentListViewController::filteredTournaments() const {
    std::vector<TournamentItem> kept;
    const int segment = segmentedControl->selectedSegmentIndex();
    for (const TournamentItem& tournament : tournaments)
        if (keeps(segment, tournament.statusRaw)) kept.push_back(tournament);
    return kept;
}

// ---- Collection view -----------------------------------------------------------------------------

int TournamentListViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(filteredTournaments().size());
}

std::shared_ptr<ui::CollectionViewCell> TournamentListViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                    ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<TournamentList::TournamentCell>(
        grid.dequeueReusableCell(TournamentList::TournamentCell::reuseIdentifier, indexPath));
    // Kept in a local because the row pointer below points into it; a temporary would be gone
    // before the cell is filled.
    const std::vector<TournamentItem> shown = filteredTournaments();
    // An index past the filtered list yields null, and the cell is then returned without being
    // filled.
    if (const TournamentItem* tournament = ListBinding::row(shown, indexPath.item())) cell->configure(*tournament);
    return cell;
}

ui::Size TournamentListViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                                     ui::IndexPath) {
    // The 32 are the two side insets of 16 set on the layout, which leaves one card to a row: a
    // grid 390 wide gets cards of 358 by 200.
    return {grid.bounds().width() - 32, 200};
}

void TournamentListViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const std::vector<TournamentItem> shown = filteredTournaments();
    // Looked up in the filtered list, not in `tournaments`: under "已结束" the first card may be the
    // third tournament that came.
    const TournamentItem* tournament = ListBinding::row(shown, indexPath.item());
    ui::NavigationController* navigation = navigationController();
    if (!tournament || !navigation) return;
    // Only the id is passed on; the detail page reads the rest itself.
    navigation->pushViewController(std::make_shared<TournamentDetailViewController>(tournament->id), true);
}

// ---- Actions -------------------------------------------------------------------------------------

void TournamentListViewController::segmentChanged() { filterTournaments(); }

// Pulling down takes the same path as the first load, loading state included.
void TournamentListViewController::refreshData() { loadData(); }
