#pragma once

#include <cstdint>

#include "Views/Match/TeamRankingViewController.h"

// "排行": the teams of one match of the match centre in the order sent, "2. 雷霆战队" on the left
// and "胜4/负2 · 12分" on the right, in the system's colours. The opener sets `matchId` before the
// view loads; the ranking is read then and again, quietly, when the screen is shown again, and a tap
// only highlights its row. An empty ranking says "暂无排行"; a failure with no rows says why in the
// list's place, with a retry. No screen opens it.
class MatchRankViewController : public TeamRankingViewController {
public:
    MatchRankViewController();

    int64_t matchId = 0;

private:
    void fetch(Reply reply) override;
};
