#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ViewModels/LoadTicket.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Tournament/TeamDetail.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class Button;
class Label;
class LayoutConstraint;
class ScrollView;
class StackView;
} // namespace ui

// "战队详情": one esports team's letter logo, name and description, its wins, losses and ranking,
// all its members with their roles (the list is as tall as its rows; the page scrolls), and
// "管理战队", which opens the captain's tools for the same team at any time (before the reply too:
// the back end decides who may manage). The opener sets `teamId` before the view loads; the page
// reads the team when its view loads and again whenever it shows again (back from the captain's
// tools, which rename, re-role and add members), the latest reading winning; a failure shows as a
// toast and, while no team came, in place of the team with a retry. A team without members says so.
class ErrorView;

class TeamDetailViewController : public ui::ViewController, public ui::TableViewDataSource {
public:
    static constexpr double memberRowHeight = 60;

    TeamDetailViewController();
    ~TeamDetailViewController() override;

    int64_t teamId = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void setupHeader();
    void setupStatsCard();
    void setupMembers();
    std::shared_ptr<ui::View> makeStatColumn(const std::string& title, const std::shared_ptr<ui::Label>& label);
    void loadTeam();
    void show(const TeamDetail::TeamDetail& loaded);
    // The parts a team fills, shown (a team, or one on its way) or hidden (none could be loaded).
    void showTeamParts(bool shown);
    void manageTapped();

    std::optional<TeamDetail::TeamDetail> team;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::View> logoContainer;
    std::shared_ptr<ui::Label> logoLabel;
    std::shared_ptr<ui::Label> teamNameLabel;
    std::shared_ptr<ui::Label> teamDescLabel;
    std::shared_ptr<ui::View> statsCard;
    std::shared_ptr<ui::Label> winsLabel;
    std::shared_ptr<ui::Label> lossesLabel;
    std::shared_ptr<ui::Label> rankingLabel;
    std::shared_ptr<ui::Label> membersTitleLabel;
    std::shared_ptr<ui::TableView> membersTableView;
    std::shared_ptr<ui::LayoutConstraint> membersHeight;
    std::shared_ptr<ui::Label> noMembersLabel;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    // Only the reply of the latest reading is shown.
    LoadTicket teamLoad;
    bool hasAppeared = false;
    std::shared_ptr<ui::Button> manageButton;
};
