#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Label;
class View;
} // namespace ui

namespace TeamMatchmaking {

struct MatchmakingItem;

// One result card: the initial in a circle, the name with its level badge, the game below, and
// the match score and win rate on the right.
class MatchmakingCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "MatchmakingCell";
    static constexpr double rowHeight = 76;

    MatchmakingCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~MatchmakingCell() override;

    void configure(const MatchmakingItem& item);

private:
    void setupUI();

    std::shared_ptr<ui::View> avatarContainer;
    std::shared_ptr<ui::Label> avatarLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> gameLabel;
    std::shared_ptr<ui::Label> skillBadge;
    std::shared_ptr<ui::Label> scoreLabel;
    std::shared_ptr<ui::Label> winRateLabel;
};

} // namespace TeamMatchmaking
