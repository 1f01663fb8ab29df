/*
 * Signs a team up for a tournament, either one picked from a list or one created on the spot.
 * viewDidLoad builds both cards and starts the first list read, so the tournament id has to be set
 * by then. List replies pass through readList into showTeams, which replaces the rows the table
 * reads and puts the user's choice back. submitTapped validates the input of the visible card and
 * ends in joinTeam, directly or after a create request. The submitting flag spans that whole
 * chain, and the created team is remembered between the two requests so that a failed join can be
 * retried.
 */
#include "Views/Tournament/TeamJoinViewController.h"

#include <charconv>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/Endpoints/TournamentEndpoints.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/ListBinding.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tournament/ExistingTeamCell.h"
#include "Views/Tournament/TournamentStyle.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

using TeamJoin::ExistingTeam;
using TeamJoin::ExistingTeamCell;

namespace {

// Fixed, so the card keeps its height however many teams arrive; longer lists scroll inside the
// table.
constexpr double teamListHeight = 210;

// A decimal integer with an optional leading sign and nothing else; none for anything more, less
// or too large.
std::optional<int> parseMemberCount(std::string_view text) {
    // from_chars accepts a leading minus but not a plus, so the plus is taken off first: "+12" is
    // parsed as "12".
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: "99999999999" sets the error because it overflows int, while "12a"
    // parses 12 without an error but stops before the end. A negative such as "-3" passes here and
    // is refused by submitTapped.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The caption comes back without a parent or constraints; the caller adds it to a view and then
// places it with anchors, which is why the autoresizing mask is turned off.
std::shared_ptr<ui::Label> makeCaption(const std::string& text) {
    auto caption = std::make_shared<ui::Label>();
    caption->setText(text);
    caption->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    caption->setTextColor(AppColors::textPrimary());
    caption->setTranslatesAutoresizingMaskIntoConstraints(false);
    return caption;
}

} // namespace

// Only creates the views. Handlers and the data source need weak_from_this and shared_from_this,
// which do not work until a shared_ptr owns the controller, so the wiring waits for viewDidLoad.
TeamJoinViewController::TeamJoinViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"加入已有战队", "创建新战队"})),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentStack(std::make_shared<ui::StackView>()),
      existingTeamCard(std::make_shared<ui::View>()),
      teamSearchField(std::make_shared<ui::TextField>()),
      searchButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      teamListTableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      listEmptyView(std::make_shared<EmptyStateView>()),
      listErrorView(std::make_shared<ErrorView>()),
      createTeamCard(std::make_shared<ui::View>()),
      teamNameField(std::make_shared<ui::TextField>()),
      teamDescField(std::make_shared<ui::TextView>()),
      memberCountField(std::make_shared<ui::TextField>()),
      submitButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

TeamJoinViewController::~TeamJoinViewController() = default;

// The controller must already be held by a shared_ptr here, because the setup calls
// shared_from_this, which throws otherwise.
void TeamJoinViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

// ---- Layout ------------------------------------------------------------------------------------

void TeamJoinViewController::setupViews() {
    setTitle("报名参赛");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());

    // Segment 0 matches the initial value of isExistingTeam; change one and the other has to
    // follow, or the control and the visible card disagree until the first tap.
    segmentedControl->setSelectedSegmentIndex(0);
    TournamentStyle::styleSegments(*segmentedControl);
    // The controller owns the control, and the handler holds only a weak reference and a plain
    // pointer back, so the two do not keep each other alive.
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { modeChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);

    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView);
    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(16);
    fillScrollColumn(*scrollView, *contentStack, {.top = 8, .left = 16, .bottom = 8, .right = 16});
    // The mode switch sits outside the scroll view and stays in place while the cards scroll
    // beneath it.
    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        scrollView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 8),
        scrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
    KeyboardAvoidance::insetContent(*this, scrollView);

    // The order of these calls is the order in the stack: the two cards, then the submit button.
    // Visibility is settled last, once both cards are in place.
    setupExistingTeamCard();
    setupCreateTeamCard();
    setupSubmitButton();
    updateCardVisibility();
}

// Builds the search row and the table, lays the two placeholders over the table, and finally
// starts the first read, whose reply fills these views.
void TeamJoinViewController::setupExistingTeamCard() {
    existingTeamCard->setBackgroundColor(AppColors::surface());
    existingTeamCard->layer().setCornerRadius(12);

    TournamentStyle::styleField(*teamSearchField, "输入战队名称或ID搜索", AppColors::surfaceVariant());
    teamSearchField->setReturnKeyType(ui::ReturnKeyType::Search);
    searchButton->setTitle("搜索");
    searchButton->setTitleColor(ui::Color::white());
    searchButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    searchButton->setBackgroundColor(AppColors::primaryDark());
    searchButton->layer().setCornerRadius(8);
    searchButton->addTarget(
        weak_from_this(), [this](ui::Control&) { searchTapped(); }, ui::ControlEvent::TouchUpInside);

    // One cast pointer to the concrete class serves both table roles. The table gets weak
    // references because this controller owns it, and strong ones would form a cycle.
    auto self = std::static_pointer_cast<TeamJoinViewController>(shared_from_this());
    teamListTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    teamListTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    teamListTableView->setBackgroundColor(ui::Color::clear());
    teamListTableView->setSeparatorColor(AppColors::divider());
    teamListTableView->setRowHeight(ExistingTeamCell::rowHeight);
    teamListTableView->registerClass<ExistingTeamCell>(ExistingTeamCell::reuseIdentifier);

    // In the list's place: no team to choose, or the list could not be loaded (why, with a retry),
    // while no list has come. Shown again, the list shown (the tournament's or the last search's) is
    // read again quietly.
    listEmptyView->configure(ui::Image::systemName("person.3"), "暂无战队", std::string("可搜索战队，或创建新战队"));
    // Starts hidden so that "no teams" is not claimed before a reply; showTeams decides from then
    // on.
    listEmptyView->setHidden(true);
    // The reload repeats listSearch, the search behind the rows on show, and not whatever is in
    // the search field, which may be half typed. The content test uses listAnswered rather than
    // the number of rows, so an empty reply still counts as a list.
    listLoad.attach(*this,
                    {.reload = [this] { readList(listSearch, false); }, .hasContent = [this] { return listAnswered; }},
                    {.errorView = listErrorView,
                     .content = {teamListTableView},
                     .loadingOverlay = false,
                     .failureToast = false,
                     .errorSaysWhy = true,
                     .readAgainWhenShown = true});

    // The braced list needs one element type, hence the casts to the base view. The placeholders
    // are added after the table, so they lie in front of it.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(teamSearchField), std::static_pointer_cast<ui::View>(searchButton),
          std::static_pointer_cast<ui::View>(teamListTableView), std::static_pointer_cast<ui::View>(listEmptyView),
          std::static_pointer_cast<ui::View>(listErrorView)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        existingTeamCard->addSubview(part);
    }
    // Pinned to the table's four edges, so switching between list and placeholder never changes
    // the card's height.
    for (const std::shared_ptr<ui::View>& placeholder :
         {std::static_pointer_cast<ui::View>(listEmptyView), std::static_pointer_cast<ui::View>(listErrorView)})
        ui::LayoutConstraint::activate({
            placeholder->topAnchor().constraintEqualTo(teamListTableView->topAnchor()),
            placeholder->leadingAnchor().constraintEqualTo(teamListTableView->leadingAnchor()),
            placeholder->trailingAnchor().constraintEqualTo(teamListTableView->trailingAnchor()),
            placeholder->bottomAnchor().constraintEqualTo(teamListTableView->bottomAnchor()),
        });
    // The search field has no width of its own and takes what the button leaves: in a card 343
    // wide that is 343 - 16 - 8 - 70 - 16 = 233.
    ui::LayoutConstraint::activate({
        teamSearchField->topAnchor().constraintEqualTo(existingTeamCard->topAnchor(), 16),
        teamSearchField->leadingAnchor().constraintEqualTo(existingTeamCard->leadingAnchor(), 16),
        teamSearchField->heightAnchor().constraintEqualToConstant(44),
        searchButton->leadingAnchor().constraintEqualTo(teamSearchField->trailingAnchor(), 8),
        searchButton->trailingAnchor().constraintEqualTo(existingTeamCard->trailingAnchor(), -16),
        searchButton->topAnchor().constraintEqualTo(teamSearchField->topAnchor()),
        searchButton->widthAnchor().constraintEqualToConstant(70),
        searchButton->heightAnchor().constraintEqualToConstant(44),
        teamListTableView->topAnchor().constraintEqualTo(teamSearchField->bottomAnchor(), 12),
        teamListTableView->leadingAnchor().constraintEqualTo(existingTeamCard->leadingAnchor(), 16),
        teamListTableView->trailingAnchor().constraintEqualTo(existingTeamCard->trailingAnchor(), -16),
        teamListTableView->heightAnchor().constraintEqualToConstant(teamListHeight),
    });
    // Gives way while the card is hidden in the other mode and takes no room.
    auto cardBottom = teamListTableView->bottomAnchor().constraintEqualTo(existingTeamCard->bottomAnchor(), -16);
    // One step below required, so it still sets the height of a visible card, 16 + 44 + 12 + 210 +
    // 16 = 298, yet can be broken without a conflict. The priority is set before the constraint is
    // activated.
    cardBottom->setPriority(999);
    cardBottom->setActive(true);
    contentStack->addArrangedSubview(existingTeamCard);
    // Comes last because the reply touches the table and the empty view, and goes through the
    // binding attached above.
    loadExistingTeams();
}

// Lays out three caption and field pairs from a small table, each hung below the one before, so a
// new input is mostly a new entry in that table.
void TeamJoinViewController::setupCreateTeamCard() {
    createTeamCard->setBackgroundColor(AppColors::surface());
    createTeamCard->layer().setCornerRadius(12);

    TournamentStyle::styleField(*teamNameField, "输入战队名称 (2-20字符)", AppColors::surfaceVariant());
    teamDescField->setFont(ui::Font::systemFont(14));
    teamDescField->setTextColor(AppColors::textPrimary());
    teamDescField->setBackgroundColor(AppColors::surfaceVariant());
    teamDescField->layer().setCornerRadius(8);
    teamDescField->setTextContainerInset({12, 8, 12, 8});
    // A hint, not a text: an untouched box describes nothing.
    setPlaceholder(*teamDescField, "介绍你的战队...");
    TextViewPlaceholder::of(*teamDescField)->setTextColor(AppColors::textTertiary());
    TournamentStyle::styleField(*memberCountField, "输入成员人数", AppColors::surfaceVariant());
    // This only picks the keyboard; other text can still get in, by pasting for instance, so
    // submitTapped parses the count strictly.
    memberCountField->setKeyboardType(ui::KeyboardType::NumberPad);

    struct Input {
        const char* caption;
        std::shared_ptr<ui::View> field;
        double height;
    };
    const Input inputs[] = {
        {"战队名称", teamNameField, 44}, {"战队简介", teamDescField, 80}, {"成员人数", memberCountField, 44}};
    // The field of the previous row, null for the first one. The first caption therefore hangs 16
    // below the card's top, and later ones 16 below the field above them.
    std::shared_ptr<ui::View> above;
    for (const Input& input : inputs) {
        auto caption = makeCaption(input.caption);
        createTeamCard->addSubview(caption);
        input.field->setTranslatesAutoresizingMaskIntoConstraints(false);
        createTeamCard->addSubview(input.field);
        ui::LayoutConstraint::activate({
            above ? caption->topAnchor().constraintEqualTo(above->bottomAnchor(), 16)
                  : caption->topAnchor().constraintEqualTo(createTeamCard->topAnchor(), 16),
            caption->leadingAnchor().constraintEqualTo(createTeamCard->leadingAnchor(), 16),
            input.field->topAnchor().constraintEqualTo(caption->bottomAnchor(), 8),
            input.field->leadingAnchor().constraintEqualTo(createTeamCard->leadingAnchor(), 16),
            input.field->trailingAnchor().constraintEqualTo(createTeamCard->trailingAnchor(), -16),
            input.field->heightAnchor().constraintEqualToConstant(input.height),
        });
        above = input.field;
    }
    // Closes the card under its last field. With the three rows the height is 256 plus the heights
    // of the captions; an input added after the member count has to take over this constraint.
    auto cardBottom = memberCountField->bottomAnchor().constraintEqualTo(createTeamCard->bottomAnchor(), -16);
    cardBottom->setPriority(999);
    cardBottom->setActive(true);
    contentStack->addArrangedSubview(createTeamCard);
}

// One button serves both modes: it follows the cards in the stack, and submitTapped looks at the
// mode when it is tapped.
void TeamJoinViewController::setupSubmitButton() {
    submitButton->setTitle("确认报名");
    submitButton->setTitleColor(ui::Color::white());
    submitButton->titleLabel().setFont(ui::Font::boldSystemFont(18));
    submitButton->setBackgroundColor(AppColors::primaryDark());
    submitButton->layer().setCornerRadius(10);
    submitButton->heightAnchor().constraintEqualToConstant(50)->setActive(true);
    submitButton->addTarget(
        weak_from_this(), [this](ui::Control&) { submitTapped(); }, ui::ControlEvent::TouchUpInside);
    contentStack->addArrangedSubview(submitButton);
}

// Exactly one card shows at a time. The other is hidden, not cleared, so typed text survives a
// change of mode.
void TeamJoinViewController::updateCardVisibility() {
    existingTeamCard->setHidden(!isExistingTeam);
    createTeamCard->setHidden(isExistingTeam);
}

// ---- Team list ---------------------------------------------------------------------------------

// The tournament's own teams.
void TeamJoinViewController::loadExistingTeams() { readList(std::nullopt, false); }

// The tournament's teams, or those `search` finds. Only the latest read counts; a failure keeps the
// list shown, and a search the user asked for says it failed.
void TeamJoinViewController::readList(std::optional<std::string> search, bool saysFailure) {
    // Numbers this read so that a late failure can be recognised. If read 2 fails after read 3 has
    // started, 2 no longer equals listReads and no toast appears for a search the user has already
    // replaced.
    const uint64_t read = ++listReads;
    // A search sends no tournament id, so it is not limited to the tournament's own list.
    const Params query = search ? Params{{"search", *search}} : Params{{"tournament_id", tournamentId}};
    // listSearch changes only when teams arrive, together with the rows. After a failed search it
    // still names the list on screen, and that is the one a later reload repeats.
    auto shown = listLoad.read([this, search](std::vector<ExistingTeam> teams) {
        listSearch = search;
        showTeams(std::move(teams));
    });
    NetworkService::request<std::vector<ExistingTeam>>(
        "/teams", "GET", query, listOf(TeamJoin::readExistingTeam),
        whileAlive(*this, [this, read, saysFailure,
                           shown = std::move(shown)](Result<std::vector<ExistingTeam>> result) mutable {
            // Noted before the result is moved into the binding, since it must not be examined
            // afterwards.
            const bool failed = !result;
            shown(std::move(result));
            if (failed && saysFailure && read == listReads) Toast::showError("搜索失败", *view());
        }));
}

// The choice stays on its team while the team is listed: a list read again does not undo it.
void TeamJoinViewController::showTeams(std::vector<ExistingTeam> teams) {
    // The choice is carried over by team id, because rows can move between replies: a chosen team
    // 7 in row 3 may come back in row 0. The id is copied out before the vector is replaced, as
    // the pointer into the old rows does not outlive it.
    const std::optional<ui::IndexPath> chosen = teamListTableView->indexPathForSelectedRow();
    const ExistingTeam* chosenTeam = chosen ? ListBinding::row(existingTeams, chosen->row) : nullptr;
    const std::optional<int64_t> chosenId = chosenTeam ? std::optional(chosenTeam->id) : std::nullopt;
    // The new rows must be in place before reloadData, since the table's questions are answered
    // from this vector.
    existingTeams = std::move(teams);
    // Never set back to false: once a list has come, later failures leave it on show.
    listAnswered = true;
    teamListTableView->reloadData();
    // Runs only if a team was chosen. When that team is missing from the new list no row is
    // selected here. The selection is made without animation or scrolling, so a quiet refresh does
    // not move the list.
    for (std::size_t row = 0; chosenId && row < existingTeams.size(); ++row)
        if (existingTeams[row].id == *chosenId)
            teamListTableView->selectRow(ui::IndexPath{0, static_cast<int>(row)}, false,
                                         ui::TableViewScrollPosition::None);
    listEmptyView->setHidden(!existingTeams.empty());
}

int TeamJoinViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(existingTeams.size());
}

// The static cast relies on ExistingTeamCell being the class registered under this identifier. If
// there is no team for the row, the cell is returned without being configured.
std::shared_ptr<ui::TableViewCell> TeamJoinViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<ExistingTeamCell>(
        table.dequeueReusableCell(ExistingTeamCell::reuseIdentifier, indexPath));
    if (const ExistingTeam* team = ListBinding::row(existingTeams, indexPath.row)) cell->configure(*team);
    return cell;
}

// The same constant is given to setRowHeight during setup; keep the two in step.
double TeamJoinViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return ExistingTeamCell::rowHeight; }

// ---- Actions -----------------------------------------------------------------------------------

void TeamJoinViewController::modeChanged() {
    // Index 0 means an existing team, and every other value selects the create form.
    isExistingTeam = segmentedControl->selectedSegmentIndex() == 0;
    updateCardVisibility();
}

// By name or id among all teams; the text goes as a query item, so any text makes one request.
void TeamJoinViewController::searchTapped() {
    // The text is used exactly as typed, so spaces alone still make a search. An empty field
    // returns to the tournament's teams, and that read shows no failure toast.
    const std::string text = teamSearchField->text();
    if (text.empty()) {
        loadExistingTeams();
        return;
    }
    readList(text, true);
}

// Checks the visible mode's input in order and stops at the first problem with a toast; no request
// is sent until everything it needs is present.
void TeamJoinViewController::submitTapped() {
    // Guards the handler itself in addition to the disabled button, so a second call during a
    // sign-up starts no second chain.
    if (isSubmitting) return;
    if (isExistingTeam) {
        // The table's selection is the only record of the choice, so it is read at the moment of
        // the tap and mapped to a team through the current rows.
        const std::optional<ui::IndexPath> chosen = teamListTableView->indexPathForSelectedRow();
        const ExistingTeam* team = chosen ? ListBinding::row(existingTeams, chosen->row) : nullptr;
        if (!team) {
            Toast::showError("请选择一个战队", *view());
            return;
        }
        joinTeam(team->id);
        return;
    }
    const std::string name = teamNameField->text();
    // Counts characters as the user sees them, not bytes: "战队" is 2 here although it takes 6 bytes
    // in UTF-8.
    if (core::Text::graphemeCount(name) < 2) {
        Toast::showError("请输入战队名称", *view());
        return;
    }
    const std::optional<int> memberCount = parseMemberCount(memberCountField->text());
    // An empty field or "3人" gives no number, while "0" and "-3" do parse and are stopped by the
    // lower bound.
    if (!memberCount || *memberCount < 1) {
        Toast::showError("请输入有效的成员人数", *view());
        return;
    }
    const std::string& description = teamDescField->text();
    createAndJoinTeam(name, description.empty() ? std::nullopt : std::optional<std::string>(description), *memberCount);
}

// A team made before a join that failed is joined again rather than made twice, as long as the
// form still says what it was made of; what the user typed since is what the team is made of.
void TeamJoinViewController::createAndJoinTeam(std::string name, std::optional<std::string> description,
                                               int maxMembers) {
    // All three values must match. If a team of 5 was created and its join failed, an unchanged
    // form joins that team again, while changing the count to 6 creates another one, which then
    // replaces the remembered team.
    if (createdTeam && createdTeam->name == name && createdTeam->description == description &&
        createdTeam->maxMembers == maxMembers) {
        joinTeam(createdTeam->id);
        return;
    }
    setSubmitting(true);
    // Copies the form values before the call below moves them away, and records what was sent
    // rather than what the fields hold when the reply comes. The id stays 0 until then.
    CreatedTeam made{0, name, description, maxMembers};
    NetworkService::createTeam(std::move(name), std::move(description), maxMembers, tournamentId,
                               whileAlive(*this, [this, made = std::move(made)](Result<int64_t>&& result) mutable {
                                   if (!result) {
                                       // No team came of this attempt, so createdTeam is left as
                                       // it was and the button is released for another try.
                                       setSubmitting(false);
                                       Toast::showError(result.error().localizedDescription(), *view());
                                       return;
                                   }
                                   made.id = *result;
                                   // Stored before the join starts, so that a failed join finds
                                   // the team on the next submit. Submitting stays on between the
                                   // two requests.
                                   createdTeam = std::move(made);
                                   joinTeam(*result);
                               }));
}

// The last step of every sign-up. It turns submitting on itself because two of its three callers
// come straight from a tap; after a create the flag is already set and setting it again changes
// nothing.
void TeamJoinViewController::joinTeam(int64_t teamId) {
    setSubmitting(true);
    NetworkService::joinTournament(tournamentId, teamId, whileAlive(*this, [this](Result<bool>&& result) {
                                       if (!result) {
                                           // createdTeam is deliberately kept here: it lets the
                                           // next submit skip the create request.
                                           setSubmitting(false);
                                           Toast::showError(result.error().localizedDescription(), *view());
                                           return;
                                       }
                                       // Entered: the submit stays off while the screen leaves, so
                                       // no tap signs up again.
                                       createdTeam.reset();
                                       Toast::showSuccess("报名成功！", *view());
                                       if (ui::NavigationController* navigation = navigationController())
                                           navigation->popViewController(true);
                                   }));
}

// Keeps the flag and the button in step, so change them only through here. Each failed request has
// to call this with false, or the form stays locked.
void TeamJoinViewController::setSubmitting(bool submitting) {
    isSubmitting = submitting;
    submitButton->setEnabled(!submitting);
}
