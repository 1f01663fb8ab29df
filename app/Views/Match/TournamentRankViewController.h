#pragma once

#include <cstdint>

#include "Views/Match/TeamRankingViewController.h"

// "战队排行": one tournament's team standings in the order sent, in the system's colours: a medal
// for ranks 1 to 3 (by the rank sent) or the rank itself, the team, and "场次: 6 胜: 4 负: 2 积分:
// 12" under it. A row opens that team's page. Read again quietly whenever the screen is shown again
// (back from a team's page); empty standings say "暂无排行", a failure with no rows says why in the
// list's place, with a retry. No screen opens it.
class TournamentRankViewController : public TeamRankingViewController {
public:
    explicit TournamentRankViewController(int64_t tournamentId);

private:
    void fetch(Reply reply) override;

    int64_t tournamentId;
};
