#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ViewModels/LoadTicket.h"
#include "Views/Common/ListBinding.h"
#include "Views/Tournament/TeamRank.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class NetworkError;

// "赛事排行": the teams of one tournament as cards by the place the back end gives each, a medal
// for the first three places and "#" and the place beyond; teams without a place come last, in
// the order sent. A card opens the team's page. An empty list gives way to "暂无排行"; one that
// could not be loaded, to what went wrong and a retry. The opener sets `tournamentId` before the
// view loads; the rankings are read then, on a retry, and whenever the screen shows again (back
// from a team's page, whose captain may have renamed the team), the latest reading winning.
class TournamentRankingsViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    TournamentRankingsViewController();
    ~TournamentRankingsViewController() override;

    int64_t tournamentId = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadRankings();
    void show(std::vector<TournamentRankings::TeamRank> loaded);
    void showFailure(const NetworkError& error);

    std::vector<TournamentRankings::TeamRank> rankings;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    LoadTicket load;
    bool hasAppeared = false;
};
