#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "Views/Match/MatchListPlaceholders.h"
#include "Views/Match/MyMatch.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class SegmentedControl;
}

// "我的赛事": the signed-in user's matches, first all of them (no segment selected), then those of
// the state chosen (进行中, 已结束, 即将开始), in the system's colours. A row names the teams, then
// the tournament, the status in words (red when exactly "live") and the start time; a live match opens
// spectating, any other its detail. Choosing a state empties the list at once, so the rows of the
// state left never pass for the new one's, and only the reply of the state chosen last counts.
// Shown again, the state chosen is read again quietly: its rows stay until the answer replaces
// them. Without rows the list's place says "暂无赛事", or after a failure why, with a retry.
// No screen opens it.
class MyMatchesViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    MyMatchesViewController();
    ~MyMatchesViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void filterChanged();
    void loadMatches();

    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::vector<MyMatches::MyMatch> matches;
    // All of one filter's matches come in one reply.
    std::string currentFilter = "all";
    MatchListPlaceholders placeholders;
    ListBinding list;
};
