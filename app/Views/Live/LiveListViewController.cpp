/*
 * Shows live streams as a single-section list of cards and passes a tapped stream's id to the
 * callback given at construction. The view model owns the streams; the table's data source methods
 * read them on demand, while the list binding ties the view model to the table, the refresh
 * control and the two placeholders. Loading needs the views and the binding in place first, which
 * is why viewDidLoad runs setupUI, setupViewModel and loadData in that order. The refresh callback
 * comes back through the same loadData.
 */
#include "Views/Live/LiveListViewController.h"

#include "Constants/AppColors.h"
#include "ViewModels/LiveViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Live/LiveStreamTableViewCell.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using LiveList::LiveStreamTableViewCell;

namespace {
// What a card with a one-line title takes; a longer title makes its row taller.
constexpr double estimatedRowHeight = 340;
} // namespace

LiveListViewController::LiveListViewController(std::function<void(int64_t)> onLiveTap,
                                               std::optional<std::string> category)
    : onLiveTap(std::move(onLiveTap)),
      viewModel(std::make_unique<LiveViewModel>()),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)),
      categoryScrollView(std::make_shared<ui::ScrollView>()),
      categoryStackView(std::make_shared<ui::StackView>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {
    // Stored before viewDidLoad can run, so the first load already has the category; nullopt
    // leaves the list without one.
    viewModel->selectedCategory = std::move(category);
}

// Defined here rather than in the header because unique_ptr needs the complete LiveViewModel to
// delete it, and the header only forward-declares that class.
LiveListViewController::~LiveListViewController() = default;

void LiveListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    // Has to come last: loadData ends the table's refresh control, and setupUI installs none. The
    // control is first handed over in setupViewModel.
    loadData();
}

void LiveListViewController::setupUI() {
    ui::View& root = *view();
    setTitle("直播");
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    auto topBar = std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent);
    topBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The screen puts no entry into the strip: rather than an empty card above the list, it folds
    // away.
    topBar->setHidden(true);
    root.addSubview(topBar);
    categoryScrollView->setShowsHorizontalScrollIndicator(false);
    categoryScrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    topBar->addSubview(categoryScrollView);
    categoryStackView->setAxis(ui::LayoutAxis::Horizontal);
    categoryStackView->setSpacing(8);
    categoryStackView->setAlignment(ui::StackView::Alignment::Center);
    categoryStackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    categoryScrollView->addSubview(categoryStackView);

    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<LiveStreamTableViewCell>(LiveStreamTableViewCell::reuseIdentifier);
    // shared_from_this works only once a shared_ptr owns the controller, so this wiring cannot
    // move into the constructor. The table gets weak pointers because the controller owns the
    // table, and strong ones would keep both alive in a cycle.
    auto self = std::static_pointer_cast<LiveListViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    ui::LayoutGuide& safeArea = root.safeAreaLayoutGuide();
    // The hidden bar still takes part in the layout: the table's top edge hangs from the bar's
    // bottom. With an offset of 8 and a height of 0, the table starts 8 points below the safe
    // area's top. Taking the bar out would leave the table without a top constraint.
    ui::LayoutConstraint::activate({
        topBar->topAnchor().constraintEqualTo(safeArea.topAnchor(), 8),
        topBar->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 8),
        topBar->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -8),
        topBar->heightAnchor().constraintEqualToConstant(0),

        categoryScrollView->topAnchor().constraintEqualTo(topBar->topAnchor()),
        categoryScrollView->leadingAnchor().constraintEqualTo(topBar->leadingAnchor()),
        categoryScrollView->trailingAnchor().constraintEqualTo(topBar->trailingAnchor()),
        categoryScrollView->bottomAnchor().constraintEqualTo(topBar->bottomAnchor()),

        categoryStackView->topAnchor().constraintEqualTo(categoryScrollView->topAnchor()),
        categoryStackView->leadingAnchor().constraintEqualTo(categoryScrollView->leadingAnchor(), 16),
        categoryStackView->trailingAnchor().constraintEqualTo(categoryScrollView->trailingAnchor(), -16),
        categoryStackView->heightAnchor().constraintEqualTo(categoryScrollView->heightAnchor()),

        tableView->topAnchor().constraintEqualTo(topBar->bottomAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor()),
    });

    // A list without streams gives way to a word on why: none on air, or a load that failed (with a
    // retry).
    emptyStateView->configure(ui::Image::systemName("video.slash"), "暂无直播");
    errorView->configure();
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});
}

// Shown again (back from a room), the first page is read again quietly: the cards stay until it
// replaces them.
void LiveListViewController::setupViewModel() {
    // The callbacks read the view model at the time they are called, so the row count follows its
    // current streams. As the last member declared, list is destroyed first, before the view model
    // it is bound to.
    list.attach(*this, tableView, std::make_shared<ui::RefreshControl>(),
                {.rowCount = [this] { return viewModel->streams.size(); }, .refresh = [this] { loadData(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .readAgainWhenShown = true});
    list.bind(*viewModel);
}

void LiveListViewController::loadData() {
    viewModel->loadCategories();
    viewModel->loadStreams(true);
    tableView->refreshControl()->endRefreshing();
}

// The section argument is ignored because the streams form one section. The count must come from
// the same vector that cellForRowAt reads.
int LiveListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->streams.size());
}

std::shared_ptr<ui::TableViewCell> LiveListViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // The unchecked cast holds because setupUI registers LiveStreamTableViewCell under this
    // identifier; registering another class there would make it undefined behaviour.
    auto cell = std::static_pointer_cast<LiveStreamTableViewCell>(
        table.dequeueReusableCell(LiveStreamTableViewCell::reuseIdentifier, indexPath));
    // A null row skips configure, yet a cell is still returned, since the table expects one for
    // each row it asks about.
    if (const LiveStreamItem* stream = ListBinding::row(viewModel->streams, indexPath.row)) cell->configure(*stream);
    return cell;
}

// The cell's own constraints decide the height, so a longer title can grow its row. Until a row is
// measured the estimate of 340 stands in: ten unmeasured rows count as 3400 points of content.
double LiveListViewController::heightForRowAt(ui::TableView&, ui::IndexPath) {
    return ui::TableView::automaticDimension;
}

double LiveListViewController::estimatedHeightForRowAt(ui::TableView&, ui::IndexPath) { return estimatedRowHeight; }

void LiveListViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselecting comes first so that the highlight goes even when the row has no stream or no
    // callback is set.
    table.deselectRow(indexPath, true);
    const LiveStreamItem* stream = ListBinding::row(viewModel->streams, indexPath.row);
    // The callback is a public member and may be empty; calling an empty std::function would
    // throw.
    if (stream && onLiveTap) onLiveTap(stream->id);
}
