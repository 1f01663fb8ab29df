#pragma once

#include <memory>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "Views/Match/MatchListPlaceholders.h"
#include "Views/Match/MatchTeam.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// "战队匹配": recruiting teams of one game (or all), in the system's colours, refreshed by a pull;
// each row names the game, the members, the win rate and the position sought. Choosing a game
// empties the list at once (no row of another game passes for its own) and only the load of the
// game chosen last counts; a failed pull keeps the rows shown and says why in a toast. Shown again,
// the game chosen is read again quietly. A list without rows says "暂无招募中的战队", or after a
// failure why, with a retry. A tap tells that team pages are still to come. No screen opens it.
class TeamMatchViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    TeamMatchViewController();
    ~TeamMatchViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadTeams();
    void gameChanged();
    void refreshData();

    std::shared_ptr<ui::SegmentedControl> gameSelector;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::vector<TeamMatch::MatchTeam> teams;
    MatchListPlaceholders placeholders;
    ListBinding list;
};
