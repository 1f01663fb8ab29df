/*
 * Shows a scrolling column of six cards and fills them from six requests that run together. Each
 * successful reply is stored in its own optional member, and once the whole group has answered the
 * cards are redrawn from those members. An unset member means that no load has yet brought that
 * card's data, and its card shows a notice instead. The first load, a pull, a retry and a read on
 * showing the page again share one loading path, where a ticket decides which load may still
 * change the page. The views and the page binding must be set up before the first load starts.
 */
#include "Views/Dashboard/DataDashboardViewController.h"

#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Services/Endpoints/DashboardEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "Utils/DashboardText.h"
#include "Utils/NumberText.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadGroup.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using DataDashboard::PriorityStyle;
using DataDashboard::StatItem;

namespace {

// Serves as the body of a card and as the grid inside it. Fill stretches the rows to the stack's
// full width, and the 12 points are the gap between rows of tiles or suggestions.
std::shared_ptr<ui::StackView> makeVerticalStack() {
    auto stack = std::make_shared<ui::StackView>();
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(12);
    stack->setAlignment(ui::StackView::Alignment::Fill);
    return stack;
}

std::shared_ptr<ui::Label> makeDashboardLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// What a request answers for a member: the record of an optional member, else the member's type.
template <class Member>
struct ReplyOf {
    using type = Member;
};
// Strips one optional: a member of optional<ActivityDataItem> reads an ActivityDataItem, and the
// suggestions read a plain vector. An empty list from the server therefore becomes a set member
// holding no items, which differs from an unset one.
template <class T>
struct ReplyOf<std::optional<T>> {
    using type = T;
};

// Walks a copy of the list, because removing a view changes the stack's own list during the loop.
// The copy also keeps each view alive between the two removals. Both are needed where leaving the
// arrangement does not take the view off its parent, as with UIKit stack views.
void removeArrangedViews(ui::StackView& stack) {
    for (const std::shared_ptr<ui::View>& view : std::vector<std::shared_ptr<ui::View>>(stack.arrangedSubviews())) {
        stack.removeArrangedSubview(*view);
        view->removeFromSuperview();
    }
}

// A card's body that says in one centred line why it has nothing to show.
void showNotice(ui::StackView& stack, const std::string& text) {
    // Clears tiles and any earlier notice alike, so repeated failed loads leave one line and not a
    // growing pile.
    removeArrangedViews(stack);
    auto container = std::make_shared<ui::View>();
    auto label = makeDashboardLabel(text, AppFonts::body(), AppColors::textTertiary());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    container->addSubview(label);
    // The label is tied to the container's top and bottom, so the container is as tall as the text
    // plus 16 points, also when the text wraps.
    label->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(8);
        make.bottom.equalToSuperview().offset(-8);
        make.leading.trailing.equalToSuperview();
    });
    stack.addArrangedSubview(container);
}

// A statistics card is filled once its load has answered; one still without figures then is one
// whose request failed.
constexpr const char* figuresUnavailable = "数据加载失败，下拉刷新重试";
// Stands for suggestions that never arrived; a list that arrived empty has its own words in
// updateAISuggestionsCard.
constexpr const char* suggestionsUnavailable = "建议加载失败，下拉刷新重试";

} // namespace

// Makes every view that is kept as a member except the loading view, which loadAllData makes on
// demand. The revenue grid is missing on purpose: setupRevenueCard makes it and it is found again
// by its tag. All six data members start unset, so the first load counts as one on an empty page.
DataDashboardViewController::DataDashboardViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      overviewCard(std::make_shared<ui::View>()),
      activityCard(std::make_shared<ui::View>()),
      contentCard(std::make_shared<ui::View>()),
      interactionCard(std::make_shared<ui::View>()),
      revenueCard(std::make_shared<ui::View>()),
      aiSuggestionsCard(std::make_shared<ui::View>()),
      overviewGrid(makeVerticalStack()),
      activityGrid(makeVerticalStack()),
      contentGrid(makeVerticalStack()),
      interactionGrid(makeVerticalStack()),
      aiSuggestionsStack(makeVerticalStack()) {}

DataDashboardViewController::~DataDashboardViewController() = default;

void DataDashboardViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AppColors::background());
    setTitle("数据看板");
    setupUI();
    // A load that brought nothing, on a page without any figure, gives the page to the failure's
    // words and a retry; figures shown stay whatever fails. Shown again, the page is read again
    // quietly.
    auto errorView = std::make_shared<ErrorView>();
    // The scroll view must already be in the page, so this follows setupUI. The same error view is
    // then given to the page binding, which decides when it shows.
    PlaceholderStack::centreOver(*view(), *scrollView, {errorView});
    // Must come before the first load, since loadAllData asks this binding for its outcome
    // handler. The binding's own overlay and failure toast are switched off because loadAllData
    // shows its own; with both on, the user would see them twice.
    page.attach(*this, {.reload = [this] { loadAllData(); }, .hasContent = [this] { return hasFigures(); }},
                {.errorView = errorView,
                 .content = {scrollView},
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
    loadAllData();
}

// ---- Layout ------------------------------------------------------------------------------------

void DataDashboardViewController::setupUI() {
    setupScrollView();
    setupOverviewCard();
    setupActivityCard();
    setupContentCard();
    setupInteractionCard();
    setupRevenueCard();
    setupAISuggestionsCard();
}

void DataDashboardViewController::setupScrollView() {
    ui::View& root = *view();
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setAlwaysBounceVertical(true);
    scrollView->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::OnDrag);
    // The controller owns the refresh control, so the control gets a weak target and an action
    // that holds a bare this. A strong pointer in either would form a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    refreshControl->addTarget(
        weakSelf, [this](ui::Control&) { handleRefresh(); }, ui::ControlEvent::ValueChanged);
    scrollView->setRefreshControl(refreshControl);

    // The order of this array is the order on screen, from top to bottom.
    const std::shared_ptr<ui::View> cards[] = {overviewCard,    activityCard, contentCard,
                                               interactionCard, revenueCard,  aiSuggestionsCard};
    // A bare pointer is enough, as the cards are members and outlive the loop.
    ui::View* previous = nullptr;
    for (const std::shared_ptr<ui::View>& card : cards) {
        contentView->addSubview(card);
        card->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.trailing.equalToSuperview().inset(16);
            // The first card hangs 16 points below the top of the content, and each later one 12
            // points below the card before it.
            if (previous) make.top.equalTo(previous->snp().bottom).offset(12);
            else make.top.equalToSuperview().offset(16);
        });
        previous = card.get();
    }
    // Ties the last card to the content's bottom, which closes the chain from top to bottom. The
    // content's height, and with it the scroll range, then follows from the cards. A card added
    // after this one has to take over this constraint.
    aiSuggestionsCard->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.bottom.equalToSuperview().offset(-24); });
}

void DataDashboardViewController::setupOverviewCard() {
    makeCard("概览", *overviewCard)->addArrangedSubview(overviewGrid);
}

void DataDashboardViewController::setupActivityCard() {
    makeCard("活跃度数据", *activityCard)->addArrangedSubview(activityGrid);
}

void DataDashboardViewController::setupContentCard() {
    makeCard("内容数据", *contentCard)->addArrangedSubview(contentGrid);
}

void DataDashboardViewController::setupInteractionCard() {
    makeCard("互动数据", *interactionCard)->addArrangedSubview(interactionGrid);
}

void DataDashboardViewController::setupRevenueCard() {
    auto grid = makeVerticalStack();
    // The local pointer is gone when this returns and the view tree keeps the grid. The tag is the
    // one way back to it, so it must be set here and stay unique within the revenue card.
    grid->setTag(revenueGridTag);
    makeCard("收益数据", *revenueCard)->addArrangedSubview(grid);
}

void DataDashboardViewController::setupAISuggestionsCard() {
    makeCard("AI建议", *aiSuggestionsCard)->addArrangedSubview(aiSuggestionsStack);
}

// Styles the given container, puts a title at its top and returns an empty stack below it for the
// caller to fill. The container takes no height of its own: it is the title, the stack and the
// 16-point gaps around them, so a card grows and shrinks with what is put into the stack.
std::shared_ptr<ui::StackView> DataDashboardViewController::makeCard(const std::string& title, ui::View& container) {
    container.setBackgroundColor(AppColors::surface());
    container.layer().setCornerRadius(12);
    container.layer().setBorderWidth(1);
    container.layer().setBorderColor(AppColors::border());
    auto titleLabel = makeDashboardLabel(title, AppFonts::subtitle(), AppColors::textPrimary());
    auto body = makeVerticalStack();
    container.addSubview(titleLabel);
    container.addSubview(body);
    titleLabel->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.top.leading.trailing.equalToSuperview().inset(16); });
    body->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(16);
        make.leading.trailing.bottom.equalToSuperview().inset(16);
    });
    return body;
}

// Rows of two tiles; an odd last tile keeps half the width beside an empty view.
void DataDashboardViewController::buildStatGrid(ui::StackView& target, const std::vector<StatItem>& items) {
    // The tiles are rebuilt from nothing on each draw, so no old tile has to be matched with a new
    // figure.
    removeArrangedViews(target);
    std::shared_ptr<ui::StackView> row;
    for (std::size_t index = 0; index < items.size(); ++index) {
        // An even index opens a new row and the odd one after it joins that row. Eight items open
        // rows at 0, 2, 4 and 6, which gives four full rows; seven open the same four, the last
        // with one tile.
        if (index % 2 == 0) {
            row = std::make_shared<ui::StackView>();
            row->setAxis(ui::LayoutAxis::Horizontal);
            row->setDistribution(ui::StackView::Distribution::FillEqually);
            row->setSpacing(12);
            target.addArrangedSubview(row);
        }
        row->addArrangedSubview(createStatItem(items[index].number, items[index].label));
    }
    // An odd count means the loop ran at least once, so row is set. With an empty list the count
    // is even, row stays null and is not touched.
    if (items.size() % 2 == 1) row->addArrangedSubview(std::make_shared<ui::View>());
}

std::shared_ptr<ui::View> DataDashboardViewController::createStatItem(const std::string& number,
                                                                      const std::string& label) {
    auto tile = std::make_shared<ui::View>();
    tile->setBackgroundColor(AppColors::surfaceCard());
    tile->layer().setCornerRadius(8);
    auto numberLabel = makeDashboardLabel(number, ui::Font::boldSystemFont(20), AppColors::textPrimary());
    numberLabel->setTextAlignment(ui::TextAlignment::Center);
    // A long figure shrinks to fit its half of the row, from 20 points down to 0.6 of that, which
    // is 12.
    numberLabel->setAdjustsFontSizeToFitWidth(true);
    numberLabel->setMinimumScaleFactor(0.6);
    auto captionLabel = makeDashboardLabel(label, AppFonts::caption(), AppColors::textSecondary());
    captionLabel->setTextAlignment(ui::TextAlignment::Center);
    tile->addSubview(numberLabel);
    tile->addSubview(captionLabel);
    // The number hangs from the top, the caption from the number, and the tile's bottom from the
    // caption, so a tile is 14 + 6 + 14 = 34 points plus its two lines of text.
    numberLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(14);
        make.leading.trailing.equalToSuperview().inset(8);
    });
    captionLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(numberLabel->snp().bottom).offset(6);
        make.leading.trailing.equalToSuperview().inset(8);
        make.bottom.equalToSuperview().offset(-14);
    });
    return tile;
}

// ---- Loading -----------------------------------------------------------------------------------

void DataDashboardViewController::handleRefresh() { loadAllData(); }

// The six requests side by side, drawn once when all have answered. A later load supersedes an
// earlier one: the earlier one's replies are dropped, so an old figure never lands over a new one.
// The overlay covers a page with nothing to show yet; a pull shows its own spinner, and a read again
// on a page with figures shows none.
void DataDashboardViewController::loadAllData() {
    // The test for an existing overlay matters when a second load starts before the first has
    // answered: the one already up is kept, and the load that finishes last takes it down.
    if (!hasFigures() && !refreshControl->isRefreshing() && !loadingView) loadingView = LoadingView::show(*view());
    // Taking a new ticket makes all earlier ones stale, so it has to happen before any request of
    // this load is sent.
    const uint64_t ticket = load.begin();
    LoadGroup group;
    // Counts this load's successful replies. It is shared because the callbacks run after this
    // function has returned, and it belongs to one load, so a superseded load cannot add to a
    // later one's count.
    auto brought = std::make_shared<int>(0);
    // Each request reads its reply into its member's own record type.
    auto into = [&]<class Member>(Member DataDashboardViewController::*member) {
        using Reply = typename ReplyOf<Member>::type;
        return group.add(whileAlive(*this, [this, ticket, member, brought](Result<Reply> result) {
            // A failed reply leaves the member alone, so the card keeps the figure of an earlier
            // load. A stale reply is dropped here too, and neither is counted.
            if (!result || !load.isCurrent(ticket)) return;
            this->*member = std::move(*result);
            ++*brought;
        }));
    };
    NetworkService::getDashboardOverview(into(&DataDashboardViewController::overview));
    NetworkService::getActivityData(into(&DataDashboardViewController::activityData));
    NetworkService::getContentData(into(&DataDashboardViewController::contentData));
    NetworkService::getInteractionData(into(&DataDashboardViewController::interactionData));
    NetworkService::getRevenueData(into(&DataDashboardViewController::revenueData));
    NetworkService::getAISuggestions(into(&DataDashboardViewController::aiSuggestions));

    // The page's outcome: a load that brought nothing failed; one that brought anything is drawn,
    // and its first failure, if any, is told in one toast.
    auto outcome = page.read(
        ScreenReads::pageChannel, [this](bool) { updateUI(); },
        [this](const NetworkError& error, bool quiet) {
            // Figures shown stay; a load asked for says that it brought nothing.
            if (!quiet && hasFigures()) Toast::showError(error.localizedDescription(), *view());
        });
    // Registered after all six callbacks have joined the group, so the group knows its full size
    // before it can report that everyone has answered.
    group.notify(whileAlive(*this, [this, ticket, brought, outcome = std::move(outcome)](
                                       const std::optional<NetworkError>& firstFailure) mutable {
        // A superseded load stops here, before it touches the overlay or the spinner, because
        // those now belong to the load that replaced it.
        if (!load.accept(ticket)) return;
        // There is no overlay after a pull or on a page that already had figures.
        if (loadingView) {
            loadingView->stopLoading();
            loadingView->removeFromSuperview();
            loadingView.reset();
        }
        refreshControl->endRefreshing();
        // Nothing arrived at all. The cards are drawn by hand because the failure path does not
        // run the drawing callback given to page.read: cards without data get their notice and the
        // others keep their figures. The outcome then reports the failure.
        if (firstFailure && *brought == 0) {
            updateUI();
            outcome(Result<bool>(std::unexpected(*firstFailure)));
            return;
        }
        // At least one reply is in, which counts as success for the page, and this draws the
        // cards. If four of six arrive, the four show new figures, the other two show their last
        // ones or the notice, and the toast names the first failure.
        outcome(Result<bool>(true));
        if (firstFailure) Toast::showError(firstFailure->localizedDescription(), *view());
    }));
}

// One set member is enough. A suggestion list that arrived empty counts as well, because the
// optional is tested and not its contents. Nothing here unsets a member, so once true this stays
// true for the life of the page.
bool DataDashboardViewController::hasFigures() const {
    return overview || activityData || contentData || interactionData || revenueData || aiSuggestions;
}

// ---- Cards -------------------------------------------------------------------------------------

void DataDashboardViewController::updateUI() {
    // The cards do not depend on one another; each reads its own member, so one that lacks data
    // does not hold back the rest.
    updateOverviewCard();
    updateActivityCard();
    updateContentCard();
    updateInteractionCard();
    updateRevenueCard();
    updateAISuggestionsCard();
}

// The member keeps the raw values and they become text here on each draw. The order of the list is
// the order of the tiles, read row by row, two to a row.
void DataDashboardViewController::updateOverviewCard() {
    if (!overview) return showNotice(*overviewGrid, figuresUnavailable);
    buildStatGrid(*overviewGrid, {
                                     {dashboardCount(overview->totalPosts), "帖子总数"},
                                     {dashboardCount(overview->totalComments), "评论总数"},
                                     {dashboardCount(overview->totalLikes), "点赞总数"},
                                     {dashboardCount(overview->totalViews), "浏览总数"},
                                     {dashboardCount(overview->activeUsers), "活跃用户"},
                                     {dashboardCount(overview->newUsers), "新增用户"},
                                     {priceText(overview->revenue), "收益总额"},
                                     {growthRateText(overview->growthRate), "增长率"},
                                 });
}

void DataDashboardViewController::updateActivityCard() {
    if (!activityData) return showNotice(*activityGrid, figuresUnavailable);
    buildStatGrid(*activityGrid, {
                                     {dashboardCount(activityData->activeUsers), "活跃用户"},
                                     {dashboardCount(activityData->newUsers), "新增用户"},
                                     {dashboardCount(activityData->sessions), "会话数"},
                                     {durationText(activityData->avgDuration), "平均时长"},
                                 });
}

void DataDashboardViewController::updateContentCard() {
    if (!contentData) return showNotice(*contentGrid, figuresUnavailable);
    buildStatGrid(*contentGrid, {
                                    {dashboardCount(contentData->posts), "帖子"},
                                    {dashboardCount(contentData->comments), "评论"},
                                    {dashboardCount(contentData->likes), "点赞"},
                                    {dashboardCount(contentData->shares), "分享"},
                                });
}

void DataDashboardViewController::updateInteractionCard() {
    if (!interactionData) return showNotice(*interactionGrid, figuresUnavailable);
    buildStatGrid(*interactionGrid, {
                                        {dashboardCount(interactionData->impressions), "曝光量"},
                                        {dashboardCount(interactionData->clicks), "点击量"},
                                        {percentText(interactionData->ctr), "点击率"},
                                        {percentText(interactionData->engagement), "互动率"},
                                    });
}

void DataDashboardViewController::updateRevenueCard() {
    // The cast gives null when the tag finds nothing or finds a view that is not a stack, and the
    // card is then left as it is. The search starts at the revenue card, so it looks no further
    // than that card's own views.
    auto* grid = dynamic_cast<ui::StackView*>(revenueCard->viewWithTag(revenueGridTag));
    if (!grid) return;
    if (!revenueData) return showNotice(*grid, figuresUnavailable);
    buildStatGrid(*grid, {
                             {priceText(revenueData->revenue), "收益"},
                             {dashboardCount(revenueData->orders), "订单数"},
                             {priceText(revenueData->avgOrderValue), "客单价"},
                             {percentText(revenueData->refundRate), "退款率"},
                         });
}

void DataDashboardViewController::updateAISuggestionsCard() {
    // Three states are kept apart: unset means the list could not be loaded, set but empty means
    // there are no suggestions, and anything else is drawn in the order received.
    if (!aiSuggestions) return showNotice(*aiSuggestionsStack, suggestionsUnavailable);
    if (aiSuggestions->empty()) return showNotice(*aiSuggestionsStack, "暂无AI建议");
    // The rows are added straight to the stack without buildStatGrid, which would have cleared it.
    // Without this line a reload would append the new suggestions below the old ones.
    removeArrangedViews(*aiSuggestionsStack);
    for (const AISuggestionItem& item : *aiSuggestions)
        aiSuggestionsStack->addArrangedSubview(createSuggestionItem(item));
}

// Lays out a badge and a one-line title side by side with the description below. The description
// wraps without a limit and sets the height of the row.
std::shared_ptr<ui::View> DataDashboardViewController::createSuggestionItem(const AISuggestionItem& item) {
    auto row = std::make_shared<ui::View>();
    row->setBackgroundColor(AppColors::surfaceCard());
    row->layer().setCornerRadius(8);
    const PriorityStyle style = priorityStyle(item.priority);
    // Dark text: white does not read on these bright badge colours at this size.
    auto badge = makeDashboardLabel(style.text, AppFonts::small(), AppColors::background());
    badge->setTextAlignment(ui::TextAlignment::Center);
    // The badge holds on to its own text width, so spare width on the line goes to the title.
    badge->setContentHuggingPriority(ui::ConstraintPriority::high, ui::LayoutAxis::Horizontal);
    badge->setBackgroundColor(style.color);
    badge->layer().setCornerRadius(4);
    // Without clipping, the label's background could be drawn square over the rounded corners.
    badge->setClipsToBounds(true);
    auto title = makeDashboardLabel(item.title, AppFonts::subtitle(), AppColors::textPrimary());
    title->setNumberOfLines(1);
    auto description = makeDashboardLabel(item.description, AppFonts::body(), AppColors::textSecondary());
    description->setNumberOfLines(0);
    row->addSubview(badge);
    row->addSubview(title);
    row->addSubview(description);
    // Fixes the badge's height but gives the width only a minimum, so a short text still makes a
    // badge 36 points wide and a longer one can widen it.
    badge->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(12);
        make.height.equalTo(20);
        make.width.greaterThanOrEqualTo(36);
    });
    // The title follows the badge's real width: beside a badge of 36 points it starts at 12 + 36 +
    // 8 = 56.
    title->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY.equalTo(badge->snp().centerY);
        make.leading.equalTo(badge->snp().trailing).offset(8);
        make.trailing.equalToSuperview().offset(-12);
    });
    // The description starts 12 + 20 + 8 = 40 points down, and its tie to the bottom makes the row
    // 52 points plus the text.
    description->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(badge->snp().bottom).offset(8);
        make.leading.trailing.bottom.equalToSuperview().inset(12);
    });
    return row;
}

PriorityStyle DataDashboardViewController::priorityStyle(int64_t priority) const {
    // A suggestion's priority, by the numbers the back end sends.
    enum : int64_t { high = 1, medium = 2, low = 3 };
    // A number outside the three, zero and negative ones included, gets the neutral badge, so a
    // new priority from the server still shows its suggestion.
    switch (priority) {
    case high: return {"高", AppColors::danger()};
    case medium: return {"中", AppColors::accentOrange()};
    case low: return {"低", AppColors::accentGreen()};
    default: return {"普通", AppColors::textTertiary()};
    }
}
