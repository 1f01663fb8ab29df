/*
 * Shows a creator's earnings as a scrolling column of five cards: balance and totals, monthly
 * trend, sources, quick actions and withdrawals. The cards are laid out once with "--" where
 * amounts go; then a read is sent, and its reply is kept in revenueData and written into the views
 * by updateUI. Whether revenueData holds a value also decides if a load covers the page with an
 * overlay and if a failure may take the page's place. The load binding knows which reads are out,
 * and pull to refresh, the overlay and the spinner all go by it. Layout has to come before the
 * first read, because the updates write into tiles and rows that the setup methods create.
 */
#include "Views/Creator/CreatorDashboardViewController.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Navigation/Screens/Points.h"
#include "Navigation/Screens/Settings.h"
#include "Services/Endpoints/DashboardEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "Utils/CharacterText.h"
#include "Utils/NumberText.h"
#include "Utils/ServerRoot.h"
#include "Utils/WebURL.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/FigureFit.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Creator/CreatorRevenueDetailViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// In place of an amount the server has not told: before the first answer, and after a failed
// first load, no zeros stand for it.
constexpr const char* unknownAmount = "--";
// helpTapped appends this to the server root with nothing put between the two, so the leading
// slash belongs to the path.
constexpr const char* creatorHelpPath = "/cs/help/creator";
// The chart shows this many of the latest months.
constexpr std::size_t trendMonths = 6;
// A month without revenue still gets a stub of this share of the bar's height.
constexpr double smallestBarShare = 0.05;
// The parts of a source row are only centred in it and give it no height of their own, so the row
// needs this fixed one.
constexpr double sourceRowHeight = 24;

std::shared_ptr<ui::Label> makeLabel(const std::string& text, const ui::Font& font, const ui::Color& color,
                                     ui::TextAlignment alignment = ui::TextAlignment::Natural) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

// Gives a card its look only. setupUI sets its place and width, and the content pinned to its top
// and bottom gives it its height.
std::shared_ptr<ui::View> makeCardView() {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(16);
    return card;
}

} // namespace

// Only creates views. Targets wait for the setup methods, because weak_from_this is still empty
// while the constructor runs. The three stat tiles and the withdrawal icon are also made during
// setup, so they are null until viewDidLoad has run.
CreatorDashboardViewController::CreatorDashboardViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      overviewCard(makeCardView()),
      trendCard(makeCardView()),
      sourcesCard(makeCardView()),
      actionsCard(makeCardView()),
      withdrawalCard(makeCardView()),
      balanceTitleLabel(makeLabel("可提现余额", AppFonts::body(), AppColors::textSecondary())),
      balanceLabel(makeLabel(unknownAmount, ui::Font::boldSystemFont(32), AppColors::accentGold())),
      withdrawButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      trendBarsContainer(std::make_shared<ui::View>()),
      actionsStack(std::make_shared<ui::StackView>()),
      withdrawalStack(std::make_shared<ui::StackView>()),
      withdrawalNotice(
          makeLabel(unknownAmount, AppFonts::body(), AppColors::textSecondary(), ui::TextAlignment::Center)) {}

CreatorDashboardViewController::~CreatorDashboardViewController() = default;

void CreatorDashboardViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AppColors::background());
    setTitle("创作者收益后台");
    setupUI();
    // A failure says so; figures shown stay, and without any the failure's words and a retry take
    // the page's place (for an ended session, the offer to sign in again, after which the page loads
    // again). Shown again, the page is read again quietly.
    auto errorView = std::make_shared<ErrorView>();
    PlaceholderStack::centreOver(*view(), *scrollView, {errorView});
    // hasContent turns true with the first successful read and stays so, since nothing here
    // empties revenueData. From then on a failed read leaves the older figures on the page.
    load.attach(*this, {.reload = [this] { loadData(); }, .hasContent = [this] { return revenueData.has_value(); }},
                {.errorView = errorView,
                 .content = {scrollView},
                 .loadingOverlay = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    // Comes last: loadData asks the binding for a read, so the binding must already have its
    // callbacks and its error view, and a reply needs the finished cards to write into.
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void CreatorDashboardViewController::setupUI() {
    ui::View& root = *view();
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setAlwaysBounceVertical(true);
    refreshControl->setTintColor(AppColors::primary());
    // The page owns the control and the control keeps the handler, so a strong pointer to the page
    // in there would keep both alive for good. The same holds for the other buttons of this page.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    refreshControl->addTarget(
        weakSelf, [this](ui::Control&) { handleRefresh(); }, ui::ControlEvent::ValueChanged);
    scrollView->setRefreshControl(refreshControl);

    // The order of this array is the order on screen, from top to bottom. Each card hangs 16 below
    // the one before it, and the first, having none before it, hangs from the top of the content.
    // A new card goes in here; if it becomes the last one, the bottom constraint after the loop
    // has to move to it.
    const std::shared_ptr<ui::View> cards[] = {overviewCard, trendCard, sourcesCard, actionsCard, withdrawalCard};
    ui::View* previous = nullptr;
    for (const std::shared_ptr<ui::View>& card : cards) {
        contentView->addSubview(card);
        card->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.trailing.equalToSuperview().inset(16);
            if (previous) make.top.equalTo(previous->snp().bottom).offset(16);
            else make.top.equalToSuperview().offset(16);
        });
        previous = card.get();
    }
    // Closes the chain of cards from the content's top to its bottom. The content view takes its
    // height from that chain, and so does the distance the page can scroll; without this the
    // height would be left open. These constraints are added to those made in the loop and replace
    // none of them.
    withdrawalCard->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.bottom.equalToSuperview().offset(-24); });

    setupOverviewCard();
    setupTrendCard();
    setupSourcesCard();
    setupActionsCard();
    setupWithdrawalCard();
}

void CreatorDashboardViewController::setupOverviewCard() {
    ui::View& card = *overviewCard;
    card.addSubview(balanceTitleLabel);
    balanceTitleLabel->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.top.leading.equalToSuperview().offset(20); });

    // A balance too long for the card shrinks rather than pushing the button out.
    balanceLabel->setAdjustsFontSizeToFitWidth(true);
    // Half is the limit: the balance is set in 32 pt and shrinks to 16 pt at the smallest.
    balanceLabel->setMinimumScaleFactor(0.5);
    card.addSubview(balanceLabel);
    balanceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(balanceTitleLabel->snp().bottom).offset(8);
        make.leading.equalToSuperview().offset(20);
    });

    withdrawButton->setTitle("提现");
    withdrawButton->setTitleColor(ui::Color::black());
    withdrawButton->setTitleColor(AppColors::textSecondary(), ui::ControlState::Disabled);
    withdrawButton->titleLabel().setFont(ui::Font::boldSystemFont(14));
    // Half of the height of 36 set below, which makes the ends of the button round. Change the two
    // together.
    withdrawButton->layer().setCornerRadius(18);
    withdrawButton->setContentEdgeInsets({8, 20, 8, 20});
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    withdrawButton->addTarget(
        weakSelf, [this](ui::Control&) { withdrawTapped(); }, ui::ControlEvent::TouchUpInside);
    card.addSubview(withdrawButton);
    setWithdrawalOpen(false);
    // The balance and the button compete for the width of this row. With the button at required,
    // it keeps its full title and the balance label is the one squeezed, which is what sets off
    // the shrinking of its font.
    withdrawButton->setContentCompressionResistancePriority(ui::ConstraintPriority::required,
                                                            ui::LayoutAxis::Horizontal);
    withdrawButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(balanceLabel->snp().trailing).offset(16);
        // An upper limit, not a fixed edge: the button follows 16 behind the balance, so a short
        // balance leaves free room to its right, and a long one can push it no nearer than 20 to
        // the card's edge.
        make.trailing.lessThanOrEqualToSuperview().offset(-20);
        make.centerY.equalTo(balanceLabel->snp().centerY);
        make.height.equalTo(36);
    });

    auto divider = std::make_shared<ui::View>();
    divider->setBackgroundColor(AppColors::divider());
    card.addSubview(divider);
    divider->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(balanceLabel->snp().bottom).offset(20);
        make.leading.trailing.equalToSuperview().inset(20);
        make.height.equalTo(1);
    });

    // The tiles are kept as members because updateUI writes new amounts into them after every
    // successful read; the stack around them is only layout and is held by the card.
    totalRevenueStatView = makeRevenueStatLabel("总收益", unknownAmount);
    monthlyRevenueStatView = makeRevenueStatLabel("本月收益", unknownAmount);
    withdrawnStatView = makeRevenueStatLabel("已提现", unknownAmount);
    auto stats = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{totalRevenueStatView, monthlyRevenueStatView, withdrawnStatView});
    stats->setAxis(ui::LayoutAxis::Horizontal);
    stats->setDistribution(ui::StackView::Distribution::FillEqually);
    // Room between the tiles, so that three long totals never run into one figure.
    stats->setSpacing(12);
    card.addSubview(stats);
    stats->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(divider->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(20);
        make.bottom.equalToSuperview().offset(-20);
    });
}

void CreatorDashboardViewController::setupTrendCard() {
    auto title = makeCardTitle("收益趋势", "chart.line.uptrend.xyaxis", AppColors::accentGreen());
    trendCard->addSubview(title);
    title->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
    trendBarsContainer->setAccessibilityIdentifier("creatorDashboard.trend");
    trendCard->addSubview(trendBarsContainer);
    trendBarsContainer->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(title->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.bottom.equalToSuperview().offset(-16);
        // The bars are sized as shares of the room they stand in and so cannot give the chart a
        // height. The fixed one also keeps the card the same size whether it shows bars, a notice
        // or nothing.
        make.height.equalTo(140);
    });
}

void CreatorDashboardViewController::setupSourcesCard() {
    auto title = makeCardTitle("收益来源", "chart.pie.fill", AppColors::primary());
    sourcesCard->addSubview(title);
    title->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
    // Not kept as a member: updateUI does not touch these rows, so they stay as they are built
    // here.
    auto rows = std::make_shared<ui::StackView>();
    rows->setAxis(ui::LayoutAxis::Vertical);
    rows->setSpacing(12);
    // The back end sends no split of the revenue by source: each row says its amount is not known
    // rather than showing a nought the totals above contradict.
    for (const char* name : {"内容收益", "直播收益", "礼物收益", "其他收益"})
        rows->addArrangedSubview(makeRevenueSourceRow(name, std::nullopt, 0));
    sourcesCard->addSubview(rows);
    rows->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(title->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.bottom.equalToSuperview().offset(-16);
    });
}

void CreatorDashboardViewController::setupActionsCard() {
    auto title = makeLabel("快速操作", AppFonts::subtitle(), AppColors::textPrimary());
    actionsCard->addSubview(title);
    title->snp().makeConstraints([](ui::ConstraintMaker& make) { make.top.leading.equalToSuperview().offset(16); });

    actionsStack->setAxis(ui::LayoutAxis::Horizontal);
    actionsStack->setDistribution(ui::StackView::Distribution::FillEqually);
    actionsStack->addArrangedSubview(
        makeActionButton("收益明细", "doc.text.magnifyingglass", &CreatorDashboardViewController::revenueDetailTapped));
    actionsStack->addArrangedSubview(
        makeActionButton("兑换积分", "giftcard.fill", &CreatorDashboardViewController::exchangePointsTapped));
    actionsStack->addArrangedSubview(makeActionButton("提现记录", "clock.arrow.circlepath",
                                                      &CreatorDashboardViewController::withdrawalHistoryTapped));
    actionsStack->addArrangedSubview(
        makeActionButton("收益帮助", "questionmark.circle", &CreatorDashboardViewController::helpTapped));
    actionsCard->addSubview(actionsStack);
    actionsStack->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(title->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.bottom.equalToSuperview().offset(-16);
    });
}

void CreatorDashboardViewController::setupWithdrawalCard() {
    auto title = makeCardTitle("最近提现记录", "clock.arrow.circlepath", AppColors::textSecondary());
    withdrawalCard->addSubview(title);
    title->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
    // The wallet and a notice while there is no withdrawal to list; the months with one otherwise.
    auto walletIcon = std::make_shared<ui::ImageView>(ui::Image::systemName("wallet"));
    walletIcon->setTintColor(AppColors::textTertiary().withAlphaComponent(0.5));
    walletIcon->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Below required, so that the stack can fold the icon away while rows show.
    walletIcon->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(48).priority(999); });
    // Until the first reply the notice reads "--" on its own. The wallet joins it when a reply has
    // come and lists no withdrawal.
    walletIcon->setHidden(true);
    withdrawalIcon = walletIcon;
    withdrawalNotice->setNumberOfLines(0);
    withdrawalStack->setAxis(ui::LayoutAxis::Vertical);
    withdrawalStack->setSpacing(8);
    // The icon and the notice stay in the stack for the life of the page and are only hidden or
    // shown. Rows for the months are appended after them and thrown away at the next update.
    withdrawalStack->addArrangedSubview(withdrawalIcon);
    withdrawalStack->addArrangedSubview(withdrawalNotice);
    withdrawalCard->addSubview(withdrawalStack);
    withdrawalStack->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(title->snp().bottom).offset(24);
        make.leading.trailing.equalToSuperview().inset(16);
        make.bottom.equalToSuperview().offset(-24);
    });
}

std::shared_ptr<ui::View> CreatorDashboardViewController::makeCardTitle(const std::string& text,
                                                                        const std::string& iconName,
                                                                        const ui::Color& tint) {
    auto row = std::make_shared<ui::View>();
    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(iconName));
    icon->setTintColor(tint);
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto label = makeLabel(text, AppFonts::subtitle(), AppColors::textPrimary());
    row->addSubview(icon);
    row->addSubview(label);
    icon->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.centerY.equalToSuperview();
        make.size.equalTo(core::Size{22, 22});
    });
    // The label is pinned to the row's top and bottom and so sets the row's height; the icon is
    // merely centred on it. The label also runs to the trailing edge, which keeps a long title
    // inside the card.
    label->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(icon->snp().trailing).offset(8);
        make.top.bottom.trailing.equalToSuperview();
    });
    return row;
}

std::shared_ptr<ui::View> CreatorDashboardViewController::makeRevenueStatLabel(const std::string& title,
                                                                               const std::string& value) {
    auto tile = std::make_shared<ui::View>();
    auto valueLabel =
        makeLabel(value, ui::Font::boldSystemFont(15), AppColors::textPrimary(), ui::TextAlignment::Center);
    fitFigure(*valueLabel);
    auto titleLabel = makeLabel(title, AppFonts::caption(), AppColors::textSecondary(), ui::TextAlignment::Center);
    // The value comes first: updateStatLabel finds it there.
    tile->addSubview(valueLabel);
    tile->addSubview(titleLabel);
    valueLabel->snp().makeConstraints([](ui::ConstraintMaker& make) { make.top.leading.trailing.equalToSuperview(); });
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(valueLabel->snp().bottom).offset(4);
        make.leading.trailing.bottom.equalToSuperview();
    });
    return tile;
}

// An amount of nullopt shows as "--". The percentage is a fraction that multiplies the width of
// the track, so pass a share from 0 to 1: 0.25 fills a quarter of it.
std::shared_ptr<ui::View> CreatorDashboardViewController::makeRevenueSourceRow(const std::string& name,
                                                                               std::optional<double> amount,
                                                                               float percentage) {
    auto row = std::make_shared<ui::View>();
    auto nameLabel = makeLabel(name, AppFonts::body(), AppColors::textPrimary());
    auto track = std::make_shared<ui::View>();
    track->setBackgroundColor(AppColors::surfaceVariant());
    track->layer().setCornerRadius(4);
    auto fill = std::make_shared<ui::View>();
    fill->setBackgroundColor(AppColors::primary());
    fill->layer().setCornerRadius(4);
    track->addSubview(fill);
    auto amountLabel = makeLabel(amount ? priceText(*amount) : std::string(unknownAmount),
                                 ui::Font::systemFont(14, ui::FontWeight::Medium), AppColors::accentGold());
    // Required both ways, the amount label is exactly as wide as its text and the track takes what
    // is left. In a row 300 wide with an amount 60 wide, the track gets 300 - 80 - 12 - 12 - 60 =
    // 136.
    amountLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    amountLabel->setContentHuggingPriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    row->addSubview(nameLabel);
    row->addSubview(track);
    row->addSubview(amountLabel);

    row->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(sourceRowHeight); });
    nameLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.centerY.equalToSuperview();
        make.width.equalTo(80);
    });
    track->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel->snp().trailing).offset(12);
        make.centerY.equalToSuperview();
        make.height.equalTo(8);
    });
    fill->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.top.bottom.equalToSuperview();
        // A share below 0.02 is raised to it, so that the bar never vanishes: a share of 0 on a
        // track 200 wide still draws 4 points.
        make.width.equalTo(track->snp().width).multipliedBy(std::max(static_cast<double>(percentage), 0.02));
    });
    amountLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(track->snp().trailing).offset(12);
        make.trailing.centerY.equalToSuperview();
    });
    return row;
}

std::shared_ptr<ui::View>
CreatorDashboardViewController::makeActionButton(const std::string& title, const std::string& iconName,
                                                 void (CreatorDashboardViewController::*action)()) {
    // The four actions differ in title, icon and the method to call. That method comes in as a
    // pointer to a member and is called on this page when the button is tapped, so a new action
    // needs only a method without parameters and one more call from setupActionsCard.
    auto column = std::make_shared<ui::View>();
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(iconName));
    button->setTintColor(AppColors::primary());
    button->setBackgroundColor(AppColors::primary().withAlphaComponent(0.1));
    button->layer().setCornerRadius(24);
    // The button shows an image and no text, so a screen reader needs the title given here; the
    // visible title is a separate label below it.
    button->setAccessibilityLabel(title);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    button->addTarget(
        weakSelf, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
    auto label = makeLabel(title, AppFonts::caption(), AppColors::textPrimary(), ui::TextAlignment::Center);
    column->addSubview(button);
    column->addSubview(label);
    button->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.centerX.equalToSuperview();
        make.size.equalTo(core::Size{48, 48});
    });
    label->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(button->snp().bottom).offset(8);
        make.leading.trailing.bottom.equalToSuperview();
    });
    return column;
}

// ---- Loading -----------------------------------------------------------------------------------

// A pull while a read is out sends nothing: that read ends the spinner.
void CreatorDashboardViewController::handleRefresh() {
    if (!load.isReading()) loadData();
}

// The reply is handled one turn after it comes; a later read drops the answer of one before it.
// The overlay covers a page with nothing to show yet; a pull shows only its own spinner, and a read
// again on showing nothing at all. Both end once no read is out.
void CreatorDashboardViewController::loadData() {
    if (!revenueData && !refreshControl->isRefreshing() && !load.isReading()) LoadingView::show(*view());
    // load.read wraps the handler for success, which receives plain data. What it returns takes
    // the whole Result, so a failure goes to the binding and updateUI runs only after revenueData
    // has been set.
    NetworkService::getCreatorRevenueData(
        [this, screen = weak_from_this(), answer = load.read([this](CreatorRevenueData data) {
            revenueData = std::move(data);
            updateUI();
        })](Result<CreatorRevenueData> result) mutable {
            // Both lambdas are mutable because they move the answer and the result onward. Without
            // it their captures would be const, and std::move would ask for copies instead.
            core::DispatchQueue::main().async(
                [this, screen, answer = std::move(answer), result = std::move(result)]() mutable {
                    // The answer goes first, so that this read counts as finished when isReading
                    // is asked on the next line. Asked before it, this read would still count as
                    // out, and the overlay and the spinner would stay.
                    answer(std::move(result));
                    // The lambda carries a bare pointer to the page, so the page's life is tested
                    // before its binding, view and spinner are touched. The order within the
                    // condition matters: isReading is reached only when the page is still there.
                    // If another read is out, that one ends the spinner.
                    if (!screen.lock() || load.isReading()) return;
                    LoadingView::hide(*view());
                    refreshControl->endRefreshing();
                });
        });
}

void CreatorDashboardViewController::updateUI() {
    if (!revenueData) return;
    balanceLabel->setText(priceText(revenueData->availableBalance));
    // Once open, the button is not closed again by a failed read: the last known balance stays on
    // the page, and the offer stays with it.
    setWithdrawalOpen(true);
    updateStatLabel(*totalRevenueStatView, revenueData->totalRevenue);
    updateStatLabel(*monthlyRevenueStatView, revenueData->monthlyRevenue);
    updateStatLabel(*withdrawnStatView, revenueData->withdrawnAmount);
    // A reply without a trend is treated like one with an empty trend: the chart and the
    // withdrawal card both show their notices, and neither keeps what an earlier reply put there.
    updateTrendChart(revenueData->revenueTrend.value_or(std::vector<RevenueTrendItem>{}));
    updateWithdrawals(revenueData->revenueTrend.value_or(std::vector<RevenueTrendItem>{}));
}

// A withdrawal is offered only beside a balance that is known; until then the button stands in grey.
void CreatorDashboardViewController::setWithdrawalOpen(bool open) {
    withdrawButton->setEnabled(open);
    withdrawButton->setBackgroundColor(open ? AppColors::accentGold() : AppColors::surfaceVariant());
}

void CreatorDashboardViewController::updateStatLabel(ui::View& statView, double value) {
    setStatText(statView, priceText(value));
}

void CreatorDashboardViewController::setStatText(ui::View& statView, const std::string& text) {
    // Relies on the tile's first subview being its value label. A tile without subviews, or with
    // something other than a label in front, is left as it is without a word; were the title added
    // first, the amount would overwrite the title.
    if (statView.subviews().empty()) return;
    if (auto* valueLabel = dynamic_cast<ui::Label*>(statView.subviews().front().get())) valueLabel->setText(text);
}

void CreatorDashboardViewController::showTrendNotice(const std::string& text) {
    // Walks a copy of the list, because removeFromSuperview changes the container's own list while
    // the loop is running. The copy also holds each view until the loop is done. The chart and the
    // withdrawal rows are cleared in the same way.
    for (const std::shared_ptr<ui::View>& old : std::vector<std::shared_ptr<ui::View>>(trendBarsContainer->subviews()))
        old->removeFromSuperview();
    auto notice = makeLabel(text, AppFonts::body(), AppColors::textSecondary(), ui::TextAlignment::Center);
    notice->setNumberOfLines(0);
    trendBarsContainer->addSubview(notice);
    // The sides are limits only: a short text keeps its own width in the middle, and a long one
    // wraps at the container's edges.
    notice->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.leading.greaterThanOrEqualToSuperview();
        make.trailing.lessThanOrEqualToSuperview();
    });
}

void CreatorDashboardViewController::updateTrendChart(const std::vector<RevenueTrendItem>& trend) {
    if (trend.empty()) return showTrendNotice("暂无收益数据");
    // Cleared before the figures are looked at, so that the early return below leaves an empty
    // chart and not the bars of the previous read.
    for (const std::shared_ptr<ui::View>& old : std::vector<std::shared_ptr<ui::View>>(trendBarsContainer->subviews()))
        old->removeFromSuperview();
    // Takes the end of the trend, so the months must come oldest first. Of 8 months, subspan(2)
    // leaves the last 6; of 4, subspan(0) leaves them all. The size is compared before subtracting
    // because it is unsigned, and 4 - 6 would wrap to a huge offset. The span is never empty,
    // since an empty trend has already returned.
    const std::span<const RevenueTrendItem> shown =
        std::span(trend).subspan(trend.size() > trendMonths ? trend.size() - trendMonths : 0);
    double maxRevenue = shown.front().revenue;
    // std::max keeps its first argument when the comparison fails, as it does with NaN. A NaN in
    // the first month shown therefore stays and leads to the empty chart, while one in a later
    // month is passed over here and its bar is drawn as the stub.
    for (const RevenueTrendItem& item : shown) maxRevenue = std::max(maxRevenue, item.revenue);
    // Nothing earned (or only losses, or a broken figure): an empty chart, without the notice.
    if (!(maxRevenue > 0) || !std::isfinite(maxRevenue)) return;

    auto columns = std::make_shared<ui::StackView>();
    columns->setAxis(ui::LayoutAxis::Horizontal);
    columns->setDistribution(ui::StackView::Distribution::FillEqually);
    trendBarsContainer->addSubview(columns);
    columns->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
    for (const RevenueTrendItem& item : shown)
        columns->addArrangedSubview(makeTrendBar(item.month, item.revenue, maxRevenue));
}

// The months of the trend in which money was withdrawn, latest first, each with its amount.
void CreatorDashboardViewController::updateWithdrawals(const std::vector<RevenueTrendItem>& trend) {
    // Takes out the rows of the previous update. The icon and the notice are told apart by
    // identity and stay, because they are shown again when there is nothing to list.
    for (const std::shared_ptr<ui::View>& row :
         std::vector<std::shared_ptr<ui::View>>(withdrawalStack->arrangedSubviews()))
        if (row != withdrawalIcon && row != withdrawalNotice) row->removeFromSuperview();
    bool any = false;
    // Goes through the whole trend, not just the months of the chart, from its end, so this too
    // counts on the oldest month coming first. Withdrawals of 100, 0 and 50 give two rows, 50 and
    // then 100.
    for (auto month = trend.rbegin(); month != trend.rend(); ++month) {
        // Written as a negated comparison so that NaN is skipped too, along with zero and negative
        // amounts.
        if (!(month->withdrawn > 0)) continue;
        any = true;
        auto row = std::make_shared<ui::View>();
        // A withdrawal without a month name still gets its row, with "--" in place of the month,
        // so that its amount is not lost from the list.
        auto when = makeLabel(month->month.empty() ? std::string(unknownAmount) : month->month, AppFonts::body(),
                              AppColors::textPrimary());
        auto amount = makeLabel(priceText(month->withdrawn), ui::Font::systemFont(14, ui::FontWeight::Medium),
                                AppColors::accentGold());
        amount->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
        row->addSubview(when);
        row->addSubview(amount);
        when->snp().makeConstraints([](ui::ConstraintMaker& make) { make.leading.top.bottom.equalToSuperview(); });
        amount->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.greaterThanOrEqualTo(when->snp().trailing).offset(12);
            make.trailing.centerY.equalToSuperview();
        });
        withdrawalStack->addArrangedSubview(row);
    }
    // Rows and notice never show together. The notice has to be hidden here even on the first
    // reply, since it has been showing "--" since setup.
    if (any) {
        withdrawalIcon->setHidden(true);
        withdrawalNotice->setHidden(true);
    } else {
        showWithdrawalNotice("暂无提现记录", true);
    }
}

// Does not remove rows of months: the caller has to clear them first, as updateWithdrawals does.
void CreatorDashboardViewController::showWithdrawalNotice(const std::string& text, bool wallet) {
    withdrawalNotice->setText(text);
    withdrawalNotice->setHidden(false);
    withdrawalIcon->setHidden(!wallet);
}

// A column of the chart: the month under its bar. Every column spans the chart's height, so the
// bars stand on one line above the labels and the tallest one reaches the chart's top; a bar's
// height is its share of the room above the label, never less than the stub.
std::shared_ptr<ui::View> CreatorDashboardViewController::makeTrendBar(const std::string& month, double revenue,
                                                                       double maxRevenue) {
    auto column = std::make_shared<ui::View>();
    auto barRoom = std::make_shared<ui::View>();
    auto bar = std::make_shared<ui::View>();
    bar->setBackgroundColor(AppColors::accentGold());
    bar->layer().setCornerRadius(4);
    auto label =
        makeLabel(lastCharacters(month, 2), AppFonts::small(), AppColors::textSecondary(), ui::TextAlignment::Center);
    column->addSubview(barRoom);
    barRoom->addSubview(bar);
    column->addSubview(label);

    // The caller makes sure that maxRevenue is finite and above zero. With 120 points of room
    // above the label and a best month of 600, a month of 300 gets a share of 0.5 and a bar of 60
    // points. A month of 6 has a share of 0.01, is raised to 0.05 and gets 6 points, and so does a
    // month with a loss.
    const double share = revenue / maxRevenue;
    barRoom->snp().makeConstraints([](ui::ConstraintMaker& make) { make.top.leading.trailing.equalToSuperview(); });
    bar->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom.centerX.equalToSuperview();
        make.width.equalTo(24);
        make.height.equalTo(barRoom->snp().height)
            .multipliedBy(std::isfinite(share) ? std::clamp(share, smallestBarShare, 1.0) : smallestBarShare);
    });
    // The label sits on the column's bottom and the room for the bar ends 8 above it, so the room
    // takes whatever height the label leaves. The label's font is the same in every column, which
    // keeps the feet of the bars level.
    label->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(barRoom->snp().bottom).offset(8);
        make.centerX.bottom.equalToSuperview();
        make.leading.greaterThanOrEqualToSuperview();
        make.trailing.lessThanOrEqualToSuperview();
    });
    return column;
}

// ---- Actions -----------------------------------------------------------------------------------

void CreatorDashboardViewController::withdrawTapped() {
    // Nothing is sent to the server from here: the alert states the conditions, and its one way
    // onward is the customer service screen.
    auto alert =
        ui::AlertController::make("提现功能", "提现需完成实名认证并绑定结算银行卡。若已准备好资料,可联系在线客服开通。",
                                  ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(
        ui::AlertAction::make("联系客服", ui::AlertActionStyle::Default,
                              whileAlive(*this, [this](ui::AlertAction&) { push(Screens::makeCustomerService()); })));
    present(alert, true);
}

void CreatorDashboardViewController::revenueDetailTapped() {
    push(std::make_shared<CreatorRevenueDetailViewController>());
}

void CreatorDashboardViewController::exchangePointsTapped() { push(Screens::makePoints()); }

// Withdrawals are listed on this page, in their card: the action brings it into view.
void CreatorDashboardViewController::withdrawalHistoryTapped() {
    // The card's bounds are in its own coordinates and start at its own corner. They are converted
    // to the content view's, in which the scroll view moves; unconverted, they would point near
    // the top of the page instead of at the card.
    scrollView->scrollRectToVisible(withdrawalCard->convertRectTo(withdrawalCard->bounds(), contentView.get()), true);
}

// The creator help page is on the server's own site; only a web link leaves the app, anything else
// shows the About page instead.
void CreatorDashboardViewController::helpTapped() {
    if (openWebLink(serverRoot(NetworkService::baseURL()) + creatorHelpPath)) return;
    push(Screens::makeAbout());
}

// Without a navigation controller around the page, the new screen is dropped and the tap does
// nothing.
void CreatorDashboardViewController::push(std::shared_ptr<ui::ViewController> screen) {
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
