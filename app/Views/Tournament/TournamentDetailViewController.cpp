/*
 * Shows one tournament and leads on to its sign-up, schedule and rankings. The views are built
 * once, when the view loads, and each reading then passes through loadTournament to show, which
 * fills them and decides whether sign-up is offered. A failed reading goes to the load binding
 * instead and leaves the labels and the stored tournament as they were. The entries need only the
 * id given at construction, so they do not wait for a reply.
 */
#include "Views/Tournament/TournamentDetailViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Models/TournamentPhase.h"
#include "Navigation/Screens/Tournament.h"
#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/TeamJoinViewController.h"
#include "Views/Tournament/TournamentRankingsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// The state line's colour, as the tournament centre's badges: still to start (sign-up open or
// not), under way, or anything else.
const ui::Color& statusColor(const std::string& status) {
    // Takes the raw status, not its display text. The default covers ended tournaments and states
    // that are not recognised, so an unfamiliar status is shown in grey.
    switch (tournamentPhase(status)) {
    case TournamentPhase::signUp:
    case TournamentPhase::upcoming: return AppColors::warning();
    case TournamentPhase::ongoing: return AppColors::success();
    default: return AppColors::textTertiary();
    }
}

} // namespace

// Only creates the views. They are arranged and wired in viewDidLoad, because the weak and shared
// pointers to the controller exist only once a shared_ptr owns it, which is not yet so during
// construction.
TournamentDetailViewController::TournamentDetailViewController(int64_t tournamentId)
    : tournamentId(tournamentId),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentStack(std::make_shared<ui::StackView>()),
      bannerImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()),
      descriptionLabel(std::make_shared<ui::Label>()),
      errorView(std::make_shared<ErrorView>()),
      infoCard(std::make_shared<ui::View>()),
      prizeLabel(std::make_shared<ui::Label>()),
      teamsLabel(std::make_shared<ui::Label>()),
      timeLabel(std::make_shared<ui::Label>()),
      joinButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      scheduleButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      rankingsButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

TournamentDetailViewController::~TournamentDetailViewController() = default;

void TournamentDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Comes before the request: it attaches the load binding and adds the labels that the reply is
    // reported to.
    setupViews();
    loadTournament();
}

void TournamentDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Back from the sign-up (or the schedule and the rankings), the tournament is read again: a
    // team that entered changes its teams and the sign-up entry.
    if (hasAppeared) loadTournament();
    // Set after the check, so the first appearance, whose reading viewDidLoad has already started,
    // does not send a second request.
    hasAppeared = true;
}

// ---- Layout ------------------------------------------------------------------------------------

void TournamentDetailViewController::setupViews() {
    setTitle("赛事详情");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    // The order in which views are added to this column is their order on the page, from top to
    // bottom: banner, title, state, description, error, card, then the buttons.
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentStack,
                    {.left = 16, .right = 16});
    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(16);
    contentStack->setAlignment(ui::StackView::Alignment::Fill);

    // The trophy is drawn whole: filling the wide banner, it would lose its top and foot.
    bannerImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    bannerImageView->setClipsToBounds(true);
    bannerImageView->setBackgroundColor(AppColors::surfaceVariant());
    bannerImageView->setImage(ui::Image::systemName("trophy.fill"));
    bannerImageView->setTintColor(AppColors::accentGold());
    bannerImageView->heightAnchor().constraintEqualToConstant(180)->setActive(true);
    contentStack->addArrangedSubview(bannerImageView);

    titleLabel->setFont(ui::Font::boldSystemFont(24));
    titleLabel->setTextColor(AppColors::textPrimary());
    // Zero lines means no limit, so a long title wraps in full.
    titleLabel->setNumberOfLines(0);
    contentStack->addArrangedSubview(titleLabel);

    statusLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    statusLabel->setTextAlignment(ui::TextAlignment::Center);
    // Only a starting colour; show sets the one that fits the state.
    statusLabel->setTextColor(AppColors::warning());
    contentStack->addArrangedSubview(statusLabel);

    descriptionLabel->setFont(ui::Font::systemFont(14));
    descriptionLabel->setTextColor(AppColors::textSecondary());
    descriptionLabel->setNumberOfLines(0);
    contentStack->addArrangedSubview(descriptionLabel);

    errorView->configure(EmptyStateStrings::loadingFailed);
    // A tournament already shown stays on a failure; without one, the error view says so.
    load.attach(*this,
                {.reload = [this] { loadTournament(); }, .hasContent = [this] { return tournament.has_value(); }},
                {.errorView = errorView, .loadingOverlay = false});
    contentStack->addArrangedSubview(errorView);

    setupInfoCard();
    setupButtons();
}

void TournamentDetailViewController::setupInfoCard() {
    infoCard->setBackgroundColor(AppColors::surface());
    infoCard->layer().setCornerRadius(12);
    // Empty until the detail comes: no card rather than a blank one.
    infoCard->setHidden(true);
    // Below required, so that the stack may fold the hidden card away.
    const std::shared_ptr<ui::LayoutConstraint> infoHeight =
        infoCard->heightAnchor().constraintGreaterThanOrEqualToConstant(100);
    // 999 is one step under the required 1000. As long as the card is visible the height still
    // holds in practice, but it can yield when the stack squeezes a hidden card to nothing, where
    // a required height would conflict.
    infoHeight->setPriority(999);
    infoHeight->setActive(true);
    prizeLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    prizeLabel->setTextColor(AppColors::accentGold());
    for (const auto& label : {teamsLabel, timeLabel}) {
        label->setFont(ui::Font::systemFont(14));
        label->setTextColor(AppColors::textSecondary());
    }
    // Long dates wrap rather than run past the card.
    timeLabel->setNumberOfLines(0);
    // The card is a plain view, so its lines get a stack of their own, pinned 16 points inside
    // each edge. The card then grows with its text: three lines that need 90 points make it 90 +
    // 32 = 122 high, above the minimum of 100.
    auto lines =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{prizeLabel, teamsLabel, timeLabel});
    lines->setAxis(ui::LayoutAxis::Vertical);
    lines->setSpacing(8);
    lines->setTranslatesAutoresizingMaskIntoConstraints(false);
    infoCard->addSubview(lines);
    ui::LayoutConstraint::activate({
        lines->topAnchor().constraintEqualTo(infoCard->topAnchor(), 16),
        lines->leadingAnchor().constraintEqualTo(infoCard->leadingAnchor(), 16),
        lines->trailingAnchor().constraintEqualTo(infoCard->trailingAnchor(), -16),
        lines->bottomAnchor().constraintEqualTo(infoCard->bottomAnchor(), -16),
    });
    contentStack->addArrangedSubview(infoCard);
}

void TournamentDetailViewController::setupButtons() {
    // The actions capture a bare `this` and are registered with a weak pointer to the controller.
    // The controller owns the buttons, so a strong pointer held in an action would form a cycle
    // and keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    scheduleButton->setTitle("查看赛程");
    rankingsButton->setTitle("查看排行");
    for (const auto& button : {scheduleButton, rankingsButton}) {
        button->setBackgroundColor(AppColors::surfaceVariant());
        button->setTitleColor(AppColors::textPrimary());
        button->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
        button->layer().setCornerRadius(10);
        button->heightAnchor().constraintEqualToConstant(44)->setActive(true);
    }
    scheduleButton->addTarget(
        weakSelf, [this](ui::Control&) { scheduleTapped(); }, ui::ControlEvent::TouchUpInside);
    rankingsButton->addTarget(
        weakSelf, [this](ui::Control&) { rankingsTapped(); }, ui::ControlEvent::TouchUpInside);
    auto entries =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{scheduleButton, rankingsButton});
    entries->setAxis(ui::LayoutAxis::Horizontal);
    entries->setSpacing(12);
    // Both buttons get half of the row less the 12 points between them: a row 358 wide gives each
    // (358 - 12) / 2 = 173.
    entries->setDistribution(ui::StackView::Distribution::FillEqually);
    contentStack->addArrangedSubview(entries);

    // The deep brand blue, so that the white title stays legible; once the user's team has entered,
    // the button says so on grey and takes no tap.
    joinButton->setTitle("立即报名");
    // Both titles are set once; showJoinButton picks between them just by enabling or disabling
    // the button.
    joinButton->setTitle("已报名", ui::ControlState::Disabled);
    joinButton->setBackgroundColor(AppColors::primaryDark());
    joinButton->setTitleColor(ui::Color::white());
    joinButton->setTitleColor(AppColors::textSecondary(), ui::ControlState::Disabled);
    joinButton->titleLabel().setFont(ui::Font::boldSystemFont(18));
    joinButton->layer().setCornerRadius(10);
    // Below required, so that the stack folds the button away while sign-up is closed.
    const std::shared_ptr<ui::LayoutConstraint> joinHeight = joinButton->heightAnchor().constraintEqualToConstant(50);
    joinHeight->setPriority(999);
    joinHeight->setActive(true);
    joinButton->addTarget(
        weakSelf, [this](ui::Control&) { joinTapped(); }, ui::ControlEvent::TouchUpInside);
    // Whether sign-up is open is not known before the tournament has come: nothing is offered.
    joinButton->setHidden(true);
    contentStack->addArrangedSubview(joinButton);
}

// ---- Loading -----------------------------------------------------------------------------------

void TournamentDetailViewController::loadTournament() {
    // Runs for the first reading, for each return to the page and for a retry from the error view.
    // The reply passes through two wrappers: whileAlive ties it to this controller's lifetime,
    // which the captured `this` depends on, and the ticket from detailLoad drops it once a later
    // reading has begun.
    NetworkService::request<TournamentDetail::TournamentDetail>(
        "/tournaments/" + std::to_string(tournamentId), "GET", std::nullopt, TournamentDetail::readTournamentDetail,
        whileAlive(*this, detailLoad.begin([this](Result<TournamentDetail::TournamentDetail>&& result) {
            if (!result) {
                // Neither `tournament` nor the labels are touched, so hasContent gives the same
                // answer as before the request. That lets the binding tell a failed first reading
                // from a failed re-reading.
                load.failed(result.error());
                return;
            }
            load.loaded();
            show(*result);
        })));
}

void TournamentDetailViewController::show(const TournamentDetail::TournamentDetail& loaded) {
    // The stored copy is what hasContent looks at: from here on a failed reading counts as one
    // with content on the page. It is never reset, and a later reply replaces it whole.
    tournament = loaded;
    infoCard->setHidden(false);
    titleLabel->setText(loaded.title);
    descriptionLabel->setText(loaded.description);
    prizeLabel->setText("奖金池: " + loaded.prizePool);
    // With 5 teams in and room for 16 this reads "队伍: 5/16".
    teamsLabel->setText("队伍: " + std::to_string(loaded.currentTeams) + "/" + std::to_string(loaded.maxTeams));
    timeLabel->setText("时间: " + loaded.startDate + " - " + loaded.endDate);
    statusLabel->setText("状态: " + loaded.statusText());
    // Coloured from the raw status, since statusColor classifies that and not the words shown
    // beside it.
    statusLabel->setTextColor(statusColor(loaded.status));
    showJoinButton(loaded);
}

// Offered while sign-up is open, unless the user's team is already in.
void TournamentDetailViewController::showJoinButton(const TournamentDetail::TournamentDetail& loaded) {
    // Set afresh from each reply, in both directions: a tournament whose sign-up has closed since
    // the last reading loses the button, and one that has opened gains it. An upcoming tournament
    // that takes no sign-ups yet has none.
    joinButton->setHidden(tournamentPhase(loaded.status) != TournamentPhase::signUp);
    // Matters only while the button is visible. With sign-up open and the user's team in, it stays
    // on the page as the disabled "已报名"; with sign-up over it is hidden whether the team is in or
    // not.
    joinButton->setEnabled(!loaded.isRegistered);
    // The titles have a variant for the disabled state, but the background is set here for the
    // whole button, so it has to be switched by hand, and back again if a later reply says not
    // entered.
    joinButton->setBackgroundColor(loaded.isRegistered ? AppColors::surfaceVariant() : AppColors::primaryDark());
}

// ---- Actions -----------------------------------------------------------------------------------

void TournamentDetailViewController::joinTapped() {
    ui::NavigationController* navigation = navigationController();
    // Outside a navigation stack there is nothing to push onto, and the tap does nothing.
    if (!navigation) return;
    auto screen = std::make_shared<TeamJoinViewController>();
    // Handed over before the push, so the id is in place by the time the screen's view loads.
    screen->tournamentId = tournamentId;
    navigation->pushViewController(screen, true);
}

void TournamentDetailViewController::scheduleTapped() {
    // Takes the id through the factory, so no half-prepared screen exists here; without a
    // navigation controller none is made.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(Screens::makeTournamentSchedule(tournamentId), true);
}

void TournamentDetailViewController::rankingsTapped() {
    ui::NavigationController* navigation = navigationController();
    if (!navigation) return;
    auto screen = std::make_shared<TournamentRankingsViewController>();
    // As for the sign-up screen, the id has to be set before the push.
    screen->tournamentId = tournamentId;
    navigation->pushViewController(screen, true);
}
