#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct TeamPostItem;
class LiquidGlassView;

namespace ui {
class Button;
class Label;
} // namespace ui

namespace TeamHall {

// One call for team mates in the hall: author and game, title and description, members of the
// limit, the recruiting status in its colour, likes and, while recruiting, a join button that
// reports through onJoin.
class TeamPostTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TeamPostCell";
    // A row is this tall at least; a long title or description makes it taller.
    static constexpr double minimumHeight = 160;

    TeamPostTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TeamPostTableViewCell() override;

    // Called on each release of the join button; the row itself changes nothing.
    std::function<void()> onJoin;

    void configure(const TeamPostItem& post, const std::string& statusText);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> containerGlassView;
    std::shared_ptr<ui::Label> userNameLabel;
    std::shared_ptr<ui::Label> gameNameLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> memberCountLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> likeCountLabel;
    std::shared_ptr<ui::Button> joinButton;
};

} // namespace TeamHall
