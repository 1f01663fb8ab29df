#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Services/Network/Result.h"
#include "Utils/RankOrder.h"
#include "Views/Common/ListBinding.h"
#include "Views/Match/MatchListPlaceholders.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace TeamRanking {

// One team's row of a ranking as shown: its title ("2. 雷霆战队"), its figures and the team.
struct Row {
    std::string title;
    std::string detail;
    int64_t teamId = 0;
};

// How a ranking screen shows its rows.
struct Style {
    std::string title;
    // The figures under the team, wrapping when long; otherwise beside it on the right, drawn
    // smaller when long.
    bool detailBelow = false;
    // A row opens its team's page; otherwise a tap only highlights the row.
    bool opensTeam = false;
};

} // namespace TeamRanking

// A ranking of teams by place (RankOrder), in the system's colours: the match centre's and the
// tournament's standings are this one screen, each reading its own path and kind of row. Read when
// the view loads and again, quietly, each time the screen is shown again (the rows stay until the
// answer replaces them; a reply of an older read is dropped); an empty ranking says "暂无排行", a
// failure with no rows shown says why in the list's place, with a retry.
class TeamRankingViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    ~TeamRankingViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

protected:
    using Rows = std::vector<TeamRanking::Row>;
    using Reply = std::function<void(Result<Rows>)>;

    explicit TeamRankingViewController(TeamRanking::Style style);

    // Reads the ranking; `reply` gets its rows by place (or the failure).
    virtual void fetch(Reply reply) = 0;

    // The rows of a ranking read as records that know their place, title, figures and team, by
    // place.
    template <class Record>
    static Result<Rows> rowsOf(Result<std::vector<Record>>&& records) {
        if (!records) return std::unexpected(records.error());
        RankOrder::sortByPlace(*records, [](const Record& record) { return RankOrder::place(record.rank); });
        Rows rows;
        rows.reserve(records->size());
        for (const Record& record : *records) rows.push_back({record.titleText(), record.detailText(), record.teamId});
        return rows;
    }

private:
    void setupViews();
    void loadRankings();

    TeamRanking::Style style;
    std::shared_ptr<ui::TableView> tableView;
    Rows rankings;
    MatchListPlaceholders placeholders;
    ListBinding list;
};
