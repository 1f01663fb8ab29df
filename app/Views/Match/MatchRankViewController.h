#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "Views/Match/MatchListPlaceholders.h"
#include "Views/Match/TeamRank.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

// "排行": the teams of one match of the match centre in the order sent, "2. 雷霆战队" on the left
// and "胜4/负2 · 12分" on the right, in the system's colours. The opener sets `matchId` before the
// view loads; the ranking is read once, and a tap only highlights its row. An empty ranking says
// "暂无排行"; a failure says why in the list's place, with a retry. No screen opens it.
class MatchRankViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    MatchRankViewController();
    ~MatchRankViewController() override;

    int64_t matchId = 0;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadRankings();

    std::shared_ptr<ui::TableView> tableView;
    std::vector<MatchRank::TeamRank> rankings;
    MatchListPlaceholders placeholders;
    ListBinding list;
};
