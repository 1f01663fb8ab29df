/*
 * Shows a tournament with either a sign-up form or, once a registration stands, a status card that
 * can cancel it. The steps run as delays on the main queue: the tournament is filled in one second
 * after the view loads, the registration half a second later. The registration's status, the
 * team's name and members, and whether and why sign-up is closed are shared state; loading the
 * registration, submitting and cancelling each change it first and then call
 * updateUIForRegistrationStatus, which redraws the screen from it. `isSubmitting` is up while a
 * submission or cancellation runs and makes both buttons' handlers return at once.
 */
#include "Views/Tournament/TournamentRegisterViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/MemberAvatars.h"
#include "Views/Tournament/TournamentStyle.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

using TournamentRegister::RegistrationStatus;

namespace {

// Both limits are inclusive and count characters as a reader sees them, not bytes. The button and
// the validation share them, but the field's hint and the error message spell out 2 and 20 in
// their texts, so a change here must reach those too.
constexpr std::size_t shortestName = 2;
constexpr std::size_t longestName = 20;
// In seconds: 30 days of 86,400 seconds make 2,592,000.
constexpr double thirtyDays = 30 * 24 * 60 * 60;

// The tournament the screen shows: the same every time, but for its id and dates.
TournamentItem sampleTournament(int64_t id) {
    // Read once, so that the two dates below lie exactly thirty days apart.
    const core::Date now = core::Date::now();
    // The values are matched by position alone. A field added to or moved within TournamentItem
    // has to be followed here, or a value may land in a neighbour of the same type without an
    // error.
    return TournamentItem{id,
                          "KPL春季赛",
                          std::nullopt,
                          std::nullopt,
                          "王者荣耀",
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          "ongoing",
                          5000000,
                          "元",
                          32,
                          16,
                          now,
                          now.addingTimeInterval(thirtyDays),
                          std::nullopt,
                          std::nullopt,
                          false,
                          false,
                          std::nullopt,
                          std::nullopt,
                          false,
                          0,
                          std::nullopt};
}

std::vector<UserItem> sampleMembers() {
    return {UserItem(1, "玩家A", std::nullopt), UserItem(2, "玩家B", std::nullopt), UserItem(3, "玩家C", std::nullopt)};
}

// Unlike makeCard, this leaves the autoresizing translation on. The setup methods turn it off as
// they add a label, except for the two labels of the members header, which a stack view arranges.
std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, const ui::Color& color, std::string text = {}) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setText(std::move(text));
    return label;
}

std::shared_ptr<ui::View> makeCard(const ui::Color& fill) {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(fill);
    card->layer().setCornerRadius(12);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    return card;
}

} // namespace

// Only creates the views. Placing them and wiring the buttons wait for viewDidLoad, since
// weak_from_this is still empty while the constructor runs. In the first initialiser the outer
// name is the member and the inner one the parameter.
TournamentRegisterViewController::TournamentRegisterViewController(int64_t tournamentId)
    : tournamentId(tournamentId),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      tournamentCard(makeCard(AppColors::surface())),
      nameLabel(makeLabel(ui::Font::boldSystemFont(18), AppColors::textPrimary())),
      gameLabel(makeLabel(ui::Font::systemFont(14, ui::FontWeight::Medium), AppColors::textSecondary())),
      prizeLabel(makeLabel(ui::Font::systemFont(14, ui::FontWeight::Medium), AppColors::accentGold())),
      organizerLabel(makeLabel(ui::Font::systemFont(12), AppColors::textTertiary())),
      statusBadge(makeLabel(ui::Font::boldSystemFont(10), AppColors::background())),
      statusCard(makeCard(AppColors::surface())),
      statusTitleLabel(
          makeLabel(ui::Font::systemFont(14, ui::FontWeight::Medium), AppColors::textPrimary(), "我的报名信息")),
      teamNameLabel(makeLabel(ui::Font::systemFont(13), AppColors::textSecondary())),
      membersCountLabel(makeLabel(ui::Font::systemFont(13), AppColors::textSecondary())),
      cancelButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      formTitleLabel(makeLabel(ui::Font::boldSystemFont(16), AppColors::textPrimary(), "报名信息")),
      teamNameTextField(std::make_shared<ui::TextField>()),
      teamNameErrorLabel(makeLabel(ui::Font::systemFont(12), AppColors::error())),
      membersCard(makeCard(AppColors::surface())),
      membersTitleLabel(
          makeLabel(ui::Font::systemFont(14, ui::FontWeight::Medium), AppColors::textPrimary(), "队伍成员（可选）")),
      membersCountLabelField(makeLabel(ui::Font::systemFont(13), AppColors::textSecondary(), "0人")),
      membersPlaceholderLabel(makeLabel(ui::Font::systemFont(13), AppColors::textTertiary(), "点击添加队友")),
      membersStackView(std::make_shared<ui::StackView>()),
      instructionsCard(makeCard(AppColors::surfaceVariant())),
      instructionsTitleLabel(
          makeLabel(ui::Font::systemFont(14, ui::FontWeight::Medium), AppColors::textPrimary(), "报名须知")),
      instructionsLabel(makeLabel(ui::Font::systemFont(12), AppColors::textSecondary())),
      submitButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// A screen closed during the first second never runs the callback that takes the overlay down,
// because whileAlive drops it, so the overlay is hidden here. Once that callback has run, the
// pointer is null and nothing is left to do.
TournamentRegisterViewController::~TournamentRegisterViewController() {
    if (loadingView) loadingView->hide();
}

void TournamentRegisterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadTournament();
}

// ---- Layout ------------------------------------------------------------------------------------

void TournamentRegisterViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("赛事报名");
    navigationItem().setBackButtonTitle("");
    // The order matters: each part is anchored to parts added before it, and a constraint needs
    // both its views in one hierarchy. The instructions card refers to the members card and the
    // status card, and the submit button to the instructions card.
    setupScrollView();
    setupTournamentCard();
    setupStatusCard();
    setupForm();
    setupInstructionsCard();
    setupSubmitButton();
    // The status card and the form both start 24 points below the tournament card, so they would
    // overlap if shown together. The screen begins with the form.
    statusCard->setHidden(true);
}

void TournamentRegisterViewController::setupScrollView() {
    ui::View& root = *view();
    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *contentView);
    ui::LayoutGuide& safeArea = root.safeAreaLayoutGuide();
    ui::LayoutConstraint::activate({
        scrollView->topAnchor().constraintEqualTo(safeArea.topAnchor()),
        scrollView->leadingAnchor().constraintEqualTo(safeArea.leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(safeArea.trailingAnchor()),
        scrollView->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor()),
    });
    KeyboardAvoidance::insetContent(*this, scrollView);
}

void TournamentRegisterViewController::setupTournamentCard() {
    contentView->addSubview(tournamentCard);
    statusBadge->setTextAlignment(ui::TextAlignment::Center);
    statusBadge->layer().setCornerRadius(4);
    // Without clipping, the label's background would not follow the rounded corners.
    statusBadge->setClipsToBounds(true);
    statusBadge->setHidden(true);
    for (const auto& label : {nameLabel, gameLabel, prizeLabel, organizerLabel, statusBadge}) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        tournamentCard->addSubview(label);
    }
    // The card has no height of its own: the chain from its top through the four text lines to its
    // bottom sets it. The badge stands outside that chain with a fixed size. Hidden or not, it
    // keeps its constraints, so the name ends at least 12 + 50 + 8 = 70 points before the card's
    // right edge.
    ui::LayoutConstraint::activate({
        tournamentCard->topAnchor().constraintEqualTo(contentView->topAnchor(), 16),
        tournamentCard->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        tournamentCard->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        nameLabel->topAnchor().constraintEqualTo(tournamentCard->topAnchor(), 16),
        nameLabel->leadingAnchor().constraintEqualTo(tournamentCard->leadingAnchor(), 16),
        nameLabel->trailingAnchor().constraintLessThanOrEqualTo(statusBadge->leadingAnchor(), -8),
        gameLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 8),
        prizeLabel->topAnchor().constraintEqualTo(gameLabel->bottomAnchor(), 4),
        organizerLabel->topAnchor().constraintEqualTo(prizeLabel->bottomAnchor(), 4),
        organizerLabel->bottomAnchor().constraintEqualTo(tournamentCard->bottomAnchor(), -16),
        statusBadge->topAnchor().constraintEqualTo(tournamentCard->topAnchor(), 12),
        statusBadge->trailingAnchor().constraintEqualTo(tournamentCard->trailingAnchor(), -12),
        statusBadge->widthAnchor().constraintEqualToConstant(50),
        statusBadge->heightAnchor().constraintEqualToConstant(20),
    });
    // These lines have no badge to keep clear of, so they may run to the card's inner margin. The
    // limit is an inequality, which lets a short text keep its own width.
    for (const auto& line : {gameLabel, prizeLabel, organizerLabel})
        ui::LayoutConstraint::activate({
            line->leadingAnchor().constraintEqualTo(tournamentCard->leadingAnchor(), 16),
            line->trailingAnchor().constraintLessThanOrEqualTo(tournamentCard->trailingAnchor(), -16),
        });
}

void TournamentRegisterViewController::setupStatusCard() {
    contentView->addSubview(statusCard);
    cancelButton->setTitle("取消报名");
    cancelButton->setTitleColor(ui::Color::white());
    cancelButton->titleLabel().setFont(ui::Font::boldSystemFont(14));
    cancelButton->setBackgroundColor(AppColors::error());
    cancelButton->layer().setCornerRadius(8);
    // The button gets a weak pointer to the controller, which owns it; a strong one would keep
    // both alive for good.
    cancelButton->addTarget(
        weak_from_this(), [this](ui::Control&) { cancelRegistration(); }, ui::ControlEvent::TouchUpInside);
    // A loop over a braced list needs elements of one type, so the labels and the button are cast
    // to the base view.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(statusTitleLabel), std::static_pointer_cast<ui::View>(teamNameLabel),
          std::static_pointer_cast<ui::View>(membersCountLabel), std::static_pointer_cast<ui::View>(cancelButton)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        statusCard->addSubview(part);
    }
    // The cancel button closes the chain that gives the card its height. It keeps its room when
    // hidden, so below the member count the card has 16 + 44 + 16 = 76 points in either case.
    ui::LayoutConstraint::activate({
        statusCard->topAnchor().constraintEqualTo(tournamentCard->bottomAnchor(), 24),
        statusCard->leadingAnchor().constraintEqualTo(tournamentCard->leadingAnchor()),
        statusCard->trailingAnchor().constraintEqualTo(tournamentCard->trailingAnchor()),
        statusTitleLabel->topAnchor().constraintEqualTo(statusCard->topAnchor(), 16),
        statusTitleLabel->leadingAnchor().constraintEqualTo(statusCard->leadingAnchor(), 16),
        teamNameLabel->topAnchor().constraintEqualTo(statusTitleLabel->bottomAnchor(), 8),
        teamNameLabel->leadingAnchor().constraintEqualTo(statusCard->leadingAnchor(), 16),
        teamNameLabel->trailingAnchor().constraintLessThanOrEqualTo(statusCard->trailingAnchor(), -16),
        membersCountLabel->topAnchor().constraintEqualTo(teamNameLabel->bottomAnchor(), 8),
        membersCountLabel->leadingAnchor().constraintEqualTo(statusCard->leadingAnchor(), 16),
        cancelButton->topAnchor().constraintEqualTo(membersCountLabel->bottomAnchor(), 16),
        cancelButton->leadingAnchor().constraintEqualTo(statusCard->leadingAnchor(), 16),
        cancelButton->trailingAnchor().constraintEqualTo(statusCard->trailingAnchor(), -16),
        cancelButton->bottomAnchor().constraintEqualTo(statusCard->bottomAnchor(), -16),
        cancelButton->heightAnchor().constraintEqualToConstant(44),
    });
}

void TournamentRegisterViewController::setupForm() {
    TournamentStyle::styleField(*teamNameTextField, "输入2-20个字符的队伍名称", AppColors::surface());
    teamNameTextField->layer().setBorderWidth(1);
    teamNameTextField->layer().setBorderColor(AppColors::border());
    // EditingChanged fires as the player types, so the stored name and the error under the field
    // follow each edit.
    teamNameTextField->addTarget(
        weak_from_this(), [this](ui::Control&) { teamNameChanged(); }, ui::ControlEvent::EditingChanged);
    // Hidden until validateForm has a message. The members card hangs from this label and not from
    // the field, so a message pushes the card down instead of running into it.
    teamNameErrorLabel->setHidden(true);
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(formTitleLabel), std::static_pointer_cast<ui::View>(teamNameTextField),
          std::static_pointer_cast<ui::View>(teamNameErrorLabel), membersCard}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(part);
    }

    // With just two labels, equal spacing puts all the spare width between them: the title stays
    // at the left edge and the count at the right.
    auto header = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{membersTitleLabel, membersCountLabelField});
    header->setAxis(ui::LayoutAxis::Horizontal);
    header->setDistribution(ui::StackView::Distribution::EqualSpacing);
    header->setAlignment(ui::StackView::Alignment::Center);
    header->setTranslatesAutoresizingMaskIntoConstraints(false);
    membersCard->addSubview(header);
    membersStackView->setAxis(ui::LayoutAxis::Horizontal);
    membersStackView->setSpacing(8);
    membersStackView->setAlignment(ui::StackView::Alignment::Center);
    // The avatars and the placeholder share one place in the card, so one of them is hidden at a
    // time. With no members yet, the placeholder shows; updateMembersStackView swaps them.
    membersStackView->setHidden(true);
    for (const std::shared_ptr<ui::View>& part : {std::static_pointer_cast<ui::View>(membersPlaceholderLabel),
                                                  std::static_pointer_cast<ui::View>(membersStackView)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        membersCard->addSubview(part);
    }

    // The avatars' row is 40 points high whether or not it shows; the placeholder sits in its middle.
    ui::LayoutConstraint::activate({
        formTitleLabel->topAnchor().constraintEqualTo(tournamentCard->bottomAnchor(), 24),
        formTitleLabel->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        teamNameTextField->topAnchor().constraintEqualTo(formTitleLabel->bottomAnchor(), 16),
        teamNameTextField->leadingAnchor().constraintEqualTo(tournamentCard->leadingAnchor()),
        teamNameTextField->trailingAnchor().constraintEqualTo(tournamentCard->trailingAnchor()),
        teamNameTextField->heightAnchor().constraintEqualToConstant(48),
        teamNameErrorLabel->topAnchor().constraintEqualTo(teamNameTextField->bottomAnchor(), 4),
        teamNameErrorLabel->leadingAnchor().constraintEqualTo(teamNameTextField->leadingAnchor()),
        teamNameErrorLabel->trailingAnchor().constraintLessThanOrEqualTo(teamNameTextField->trailingAnchor()),
        membersCard->topAnchor().constraintEqualTo(teamNameErrorLabel->bottomAnchor(), 16),
        membersCard->leadingAnchor().constraintEqualTo(tournamentCard->leadingAnchor()),
        membersCard->trailingAnchor().constraintEqualTo(tournamentCard->trailingAnchor()),
        header->topAnchor().constraintEqualTo(membersCard->topAnchor(), 16),
        header->leadingAnchor().constraintEqualTo(membersCard->leadingAnchor(), 16),
        header->trailingAnchor().constraintEqualTo(membersCard->trailingAnchor(), -16),
        membersStackView->topAnchor().constraintEqualTo(header->bottomAnchor(), 8),
        membersStackView->leadingAnchor().constraintEqualTo(membersCard->leadingAnchor(), 16),
        membersStackView->trailingAnchor().constraintLessThanOrEqualTo(membersCard->trailingAnchor(), -16),
        membersStackView->bottomAnchor().constraintEqualTo(membersCard->bottomAnchor(), -16),
        membersStackView->heightAnchor().constraintEqualToConstant(40),
        membersPlaceholderLabel->leadingAnchor().constraintEqualTo(membersCard->leadingAnchor(), 16),
        membersPlaceholderLabel->centerYAnchor().constraintEqualTo(membersStackView->centerYAnchor()),
    });
}

void TournamentRegisterViewController::setupInstructionsCard() {
    contentView->addSubview(instructionsCard);
    // Zero lifts the limit on lines; a label otherwise shows a single line, and these rules have
    // four.
    instructionsLabel->setNumberOfLines(0);
    instructionsLabel->setText("1. 请确保填写的队伍信息真实有效\n"
                               "2. 报名审核结果将在1-3个工作日内公布\n"
                               "3. 报名成功后，请准时参加比赛\n"
                               "4. 如有疑问，请联系赛事主办方");
    for (const auto& label : {instructionsTitleLabel, instructionsLabel}) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        instructionsCard->addSubview(label);
    }
    // Hidden parts take no room: a form given way to the status card leaves no gap above the rules.
    instructionsBelowForm = instructionsCard->topAnchor().constraintEqualTo(membersCard->bottomAnchor(), 16);
    // This and the other two constraints each fix the card's top, so only one may be active at a
    // time. They are kept as members for placeInstructionsCard to switch between.
    instructionsBelowStatus = instructionsCard->topAnchor().constraintEqualTo(statusCard->bottomAnchor(), 16);
    // Used when neither the form nor the status card shows; 24 is the gap those two keep below the
    // tournament card.
    instructionsBelowTournament = instructionsCard->topAnchor().constraintEqualTo(tournamentCard->bottomAnchor(), 24);
    ui::LayoutConstraint::activate({
        instructionsBelowForm,
        instructionsCard->leadingAnchor().constraintEqualTo(tournamentCard->leadingAnchor()),
        instructionsCard->trailingAnchor().constraintEqualTo(tournamentCard->trailingAnchor()),
        instructionsTitleLabel->topAnchor().constraintEqualTo(instructionsCard->topAnchor(), 16),
        instructionsTitleLabel->leadingAnchor().constraintEqualTo(instructionsCard->leadingAnchor(), 16),
        instructionsLabel->topAnchor().constraintEqualTo(instructionsTitleLabel->bottomAnchor(), 8),
        instructionsLabel->leadingAnchor().constraintEqualTo(instructionsCard->leadingAnchor(), 16),
        instructionsLabel->trailingAnchor().constraintEqualTo(instructionsCard->trailingAnchor(), -16),
        instructionsLabel->bottomAnchor().constraintEqualTo(instructionsCard->bottomAnchor(), -16),
    });
}

// Filled with the deep brand blue while it may be sent, so that the white title stays legible.
void TournamentRegisterViewController::setupSubmitButton() {
    submitButton->setTitle("确认报名");
    submitButton->setTitleColor(ui::Color::white());
    submitButton->titleLabel().setFont(ui::Font::boldSystemFont(16));
    submitButton->setBackgroundColor(AppColors::primaryDark());
    submitButton->layer().setCornerRadius(12);
    // Disabled until updateSubmitButtonState has judged both the tournament and the name.
    submitButton->setEnabled(false);
    // The same grey on the same fill in either appearance, where the system's disabled grey
    // would vanish into the fill in the light one.
    submitButton->setTitleColor(AppColors::textTertiary(), ui::ControlState::Disabled);
    submitButton->addTarget(
        weak_from_this(), [this](ui::Control&) { submitRegistration(); }, ui::ControlEvent::TouchUpInside);
    submitButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(submitButton);
    // The last constraint ties the content's bottom to the button. With it the chain of parts runs
    // from top to bottom and gives the scrolled content its height; without it the scroll view
    // could not tell how far to scroll.
    ui::LayoutConstraint::activate({
        submitButton->topAnchor().constraintEqualTo(instructionsCard->bottomAnchor(), 16),
        submitButton->leadingAnchor().constraintEqualTo(tournamentCard->leadingAnchor()),
        submitButton->trailingAnchor().constraintEqualTo(tournamentCard->trailingAnchor()),
        submitButton->heightAnchor().constraintEqualToConstant(56),
        contentView->bottomAnchor().constraintEqualTo(submitButton->bottomAnchor(), 16),
    });
}

// ---- The tournament and the registration ---------------------------------------------------------

void TournamentRegisterViewController::loadTournament() {
    // Kept in a member, so that the destructor can take it down if the screen closes before the
    // delay is over.
    loadingView = LoadingView::show(*view());
    core::DispatchQueue::main().asyncAfter(1.0, whileAlive(*this, [this] {
                                               if (loadingView) {
                                                   loadingView->stopLoading();
                                                   loadingView->hide();
                                                   loadingView.reset();
                                               }
                                               // Stored before the calls below, as the first two
                                               // return at once when there is no tournament. The
                                               // registration comes last because its result
                                               // replaces the eligibility worked out just before
                                               // it.
                                               tournament = sampleTournament(tournamentId);
                                               updateTournamentInfo();
                                               checkRegistrationEligibility();
                                               loadRegistrationStatus();
                                           }));
}

void TournamentRegisterViewController::updateTournamentInfo() {
    if (!tournament) return;
    nameLabel->setText(tournament->name);
    gameLabel->setText("游戏: " + tournament->gameName.value_or(""));
    prizeLabel->setText("奖金池: " + std::to_string(tournament->prizePool));
    organizerLabel->setText("主办方: 官方赛事组");
}

void TournamentRegisterViewController::checkRegistrationEligibility() {
    if (!tournament) return;
    // closedReason gives the text that explains why sign-up is closed, or nothing when it is open.
    registerDisabledReason = TournamentRegister::closedReason(*tournament);
    // The two always change together in this code: a reason is held exactly when `canRegister` is
    // false. Code that sets one must set the other, since the button's title and the validation
    // message both come from the reason.
    canRegister = !registerDisabledReason;
    updateSubmitButtonState();
}

// The registration found for the tournament, whatever the player did in the meantime.
void TournamentRegisterViewController::loadRegistrationStatus() {
    // Started by the load's callback, so it fires about 1.5 seconds after the view loaded.
    core::DispatchQueue::main().asyncAfter(0.5, whileAlive(*this, [this] {
                                               registrationStatus = RegistrationStatus::pending;
                                               // The stored name and the field's text are set as a
                                               // pair: the checks read the stored name, while the
                                               // player sees the field.
                                               teamName = "星辰战队";
                                               teamNameTextField->setText(teamName);
                                               selectedMembers = sampleMembers();
                                               // Overrides what checkRegistrationEligibility found:
                                               // while a registration is pending, a second one is
                                               // barred even if the tournament is open.
                                               canRegister = false;
                                               registerDisabledReason = "报名审核中";
                                               updateUIForRegistrationStatus();
                                           }));
}

// Redraws from the stored state, so callers must finish changing it first. With no registration
// the card's texts are left as they were, since the card is hidden.
void TournamentRegisterViewController::updateUIForRegistrationStatus() {
    statusCard->setHidden(registrationStatus == RegistrationStatus::none);
    if (registrationStatus != RegistrationStatus::none) {
        // With the team "星辰战队" and three members, the card reads "队伍名称: 星辰战队" and "队员数量: 3人".
        teamNameLabel->setText(teamName.empty() ? "未填写队伍名称" : "队伍名称: " + teamName);
        membersCountLabel->setText(
            selectedMembers.empty() ? "暂无队员" : "队员数量: " + std::to_string(selectedMembers.size()) + "人");
        // Only a pending registration can be cancelled; in other states the card shows without its
        // button.
        cancelButton->setHidden(registrationStatus != RegistrationStatus::pending);
        updateMembersStackView();
    }
    updateStatusBadge();
    updateSubmitButtonState();
    // Comes after the status card has been shown or hidden above, because placing the instructions
    // reads that card's visibility.
    updateFormVisibility();
}

// The registration's state on the tournament card, in dark text on its colour.
void TournamentRegisterViewController::updateStatusBadge() {
    statusBadge->setHidden(registrationStatus == RegistrationStatus::none);
    statusBadge->setText(TournamentRegister::text(registrationStatus));
    statusBadge->setBackgroundColor(TournamentRegister::color(registrationStatus));
}

// Runs while a registration stands and the form with its members card is hidden. The avatars are
// thus already in place when a cancellation brings the form back.
void TournamentRegisterViewController::updateMembersStackView() {
    TournamentRegister::showMemberAvatars(*membersStackView, selectedMembers);
    membersPlaceholderLabel->setHidden(!selectedMembers.empty());
    membersStackView->setHidden(selectedMembers.empty());
    membersCountLabelField->setText(std::to_string(selectedMembers.size()) + "人");
}

void TournamentRegisterViewController::updateSubmitButtonState() {
    if (canRegister) {
        // Counts graphemes, so "星辰战队" has length 4, though it takes 12 bytes in UTF-8, and passes
        // the limits of 2 and 20.
        const std::size_t length = core::Text::graphemeCount(teamName);
        const bool enabled = length >= shortestName && length <= longestName && !isSubmitting;
        submitButton->setEnabled(enabled);
        submitButton->setBackgroundColor(enabled ? AppColors::primaryDark() : AppColors::surfaceVariant());
        // Set again each time, because both a running submission and a closed sign-up put other
        // words on the button.
        submitButton->setTitle("确认报名");
        return;
    }
    // Sign-up is closed, so the name no longer matters. The button itself tells why, for example
    // "报名审核中".
    submitButton->setEnabled(false);
    submitButton->setBackgroundColor(AppColors::surfaceVariant());
    submitButton->setTitle(registerDisabledReason.value_or("无法报名"));
}

void TournamentRegisterViewController::updateFormVisibility() {
    formTitleLabel->setHidden(!canRegister);
    teamNameTextField->setHidden(!canRegister);
    membersCard->setHidden(!canRegister);
    // Only hides the error and never brings it back: when the form returns, validateForm decides
    // whether there is one to show.
    if (!canRegister) teamNameErrorLabel->setHidden(true);
    // Has to follow the lines above, as it reads the members card's new visibility.
    placeInstructionsCard();
}

void TournamentRegisterViewController::placeInstructionsCard() {
    // The members card speaks for the whole form, whose parts are shown and hidden together.
    // Exactly one of the three conditions below holds: with the form showing it is the first; with
    // a pending registration and no form, the second; with sign-up closed and no registration, the
    // third.
    const bool formShows = !membersCard->isHidden();
    const bool statusShows = !formShows && !statusCard->isHidden();
    instructionsBelowForm->setActive(formShows);
    instructionsBelowStatus->setActive(statusShows);
    instructionsBelowTournament->setActive(!formShows && !statusShows);
}

// Returns the message to show, or nothing when the name will do, and marks the field to match.
// When sign-up is closed it returns the reason and leaves the field alone, as the form is hidden
// then.
std::optional<std::string> TournamentRegisterViewController::validateForm() {
    if (!canRegister) return registerDisabledReason.value_or("无法报名");
    std::optional<std::string> message;
    const std::size_t length = core::Text::graphemeCount(teamName);
    // An empty name gets its own message. Otherwise one character fails, 2 to 20 pass and 21 fail.
    if (teamName.empty()) message = "请输入队伍名称";
    else if (length < shortestName || length > longestName) message = "队伍名称长度应在2-20个字符之间";
    // Text, visibility and border are written on success as well, which clears the marks of an
    // earlier error.
    teamNameErrorLabel->setText(message.value_or(""));
    teamNameErrorLabel->setHidden(!message);
    teamNameTextField->layer().setBorderColor(message ? AppColors::error() : AppColors::border());
    return message;
}

// ---- Actions -----------------------------------------------------------------------------------

// The button keeps the state of its last refresh while the player types.
void TournamentRegisterViewController::teamNameChanged() {
    // Stored first, since validateForm judges `teamName` and not the field.
    teamName = teamNameTextField->text();
    validateForm();
}

void TournamentRegisterViewController::submitRegistration() {
    if (isSubmitting) return;
    // Checked again on the tap: the name may have changed since the button was last refreshed, so
    // an enabled button doesn't prove that it is valid.
    if (std::optional<std::string> message = validateForm()) {
        Toast::showError(*message, *view());
        return;
    }
    isSubmitting = true;
    // Set by hand and not through updateSubmitButtonState, which would put the usual title back in
    // place of the progress text.
    submitButton->setEnabled(false);
    submitButton->setTitle("提交中...");
    core::DispatchQueue::main().asyncAfter(1.0, whileAlive(*this, [this] {
                                               // Lowered once the submission is over; left up, it
                                               // would make the cancel button on the status card do
                                               // nothing.
                                               isSubmitting = false;
                                               registrationStatus = RegistrationStatus::pending;
                                               canRegister = false;
                                               registerDisabledReason = "报名审核中";
                                               updateUIForRegistrationStatus();
                                               Toast::showSuccess("报名成功，等待审核", *view());
                                               // Held strongly, unlike the file's other delays: the
                                               // screen stays alive for the two seconds in which
                                               // the success message can be read. The navigation
                                               // controller is asked for only then and tested for
                                               // null, as the screen may have left it by that time.
                                               auto screen = shared_from_this();
                                               core::DispatchQueue::main().asyncAfter(2.0, [screen] {
                                                   if (ui::NavigationController* navigation =
                                                           screen->navigationController())
                                                       navigation->popViewController(true);
                                               });
                                           }));
}

void TournamentRegisterViewController::cancelRegistration() {
    // A cancellation can't start while a submission or another cancellation is running.
    if (isSubmitting) return;
    auto alert = ui::AlertController::make("取消报名", "确定要取消本次赛事报名吗？");
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // Nothing changes until the player confirms. The alert's action holds a bare `this`, so it is
    // wrapped to do nothing if the controller has gone.
    auto onTap = whileAlive(*this, [this](ui::AlertAction&) { performCancelRegistration(); });
    alert->addAction(ui::AlertAction::make("确定", ui::AlertActionStyle::Destructive, std::move(onTap)));
    present(alert, true);
}

void TournamentRegisterViewController::performCancelRegistration() {
    isSubmitting = true;
    // Disabled for the second that the cancellation takes, so that it can't be asked for twice.
    cancelButton->setEnabled(false);
    core::DispatchQueue::main().asyncAfter(1.0, whileAlive(*this, [this] {
                                               // Must be lowered before the refresh below:
                                               // updateSubmitButtonState reads it and would
                                               // otherwise leave the submit button disabled on the
                                               // returned form.
                                               isSubmitting = false;
                                               // The name and the members are kept, so the form
                                               // comes back filled in. With "星辰战队" still stored,
                                               // its length of 4 enables the submit button at once.
                                               registrationStatus = RegistrationStatus::none;
                                               canRegister = true;
                                               registerDisabledReason.reset();
                                               // Ready for the registration that may follow.
                                               cancelButton->setEnabled(true);
                                               updateUIForRegistrationStatus();
                                               Toast::showSuccess("取消报名成功", *view());
                                           }));
}
