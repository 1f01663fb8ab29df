#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Views/Common/LoadBinding.h"
#include "Views/Match/MatchDetail.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;

namespace ui {
class Label;
class ScrollView;
class StackView;
} // namespace ui

// "赛事详情": one match of the match centre, in the system's colours: a header card with the two
// teams either side of the score, the status in words and the start time as sent, and under it the
// event timeline ("12' [击杀] 狼队" over the description) in a 300-point list that scrolls through the
// rest. The opener sets `matchId` before the view loads; the match is read then and again each
// time the page is shown again, and a failure with nothing shown says why in the page's place,
// with a retry.
class MatchDetailViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr double eventsHeight = 300;

    MatchDetailViewController();
    ~MatchDetailViewController() override;

    int64_t matchId = 0;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void setupHeader();
    void loadMatch();
    void configure(const MatchDetail::MatchDetail& detail);

    std::optional<MatchDetail::MatchDetail> match;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::Label> teamALabel;
    std::shared_ptr<ui::Label> teamBLabel;
    std::shared_ptr<ui::Label> scoreLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> startTimeLabel;
    std::shared_ptr<ui::TableView> matchEventsTable;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
