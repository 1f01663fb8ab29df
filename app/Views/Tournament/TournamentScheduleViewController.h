#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "Views/Tournament/ScheduleMatch.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class SegmentedControl;
}

// "赛程安排": one tournament's matches, one round at a time (小组赛, 淘汰赛, 决赛), each a card with
// the round, the teams, the score and the start time. A live match opens the match viewer; any
// other answers with a notice. The opener sets `tournamentId` before the view loads. The previous
// round's cards stay until the new round's reply; only the reply of the round selected last counts.
// Shown again, the round selected is read again quietly. A round with no matches shows the
// placeholder; a failed load says why, with a retry, in place of any cards but the round's own.
class TournamentScheduleViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    TournamentScheduleViewController();
    ~TournamentScheduleViewController() override;

    int64_t tournamentId = 0;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void roundChanged();
    void loadSchedule();
    // The round value of the segment selected ("group", "knockout", "final").
    const char* selectedRound() const;

    std::vector<TournamentSchedule::Match> matches;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    // The round whose cards `matches` holds.
    std::string shownRound;
    // One round's list: a load for another round drops the reply of the one before.
    ListBinding list;
};
