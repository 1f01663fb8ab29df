#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

namespace TournamentRankings {

struct TeamRank;

// One team of the rankings as a card: its place (a gold, silver or bronze medal for the first
// three, "#" and the place beyond, "-" for a team without one), the initial in a circle, the name
// with wins and losses, and the points at the trailing end. The medal sits in the place column,
// where the number would be.
class RankCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "RankCell";
    // Holds the card's name and stats lines and its 40-point circle with 4 points above and below.
    static constexpr double rowHeight = 80;
    // The tag of the initial inside the circle.
    static constexpr int initialTag = 999;

    RankCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~RankCell() override;

    void configure(const TeamRank& team);

private:
    void setupUI();

    std::shared_ptr<ui::Label> rankLabel;
    std::shared_ptr<ui::ImageView> rankImageView;
    std::shared_ptr<ui::Label> teamNameLabel;
    std::shared_ptr<ui::Label> statsLabel;
    std::shared_ptr<ui::Label> pointsLabel;
    std::shared_ptr<ui::View> logoContainer;
};

} // namespace TournamentRankings
