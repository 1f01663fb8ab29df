#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Label;
class View;
} // namespace ui

namespace TournamentSchedule {

struct Match;

// A schedule card: the round at the top left, the live badge at the top right while the match is
// live, the two teams either side of the score, and a status dot before the start time. The
// status alone colours the dot and the score; every call sets every part, so a reused card keeps
// nothing of the match it showed before.
class MatchCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "MatchCell";

    MatchCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~MatchCell() override;

    void configure(const Match& match);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> teamALabel;
    std::shared_ptr<ui::Label> teamBLabel;
    std::shared_ptr<ui::Label> scoreLabel;
    std::shared_ptr<ui::View> statusDot;
    std::shared_ptr<ui::Label> roundLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> liveBadge;
};

} // namespace TournamentSchedule
