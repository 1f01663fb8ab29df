/*
 * Shows the page of one team: header, figures, member list and a button that opens its management
 * screen. viewDidLoad builds the views and starts the first request, and each later appearance
 * starts another. A good reply goes to show, which stores the team and fills the page; a failed
 * one leaves a stored team in place. That stored optional is the state the parts share: the table
 * takes its rows from it, and the load helper asks it whether there is content to keep. teamId
 * goes into the request and the management screen, so it must be set before the view loads.
 */
#include "Views/Tournament/TeamDetailViewController.h"

#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Navigation/Screens/Tournament.h"
#include "Services/NetworkService.h"
#include "Utils/CharacterText.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/FigureFit.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/TeamMemberCell.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

using TeamDetail::TeamMemberCell;

// Makes the views and nothing more. The wiring that uses shared_from_this and weak_from_this waits
// for viewDidLoad, because neither gives a usable pointer before a shared_ptr owns the controller.
TeamDetailViewController::TeamDetailViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentStack(std::make_shared<ui::StackView>()),
      logoContainer(std::make_shared<ui::View>()),
      logoLabel(std::make_shared<ui::Label>()),
      teamNameLabel(std::make_shared<ui::Label>()),
      teamDescLabel(std::make_shared<ui::Label>()),
      statsCard(std::make_shared<ui::View>()),
      winsLabel(std::make_shared<ui::Label>()),
      lossesLabel(std::make_shared<ui::Label>()),
      rankingLabel(std::make_shared<ui::Label>()),
      membersTitleLabel(std::make_shared<ui::Label>()),
      membersTableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      noMembersLabel(std::make_shared<ui::Label>()),
      errorView(std::make_shared<ErrorView>()),
      manageButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

TeamDetailViewController::~TeamDetailViewController() = default;

void TeamDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Comes before the request, since handling a reply uses membersHeight, which is null until
    // setupMembers has run.
    setupViews();
    loadTeam();
}

void TeamDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Back from the captain's tools, the team is read again: its name, members and roles may have
    // changed there.
    if (hasAppeared) loadTeam();
    // Set after the test, so the first appearance sends no second request beside the one
    // viewDidLoad has just started. From the second appearance on, the test holds.
    hasAppeared = true;
}

// ---- Layout ------------------------------------------------------------------------------------

void TeamDetailViewController::setupViews() {
    setTitle("战队详情");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentStack,
                    {.left = 16, .right = 16});
    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(16);
    contentStack->setAlignment(ui::StackView::Alignment::Fill);

    // The stack shows its parts in the order they are added: header, error view, figures, members,
    // then the button. Moving one of these calls moves its part on the page.
    setupHeader();
    errorView->configure(EmptyStateStrings::loadingFailed);
    // A team already shown stays on a failure; without one, the error view takes the page.
    load.attach(*this,
                {.reload =
                     [this] {
                         // A retry brings the parts back at once, before any reply. If it fails
                         // too and still no team is stored, loadTeam hides them again.
                         showTeamParts(true);
                         loadTeam();
                     },
                 .hasContent = [this] { return team.has_value(); }},
                {.errorView = errorView, .loadingOverlay = false});
    // The logo circle is not among the parts that showTeamParts hides, so the error view appears
    // right beneath it.
    contentStack->addArrangedSubview(errorView);
    setupStatsCard();
    setupMembers();

    manageButton->setTitle("管理战队");
    manageButton->setTitleColor(ui::Color::white());
    manageButton->titleLabel().setFont(ui::Font::boldSystemFont(18));
    manageButton->setBackgroundColor(AppColors::primaryDark());
    manageButton->layer().setCornerRadius(10);
    // Below required, so that the stack folds the entry away while no team shows.
    const std::shared_ptr<ui::LayoutConstraint> manageHeight =
        manageButton->heightAnchor().constraintEqualToConstant(50);
    manageHeight->setPriority(999);
    manageHeight->setActive(true);
    // Neither the weak pointer nor the captured this owns the controller, so the button it holds
    // does not keep it alive in a cycle.
    manageButton->addTarget(
        weak_from_this(), [this](ui::Control&) { manageTapped(); }, ui::ControlEvent::TouchUpInside);
    contentStack->addArrangedSubview(manageButton);
}

// The logo circle sits centred 16 points below the top; the name and description span the column.
void TeamDetailViewController::setupHeader() {
    // The stack stretches its parts to the full column width. The row takes that stretching, so
    // the circle inside can keep its 80 points and stay centred.
    auto logoRow = std::make_shared<ui::View>();
    logoContainer->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 80-point side, for a full circle.
    logoContainer->layer().setCornerRadius(40);
    logoContainer->setTranslatesAutoresizingMaskIntoConstraints(false);
    logoRow->addSubview(logoContainer);
    logoLabel->setFont(ui::Font::boldSystemFont(32));
    logoLabel->setTextColor(AppColors::textSecondary());
    logoLabel->setTextAlignment(ui::TextAlignment::Center);
    logoLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    logoContainer->addSubview(logoLabel);
    // Top gap and circle together give the row its height, 16 + 80 = 96 points; no height is set
    // on the row itself.
    ui::LayoutConstraint::activate({
        logoContainer->topAnchor().constraintEqualTo(logoRow->topAnchor(), 16),
        logoContainer->bottomAnchor().constraintEqualTo(logoRow->bottomAnchor()),
        logoContainer->centerXAnchor().constraintEqualTo(logoRow->centerXAnchor()),
        logoContainer->widthAnchor().constraintEqualToConstant(80),
        logoContainer->heightAnchor().constraintEqualToConstant(80),
        logoLabel->centerXAnchor().constraintEqualTo(logoContainer->centerXAnchor()),
        logoLabel->centerYAnchor().constraintEqualTo(logoContainer->centerYAnchor()),
    });
    contentStack->addArrangedSubview(logoRow);

    teamNameLabel->setFont(ui::Font::boldSystemFont(22));
    teamNameLabel->setTextColor(AppColors::textPrimary());
    teamNameLabel->setTextAlignment(ui::TextAlignment::Center);
    teamNameLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    contentStack->addArrangedSubview(teamNameLabel);

    teamDescLabel->setFont(ui::Font::systemFont(14));
    teamDescLabel->setTextColor(AppColors::textSecondary());
    teamDescLabel->setTextAlignment(ui::TextAlignment::Center);
    // Zero lifts the line limit, so a long description wraps in full and pushes the rest of the
    // page down.
    teamDescLabel->setNumberOfLines(0);
    contentStack->addArrangedSubview(teamDescLabel);
}

void TeamDetailViewController::setupStatsCard() {
    statsCard->setBackgroundColor(AppColors::surface());
    statsCard->layer().setCornerRadius(12);
    // Below required, so that the stack may fold the card away while a failed load stands.
    const std::shared_ptr<ui::LayoutConstraint> statsHeight = statsCard->heightAnchor().constraintEqualToConstant(80);
    statsHeight->setPriority(999);
    statsHeight->setActive(true);
    winsLabel->setTextColor(AppColors::success());
    lossesLabel->setTextColor(AppColors::danger());
    rankingLabel->setTextColor(AppColors::accentGold());
    // The three value labels are fields that show writes to later; makeStatColumn styles and
    // places them, while their colours are set here.
    auto columns = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        makeStatColumn("胜场", winsLabel), makeStatColumn("败场", lossesLabel), makeStatColumn("排名", rankingLabel)});
    columns->setAxis(ui::LayoutAxis::Horizontal);
    columns->setDistribution(ui::StackView::Distribution::FillEqually);
    // Room between the columns, so that long figures never run into one.
    columns->setSpacing(12);
    columns->setTranslatesAutoresizingMaskIntoConstraints(false);
    statsCard->addSubview(columns);
    // The insets of 12 above and below leave a column 56 of the card's 80 points for caption, gap
    // and figure.
    ui::LayoutConstraint::activate({
        columns->topAnchor().constraintEqualTo(statsCard->topAnchor(), 12),
        columns->bottomAnchor().constraintEqualTo(statsCard->bottomAnchor(), -12),
        columns->leadingAnchor().constraintEqualTo(statsCard->leadingAnchor(), 8),
        columns->trailingAnchor().constraintEqualTo(statsCard->trailingAnchor(), -8),
    });
    contentStack->addArrangedSubview(statsCard);
}

// A caption at the top and its value 4 points below, reaching the column's bottom.
std::shared_ptr<ui::View> TeamDetailViewController::makeStatColumn(const std::string& title,
                                                                   const std::shared_ptr<ui::Label>& label) {
    // The caption is held by its column alone and does not change afterwards, so it needs no
    // field.
    auto column = std::make_shared<ui::View>();
    auto caption = std::make_shared<ui::Label>();
    caption->setText(title);
    caption->setFont(ui::Font::systemFont(12));
    caption->setTextColor(AppColors::textTertiary());
    caption->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::boldSystemFont(24));
    label->setTextAlignment(ui::TextAlignment::Center);
    // A figure wider than its column is drawn smaller, whole: a cut figure reads as another one.
    fitFigure(*label);
    for (const auto& part : {caption, label}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        column->addSubview(part);
    }
    // The figure is pinned to both sides of the column, which gives it a fixed width to shrink
    // into. The caption is centred and merely kept from growing wider than the column.
    ui::LayoutConstraint::activate({
        caption->topAnchor().constraintEqualTo(column->topAnchor()),
        caption->centerXAnchor().constraintEqualTo(column->centerXAnchor()),
        caption->widthAnchor().constraintLessThanOrEqualTo(column->widthAnchor()),
        label->topAnchor().constraintEqualTo(caption->bottomAnchor(), 4),
        label->bottomAnchor().constraintEqualTo(column->bottomAnchor()),
        label->leadingAnchor().constraintEqualTo(column->leadingAnchor()),
        label->trailingAnchor().constraintEqualTo(column->trailingAnchor()),
    });
    return column;
}

void TeamDetailViewController::setupMembers() {
    membersTitleLabel->setText("战队成员");
    membersTitleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    membersTitleLabel->setTextColor(AppColors::textPrimary());
    contentStack->addArrangedSubview(membersTitleLabel);

    membersTableView->setBackgroundColor(ui::Color::clear());
    membersTableView->setSeparatorColor(AppColors::divider());
    // show multiplies the same constant by the member count, so a row height changed in one place
    // only would cut off rows or leave a gap.
    membersTableView->setRowHeight(memberRowHeight);
    // The page's own scroll view does the scrolling, and a table that scrolled as well would
    // compete with it for the same drag.
    membersTableView->setScrollEnabled(false);
    membersTableView->registerClass<TeamMemberCell>(TeamMemberCell::reuseIdentifier);
    // shared_from_this gives a pointer to a base class, so it is cast back to this class before it
    // can become a data source. It is held weakly because the controller already owns the table.
    membersTableView->setDataSource(
        std::weak_ptr<ui::TableViewDataSource>(std::static_pointer_cast<TeamDetailViewController>(shared_from_this())));
    // As tall as its rows: the page scrolls to every member.
    membersHeight = membersTableView->heightAnchor().constraintEqualToConstant(0);
    // The height starts at 0 and stays there until show knows the member count, so the table takes
    // no room during the first load.
    membersHeight->setActive(true);
    contentStack->addArrangedSubview(membersTableView);

    noMembersLabel->setText("暂无成员");
    noMembersLabel->setFont(ui::Font::systemFont(14));
    noMembersLabel->setTextColor(AppColors::textTertiary());
    noMembersLabel->setTextAlignment(ui::TextAlignment::Center);
    // Hidden until a reply has come, because before that an empty list says nothing about the
    // team.
    noMembersLabel->setHidden(true);
    contentStack->addArrangedSubview(noMembersLabel);
}

// ---- Loading -----------------------------------------------------------------------------------

// Bare or in the envelope; handled only while the page is there, and only the latest reading.
void TeamDetailViewController::loadTeam() {
    // A return to the page or a retry can start a request while an older one still runs. Each call
    // begins anew on teamLoad, so a slow old reply cannot overwrite a newer one. The load member
    // is separate and deals with how a failure is shown.
    NetworkService::request<TeamDetail::TeamDetail>(
        "/teams/" + std::to_string(teamId), "GET", std::nullopt, TeamDetail::readTeamDetail,
        whileAlive(*this, teamLoad.begin([this](Result<TeamDetail::TeamDetail> result) {
            if (!result) {
                // With no team stored the labels have nothing to show and are hidden. With one, a
                // failed refresh leaves the last good team on the page.
                if (!team) showTeamParts(false);
                load.failed(result.error());
                return;
            }
            load.loaded();
            show(*result);
        })));
}

void TeamDetailViewController::show(const TeamDetail::TeamDetail& loaded) {
    // Stored before reloadData below, because the row count and the cells are read from this field
    // and not from the argument.
    team = loaded;
    showTeamParts(true);
    // Set here because showTeamParts(true) leaves this label alone: whether it shows depends on
    // the members and not just on having a team.
    noMembersLabel->setHidden(!loaded.members.empty());
    teamNameLabel->setText(loaded.name);
    teamDescLabel->setText(loaded.description.value_or("暂无简介"));
    logoLabel->setText(nameInitial(loaded.name));
    winsLabel->setText(std::to_string(loaded.wins));
    lossesLabel->setText(std::to_string(loaded.losses));
    // A ranking below 0 is none yet.
    rankingLabel->setText(loaded.ranking >= 0 ? "#" + std::to_string(loaded.ranking) : "-");
    // Three members make the table three row heights tall, and none make it 0, where the label for
    // an empty list takes over.
    membersHeight->setConstant(memberRowHeight * static_cast<double>(loaded.members.size()));
    membersTableView->reloadData();
}

// Hides or shows what depends on a loaded team. It is called with false only while no team is
// stored, so a page that has once been filled is not emptied by a later failure.
void TeamDetailViewController::showTeamParts(bool shown) {
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(teamNameLabel), std::static_pointer_cast<ui::View>(teamDescLabel),
          statsCard, std::static_pointer_cast<ui::View>(membersTitleLabel),
          std::static_pointer_cast<ui::View>(membersTableView)})
        part->setHidden(!shown);
    // A team that could not be had is not offered for management either.
    manageButton->setHidden(!shown);
    // One way only: the label is hidden along with the rest, but bringing the parts back does not
    // reveal it, as show decides that from the member count.
    if (!shown) noMembersLabel->setHidden(true);
}

// ---- Member list -------------------------------------------------------------------------------

int TeamDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // No rows until the first team has arrived, since the table may ask before then.
    return team ? static_cast<int>(team->members.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> TeamDetailViewController::cellForRowAt(ui::TableView& table,
                                                                          ui::IndexPath indexPath) {
    // The unchecked cast relies on setupMembers having registered TeamMemberCell under this same
    // identifier.
    auto cell =
        std::static_pointer_cast<TeamMemberCell>(table.dequeueReusableCell(TeamMemberCell::reuseIdentifier, indexPath));
    // Both the team and the row are tested, and a row that yields no member returns the cell
    // without configuring it.
    if (team)
        if (const TeamDetail::TeamMember* member = ListBinding::row(team->members, indexPath.row))
            cell->configure(*member);
    return cell;
}

// ---- Actions -----------------------------------------------------------------------------------

void TeamDetailViewController::manageTapped() {
    // Outside a navigation controller the tap does nothing. Coming back from the pushed screen
    // runs viewWillAppear, which reads the team again.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(Screens::makeTeamManage(teamId), true);
}
