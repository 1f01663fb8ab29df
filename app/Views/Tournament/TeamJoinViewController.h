#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "Views/Tournament/ExistingTeam.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class Button;
class ScrollView;
class SegmentedControl;
class StackView;
class TextField;
class TextView;
} // namespace ui

// "报名参赛": enters a tournament as a team, either with a team of the tournament's list (or one
// found by name or id) or with a new team made on the spot. The chosen row shows the choice; the
// list scrolls; an empty list says so, and a list that could not be loaded says what went wrong,
// with a retry, while no list has come. Shown again, the list shown is read again quietly, the
// choice staying on its team. A sign-up that runs ignores further submits, and a team made before a
// failed join is the one joined on the next try, unless the form has changed since: then the team
// as now typed is made. A successful join leaves the screen, and ignores submits meanwhile. The
// opener sets `tournamentId` before the view loads.
class TeamJoinViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    TeamJoinViewController();
    ~TeamJoinViewController() override;

    int64_t tournamentId = 0;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void setupExistingTeamCard();
    void setupCreateTeamCard();
    void setupSubmitButton();
    void updateCardVisibility();
    void loadExistingTeams();
    // Reads the tournament's teams, or those `search` finds; `saysFailure`: a failure is told (a
    // search the user asked for).
    void readList(std::optional<std::string> search, bool saysFailure);
    void showTeams(std::vector<TeamJoin::ExistingTeam> teams);
    void modeChanged();
    void searchTapped();
    void submitTapped();
    void createAndJoinTeam(std::string name, std::optional<std::string> description, int maxMembers);
    void joinTeam(int64_t teamId);
    void setSubmitting(bool submitting);

    bool isExistingTeam = true;
    std::vector<TeamJoin::ExistingTeam> existingTeams;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::View> existingTeamCard;
    std::shared_ptr<ui::TextField> teamSearchField;
    std::shared_ptr<ui::Button> searchButton;
    std::shared_ptr<ui::TableView> teamListTableView;
    std::shared_ptr<EmptyStateView> listEmptyView;
    std::shared_ptr<ErrorView> listErrorView;
    std::shared_ptr<ui::View> createTeamCard;
    std::shared_ptr<ui::TextField> teamNameField;
    std::shared_ptr<ui::TextView> teamDescField;
    std::shared_ptr<ui::TextField> memberCountField;
    std::shared_ptr<ui::Button> submitButton;
    // The search whose teams the list shows; none: the tournament's own. Shown again, it is read again.
    std::optional<std::string> listSearch;
    // Reads of the list started, and whether one has answered (the list shows a list, maybe empty).
    uint64_t listReads = 0;
    bool listAnswered = false;
    // Every load and search supersedes the one before: the reply of an earlier one is dropped.
    LoadBinding listLoad;
    // A sign-up is on its way, or went through (the screen is leaving).
    bool isSubmitting = false;
    // The team a create made whose join has not gone through yet, with what it was made of.
    struct CreatedTeam {
        int64_t id = 0;
        std::string name;
        std::optional<std::string> description;
        int maxMembers = 0;
    };
    std::optional<CreatedTeam> createdTeam;
};
