/*
 * Shows summary figures for the user's games on a card, with the games listed beneath it on one
 * scrolling page. A load goes to the view model, which answers through callbacks: progress and
 * failures pass to the list binding, while a success replaces records and then refreshes the
 * figures and the rows. The table's methods read records, so it has to be replaced before the list
 * is told that loading has finished. The table itself does not scroll; its height constraint
 * follows the row count.
 */
#include "Views/GameRecord/GameRecordDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/Network/NetworkError.h"
#include "Utils/NumberText.h"
#include "ViewModels/GameRecordViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/GameRecord/GameRecordCell.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using GameRecordDetail::GameRecordCell;

namespace {

// The list's height before the first answer, and its least afterwards.
constexpr double initialListHeight = 400;
// Also the fixed height of the empty placeholder, so a change here affects both.
constexpr double minimumListHeight = 200;

// Needs no controller, so the constructor can build its labels with it in the initializer list.
std::shared_ptr<ui::Label> makeLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

// The mean rating to one decimal, as ratings are read: "2.3分", "4.7分", "4.0分"; while no game is
// rated there is none.
std::string ratingFigure(std::optional<double> rating) {
    if (!rating) return "--";
    // Scaling by 10, rounding and scaling back keeps one decimal: 4.66 becomes 46.6, then 47, then
    // 4.7.
    return shortestDecimal(std::round(*rating * 10) / 10) + "分";
}

} // namespace

// Only creates the objects. The table's data source and delegate come from shared_from_this, which
// needs an owning shared_ptr, so the wiring is left to viewDidLoad.
GameRecordDetailViewController::GameRecordDetailViewController(int64_t gameId)
    : viewModel(std::make_unique<GameRecordViewModel>()),
      gameId(gameId),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      statsCard(std::make_shared<ui::View>()),
      totalGamesLabel(makeLabel(24, ui::FontWeight::Bold, AppColors::primary())),
      avgRatingLabel(makeLabel(24, ui::FontWeight::Bold, AppColors::primary())),
      totalDownloadsLabel(makeLabel(24, ui::FontWeight::Bold, AppColors::primary())),
      recentTitleLabel(makeLabel(18, ui::FontWeight::Semibold, AppColors::textPrimary())),
      recordsTableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

GameRecordDetailViewController::~GameRecordDetailViewController() = default;

// The order counts. setupUI creates the height constraint that a successful load changes, and
// setupViewModel sets the callbacks that carry the answer, so both have to run before loadData.
void GameRecordDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void GameRecordDetailViewController::setupUI() {
    setTitle("战绩详情");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());
    // Lets a page shorter than the screen be pulled as well, which pull-to-refresh needs when
    // there are few games or none.
    scrollView->setAlwaysBounceVertical(true);
    pinScrollColumn(root, root.topAnchor(), *scrollView, *contentView);
    // The list's title hangs from the stats card, and the placeholders hang from that title, so
    // the three calls have to stay in this order.
    setupStatsCard();
    setupRecordsList();
    setupEmptyState();
}

void GameRecordDetailViewController::setupStatsCard() {
    statsCard->setBackgroundColor(AppColors::surface());
    statsCard->layer().setCornerRadius(16);
    contentView->addSubview(statsCard);
    statsCard->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(120);
    });

    auto columns = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        // Not known until a load has answered: a failed first load claims no figure.
        createStatView(totalGamesLabel, "总场次", "--"),
        createStatView(avgRatingLabel, "平均评分", "--"),
        createStatView(totalDownloadsLabel, "总下载", "--"),
    });
    columns->setAxis(ui::LayoutAxis::Horizontal);
    // Each figure gets a third of the row whatever its length, so a long one cannot take room from
    // its neighbours.
    columns->setDistribution(ui::StackView::Distribution::FillEqually);
    columns->setSpacing(8);
    statsCard->addSubview(columns);
    columns->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview().inset(16); });
}

// The value label is passed in because the controller keeps it and updateStats rewrites it later.
// The caption does not change after this, so only its column holds it.
std::shared_ptr<ui::View> GameRecordDetailViewController::createStatView(const std::shared_ptr<ui::Label>& valueLabel,
                                                                         const std::string& title,
                                                                         const std::string& value) {
    auto column = std::make_shared<ui::View>();
    auto caption = makeLabel(12, ui::FontWeight::Regular, AppColors::textSecondary());
    caption->setText(title);
    caption->setTextAlignment(ui::TextAlignment::Center);
    valueLabel->setText(value);
    valueLabel->setTextAlignment(ui::TextAlignment::Center);
    // A large figure shrinks to its column rather than being cut.
    valueLabel->setAdjustsFontSizeToFitWidth(true);
    // The figures are set at 24 points, so they can shrink to 24 × 0.4 = 9.6 points and no
    // further.
    valueLabel->setMinimumScaleFactor(0.4);
    column->addSubview(caption);
    column->addSubview(valueLabel);
    caption->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview();
        make.leading.trailing.equalToSuperview();
    });
    valueLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(caption->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview();
    });
    return column;
}

// The list shows all its rows and lets the page scroll, so the pull sits on the page.
void GameRecordDetailViewController::setupRecordsList() {
    recentTitleLabel->setText("最近战绩");
    contentView->addSubview(recentTitleLabel);
    recentTitleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(statsCard->snp().bottom).offset(24);
        make.leading.equalToSuperview().offset(16);
    });

    recordsTableView->setBackgroundColor(ui::Color::clear());
    recordsTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    recordsTableView->setScrollEnabled(false);
    // The same constant that updateUI multiplies by the row count, so the rows fill the table's
    // height exactly once there are enough of them.
    recordsTableView->setRowHeight(GameRecordCell::rowHeight);
    recordsTableView->registerClass<GameRecordCell>(GameRecordCell::reuseIdentifier);
    // The table receives weak pointers: the controller owns the table, and strong ones back to it
    // would keep both alive.
    auto self = std::static_pointer_cast<GameRecordDetailViewController>(shared_from_this());
    recordsTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    recordsTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    refreshControl->setTintColor(AppColors::primary());
    contentView->addSubview(recordsTableView);
    recordsTableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(recentTitleLabel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview();
        // The table is the last link of the column, so its height decides how far the page can
        // scroll.
        make.bottom.equalToSuperview().offset(-20);
    });
    // Kept as a member because each successful load gives it a new constant instead of adding
    // another constraint.
    recordsHeightConstraint = recordsTableView->heightAnchor().constraintEqualToConstant(initialListHeight);
    recordsHeightConstraint->setActive(true);
}

void GameRecordDetailViewController::setupEmptyState() {
    emptyStateView->configure(ui::Image::systemName("gamecontroller"), "暂无战绩", "开始游戏后这里会显示您的战绩");
    // Lies over the table's area, 60 points under the title where the table starts at 12. This
    // view and the error view share the spot; both are handed to the list binding in
    // setupViewModel, and this method neither shows nor hides them.
    contentView->addSubview(emptyStateView);
    emptyStateView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(recentTitleLabel->snp().bottom).offset(60);
        make.centerX.equalToSuperview();
        make.width.equalToSuperview().multipliedBy(0.8);
        // Room for the picture, the title and the subtitle, which the placeholder centres in it.
        make.height.equalTo(minimumListHeight);
    });

    // A first load that failed: why, and a retry, where the games go.
    contentView->addSubview(errorView);
    // No height is set here, unlike for the placeholder above, so the view's own content has to
    // provide it.
    errorView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(recentTitleLabel->snp().bottom).offset(60);
        make.centerX.equalToSuperview();
        make.width.equalToSuperview().multipliedBy(0.8);
    });
}

// ---- View model --------------------------------------------------------------------------------

// One overlay at most: a load that starts while another runs replaces it, and the earlier load's
// answer is dropped. Every answer ends the overlay and the pull; a failure keeps the rows, the
// figures and the placeholder as they were.
void GameRecordDetailViewController::setupViewModel() {
    // The row count is a function rather than a number: it reads records whenever it is asked and
    // so follows every load.
    list.attach(*this, recordsTableView, refreshControl,
                {.rowCount = [this] { return records.size(); }, .refresh = [this] { refreshData(); }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .loadingOverlay = true,
                 .errorSaysWhy = true,
                 .scrollHost = scrollView,
                 .readAgainWhenShown = true});
    // The callbacks are bound to the controller's lifetime, so an answer that arrives after the
    // screen has closed touches nothing.
    viewModel->onLoading = whileAlive(*this, [this](bool isLoading) { list.setLoading(isLoading); });
    viewModel->onSuccess = whileAlive(*this, [this] {
        // The new records come first, because updateUI takes both the rows and the table's height
        // from them.
        records = viewModel->records();
        updateStats();
        updateUI();
    });
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) { list.failed(error); });
}

void GameRecordDetailViewController::loadData() { viewModel->loadGameRecords(); }

// A pull repeats the full load. Its success replaces records as a whole, so no rows are appended
// or doubled.
void GameRecordDetailViewController::refreshData() { loadData(); }

// The figures are read from the view model, not worked out from records, so this belongs after a
// successful load. Without a mean rating the label goes back to "--", which keeps "not rated"
// apart from a rating of 0.
void GameRecordDetailViewController::updateStats() {
    totalGamesLabel->setText(std::to_string(viewModel->totalGames()));
    avgRatingLabel->setText(ratingFigure(viewModel->avgRating()));
    totalDownloadsLabel->setText(countText(viewModel->totalDownloads()));
}

void GameRecordDetailViewController::updateUI() {
    list.loaded();
    // Three games need 3 × 80 = 240 points and get them. Two would need 160 and none 0, so both
    // get the minimum of 200.
    recordsHeightConstraint->setConstant(
        std::max(GameRecordCell::rowHeight * static_cast<double>(records.size()), minimumListHeight));
}

// ---- List --------------------------------------------------------------------------------------

int GameRecordDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The section is ignored because the games form a single list.
    return static_cast<int>(records.size());
}

std::shared_ptr<ui::TableViewCell> GameRecordDetailViewController::cellForRowAt(ui::TableView& table,
                                                                                ui::IndexPath indexPath) {
    // The cast relies on setupRecordsList having registered GameRecordCell under this same
    // identifier.
    auto cell =
        std::static_pointer_cast<GameRecordCell>(table.dequeueReusableCell(GameRecordCell::reuseIdentifier, indexPath));
    // A row with no matching record gives no game, and the cell is returned unfilled rather than
    // read from beyond the end of records.
    if (const GameItem* game = ListBinding::row(records, indexPath.row)) cell->configure(*game);
    return cell;
}

void GameRecordDetailViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // A tap opens nothing; the selection is dropped at once so that no row stays selected.
    table.deselectRow(indexPath, true);
}
