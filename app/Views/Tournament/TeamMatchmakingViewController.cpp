/*
 * Searches for opponents or players by skill and sends an invitation to the one tapped. Loading
 * the view builds the controls and wires them; after that the mode segment and the slider are read
 * only at the moment a search starts. The reply refills `matches`, which backs the table's rows
 * and taps, and decides whether the table or the placeholder is seen. A tapped row leads through a
 * confirmation to the invitation request. Two guards stop repeats: the disabled search button for
 * searches, and the set `inviting` for invitations to the same target.
 */
#include "Views/Tournament/TeamMatchmakingViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/MatchmakingCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

using TeamMatchmaking::MatchmakingCell;
using TeamMatchmaking::MatchmakingItem;

// The parts exist from construction on, but they are placed and wired only in viewDidLoad: the
// wiring needs a shared owner of the controller, and there is none yet while the constructor runs.
TeamMatchmakingViewController::TeamMatchmakingViewController()
    : matchModeSegment(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"匹配战队", "匹配选手"})),
      gameFilterView(std::make_shared<ui::View>()),
      gameLabel(std::make_shared<ui::Label>()),
      gamePickerButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      skillSlider(std::make_shared<ui::Slider>()),
      skillLabel(std::make_shared<ui::Label>()),
      searchButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      activityIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)),
      resultsTableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      emptyStateView(std::make_shared<EmptyStateView>()) {
    // Segment 0 stands for teams, and searchTapped takes whatever else is selected as players, so
    // the order of the two titles above matters.
    matchModeSegment->setSelectedSegmentIndex(0);
}

TeamMatchmakingViewController::~TeamMatchmakingViewController() = default;

std::string TeamMatchmakingViewController::skillCaption(double value) {
    // The finiteness test comes first because converting NaN to an int is undefined; NaN and both
    // infinities give 0. Truncation drops the fraction, so 65.9 becomes 65, and the clamp keeps
    // the number within 0 to 100 before the cast.
    const int level = std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), 0.0, 100.0)) : 0;
    // The bands are 0 to 32, 33 to 65 and 66 to 100. The test runs on the truncated level, so 65.9
    // still reads 中等 while 66 reads 高手.
    const char* band = level < 33 ? "新手" : level < 66 ? "中等" : "高手";
    return std::string("技能要求: ") + band + " (" + std::to_string(level) + ")";
}

void TeamMatchmakingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

// ---- Layout ------------------------------------------------------------------------------------

void TeamMatchmakingViewController::setupViews() {
    setTitle("战队匹配");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    matchModeSegment->setBackgroundColor(AppColors::surface());
    applySegmentLook(*matchModeSegment, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
    // The target is handed over weakly here and for the other controls: the controller owns its
    // controls, so a strong reference back would keep both alive for good.
    matchModeSegment->addTarget(
        weak_from_this(), [this](ui::Control&) { modeChanged(); }, ui::ControlEvent::ValueChanged);
    matchModeSegment->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(matchModeSegment);

    // The card must be in the root before the constraints below are activated, since the table and
    // the spinner hang from its bottom edge.
    setupFilterCard();

    activityIndicator->setColor(AppColors::cyberCyan());
    // Starting and stopping the spinner also shows and hides it, so searchTapped never sets its
    // visibility by hand.
    activityIndicator->setHidesWhenStopped(true);
    activityIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(activityIndicator);

    // shared_from_this works only while a shared_ptr owns the controller; without one it throws.
    // The table gets weak pointers because the controller itself holds the table.
    auto self = std::static_pointer_cast<TeamMatchmakingViewController>(shared_from_this());
    resultsTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    resultsTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // The cell class is registered under the same identifier that cellForRowAt asks for, and the
    // unchecked cast there relies on this pairing.
    resultsTableView->registerClass<MatchmakingCell>(MatchmakingCell::reuseIdentifier);
    resultsTableView->setRowHeight(MatchmakingCell::rowHeight);
    resultsTableView->setBackgroundColor(ui::Color::clear());
    resultsTableView->setSeparatorColor(AppColors::divider());
    resultsTableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(resultsTableView);

    // This invitation to start is shown until the first search; from then on each failed or empty
    // reply puts its own text in its place.
    emptyStateView->configure(ui::Image::systemName("magnifyingglass"), "开始匹配",
                              "设置条件后开始搜索合适的战队或选手");
    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(emptyStateView);

    // The spinner and the table both start below the card, 20 and 8 points down, and the
    // placeholder is centred on the table. They share that area, which is why a search hides the
    // table and the placeholder while the spinner turns.
    ui::LayoutConstraint::activate({
        matchModeSegment->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        matchModeSegment->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        matchModeSegment->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        gameFilterView->topAnchor().constraintEqualTo(matchModeSegment->bottomAnchor(), 12),
        gameFilterView->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        gameFilterView->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        activityIndicator->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        activityIndicator->topAnchor().constraintEqualTo(gameFilterView->bottomAnchor(), 20),
        resultsTableView->topAnchor().constraintEqualTo(gameFilterView->bottomAnchor(), 8),
        resultsTableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        resultsTableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        resultsTableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(resultsTableView->centerYAnchor()),
        emptyStateView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
    });
}

void TeamMatchmakingViewController::setupFilterCard() {
    ui::View& root = *view();
    gameFilterView->setBackgroundColor(AppColors::surface());
    gameFilterView->layer().setCornerRadius(12);
    gameFilterView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(gameFilterView);

    gameLabel->setText("选择游戏");
    gameLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    gameLabel->setTextColor(AppColors::textPrimary());
    gamePickerButton->setTitle("王者荣耀");
    gamePickerButton->setTitleColor(AppColors::cyberCyan());
    gamePickerButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    gamePickerButton->setImage(ui::Image::systemName("chevron.down"));
    gamePickerButton->setTintColor(AppColors::cyberCyan());
    gamePickerButton->addTarget(
        weak_from_this(), [this](ui::Control&) { selectGame(); }, ui::ControlEvent::TouchUpInside);
    // The slider's range is the one that skillCaption and searchTapped clamp to; a wider range
    // here would be cut off at 100 in both. The starting value 50 lies in the 中等 band, as the
    // first caption says.
    skillSlider->setMinimumValue(0);
    skillSlider->setMaximumValue(100);
    skillSlider->setValue(50);
    skillSlider->setMinimumTrackTintColor(AppColors::primary());
    skillSlider->addTarget(
        weak_from_this(), [this](ui::Control&) { skillChanged(); }, ui::ControlEvent::ValueChanged);
    skillLabel->setText("技能要求: 中等");
    skillLabel->setFont(ui::Font::systemFont(12));
    skillLabel->setTextColor(AppColors::textTertiary());
    searchButton->setTitle("开始匹配");
    searchButton->setTitleColor(ui::Color::white());
    searchButton->titleLabel().setFont(ui::Font::boldSystemFont(16));
    searchButton->setBackgroundColor(AppColors::primaryDark());
    searchButton->layer().setCornerRadius(10);
    searchButton->addTarget(
        weak_from_this(), [this](ui::Control&) { searchTapped(); }, ui::ControlEvent::TouchUpInside);

    // A braced list in a range-for needs elements of one single type, hence the casts to the
    // common base.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(gameLabel), std::static_pointer_cast<ui::View>(gamePickerButton),
          std::static_pointer_cast<ui::View>(skillSlider), std::static_pointer_cast<ui::View>(skillLabel),
          std::static_pointer_cast<ui::View>(searchButton)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        gameFilterView->addSubview(part);
    }
    ui::View& card = *gameFilterView;
    // The card has no height of its own: the unbroken chain from its top to the button's bottom
    // sets it. The gaps and the button make 16 + 16 + 8 + 12 + 44 + 16 = 112 points, and the two
    // labels and the slider add theirs. Dropping one link of the chain leaves the height
    // undefined.
    ui::LayoutConstraint::activate({
        gameLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        gameLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        gamePickerButton->centerYAnchor().constraintEqualTo(gameLabel->centerYAnchor()),
        gamePickerButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        skillSlider->topAnchor().constraintEqualTo(gameLabel->bottomAnchor(), 16),
        skillSlider->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        skillSlider->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        skillLabel->topAnchor().constraintEqualTo(skillSlider->bottomAnchor(), 8),
        skillLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        searchButton->topAnchor().constraintEqualTo(skillLabel->bottomAnchor(), 12),
        searchButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        searchButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        searchButton->heightAnchor().constraintEqualToConstant(44),
        searchButton->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
    });
}

// ---- Controls ----------------------------------------------------------------------------------

// The mode counts at the next search; the game caption stays as it is.
void TeamMatchmakingViewController::modeChanged() { gameLabel->setText("选择游戏"); }

void TeamMatchmakingViewController::selectGame() {
    auto sheet = ui::AlertController::make("选择游戏", std::nullopt, ui::AlertControllerStyle::ActionSheet);
    for (const char* game : {"王者荣耀", "英雄联盟", "和平精英", "DOTA2", "原神"}) {
        // The pointer `game` is captured by value and points to a string literal, so it stays
        // valid long after the loop and the method have ended.
        auto onTap = whileAlive(*this, [this, game](ui::AlertAction&) { gamePickerButton->setTitle(game); });
        sheet->addAction(ui::AlertAction::make(game, ui::AlertActionStyle::Default, std::move(onTap)));
    }
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // Where the sheet appears as a popover, it needs a view to point at; the button that opened it
    // serves as the anchor.
    sheet->popoverPresentationController()->setSourceView(gamePickerButton);
    present(sheet, true);
}

void TeamMatchmakingViewController::skillChanged() { skillLabel->setText(skillCaption(skillSlider->value())); }

// One search at a time: the button stays off until the answer.
void TeamMatchmakingViewController::searchTapped() {
    // The disabled state of the button doubles as the flag for a running search, so no separate
    // field can fall out of step with it.
    if (!searchButton->isEnabled()) return;
    searchButton->setEnabled(false);
    activityIndicator->startAnimating();
    emptyStateView->setHidden(true);
    resultsTableView->setHidden(true);

    // The mode is read once and travels with the request, so the reply words an empty result for
    // what was searched, even if the segment has been switched in the meantime.
    const bool teams = matchModeSegment->selectedSegmentIndex() == 0;
    const char* mode = teams ? "teams" : "players";
    const double value = skillSlider->value();
    // The same conversion as in skillCaption, so the server gets the number the caption shows:
    // 72.8 in teams mode asks for /matchmaking/teams?skill=72. Change both together.
    const int skill = std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), 0.0, 100.0)) : 0;
    NetworkService::request<std::vector<MatchmakingItem>>(
        std::string("/matchmaking/") + mode + "?skill=" + std::to_string(skill), "GET", std::nullopt,
        listOf(TeamMatchmaking::readMatchmakingItem),
        whileAlive(*this, [this, teams](Result<std::vector<MatchmakingItem>> result) {
            // Nothing else turns the button on again, so this comes before the branches and holds
            // for failure and success alike.
            searchButton->setEnabled(true);
            activityIndicator->stopAnimating();
            // The placeholder tells what the search came to, not how to start one.
            if (!result) {
                // Results of an earlier search are dropped on failure, so the reload below leaves
                // the table with no rows behind the placeholder.
                matches.clear();
                resultsTableView->setHidden(true);
                emptyStateView->configure(ui::Image::systemName("exclamationmark.triangle"), "匹配失败，请重试",
                                          result.error().localizedDescription());
                emptyStateView->setHidden(false);
                resultsTableView->reloadData();
                Toast::showError("匹配失败，请重试", *view());
                return;
            }
            // From here on `matches` is the one to ask, since the result has been moved from. The
            // placeholder is given new text only when it is about to be shown.
            matches = std::move(*result);
            if (matches.empty())
                emptyStateView->configure(ui::Image::systemName("magnifyingglass"),
                                          teams ? "未找到合适的战队" : "未找到合适的选手",
                                          std::string("换个技能要求再试试"));
            resultsTableView->setHidden(matches.empty());
            emptyStateView->setHidden(!matches.empty());
            // The table takes its row count from `matches`, so a reload has to follow each change
            // of it.
            resultsTableView->reloadData();
        }));
}

// ---- Results -----------------------------------------------------------------------------------

int TeamMatchmakingViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(matches.size());
}

std::shared_ptr<ui::TableViewCell> TeamMatchmakingViewController::cellForRowAt(ui::TableView& table,
                                                                               ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<MatchmakingCell>(
        table.dequeueReusableCell(MatchmakingCell::reuseIdentifier, indexPath));
    // The row lookup gives a pointer that is tested before use; without an item the cell is
    // returned unconfigured.
    if (const MatchmakingItem* item = ListBinding::row(matches, indexPath.row)) cell->configure(*item);
    return cell;
}

void TeamMatchmakingViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselecting first clears the highlight even when the row has no item and the method ends
    // early.
    table.deselectRow(indexPath, true);
    const MatchmakingItem* chosen = ListBinding::row(matches, indexPath.row);
    if (!chosen) return;
    auto alert = ui::AlertController::make("发送邀请", "确定要邀请 " + chosen->name + " 吗？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // The item is copied into the action: `chosen` points into `matches`, and a reply that
    // replaces the list would leave that pointer dangling while the alert is open.
    auto onTap = whileAlive(*this, [this, item = *chosen](ui::AlertAction&) { sendInvitation(item); });
    alert->addAction(ui::AlertAction::make("邀请", ui::AlertActionStyle::Default, std::move(onTap)));
    present(alert, true);
}

void TeamMatchmakingViewController::sendInvitation(const MatchmakingItem& item) {
    // The insertion is test and mark in one: for id 7 the first call adds it and goes on, while a
    // second call before the answer finds it there and returns. Different targets can be invited
    // side by side.
    if (!inviting.insert(item.id).second) return;
    NetworkService::requestSimple("/invitations", "POST", Params{{"target_id", item.id}, {"type", "matchmaking"}},
                                  whileAlive(*this, [this, targetId = item.id](Result<bool> result) {
                                      // The id is released on success and failure alike, so a
                                      // failed invitation can be tried again. It was captured by
                                      // value because `item` is only a reference, which need not
                                      // outlive the call.
                                      inviting.erase(targetId);
                                      if (result) Toast::showSuccess("邀请已发送", *view());
                                      else Toast::showError(result.error().localizedDescription(), *view());
                                  }));
}
