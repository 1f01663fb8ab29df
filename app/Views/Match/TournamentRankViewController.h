#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "Views/Match/MatchListPlaceholders.h"
#include "Views/Match/TeamRankItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

// "战队排行": one tournament's team standings in the order sent, in the system's colours: a medal
// for ranks 1 to 3 (by the rank sent) or the rank itself, the team, and "场次: 6 胜: 4 负: 2 积分:
// 12" under it. A row opens that team's page. Read once; empty standings say "暂无排行", a failure
// says why in the list's place, with a retry. No screen opens it.
class TournamentRankViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    explicit TournamentRankViewController(int64_t tournamentId);
    ~TournamentRankViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadStandings();

    int64_t tournamentId;
    std::shared_ptr<ui::TableView> tableView;
    std::vector<TournamentRank::TeamRankItem> teams;
    MatchListPlaceholders placeholders;
    ListBinding list;
};
