#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct TeamPostItem;
class CyberAvatarView;
class NeonButton;
class TechCardView;

namespace ui {
class Label;
class StackView;
} // namespace ui

namespace CommunityScreen {

// The card of one team-up post: who posted it and for which game, its title and text, how many
// members it has of how many, and a join button that reports through onJoin.
class CommunityTeamPostCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "CommunityTeamPostCell";

    CommunityTeamPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~CommunityTeamPostCell() override;

    // Called on each release of the join button; the cell itself changes nothing.
    std::function<void()> onJoin;

    void configure(const TeamPostItem& post);

private:
    void setupUI();
    void joinButtonTapped();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<CyberAvatarView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> gameLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    // Laid out below the text; nothing puts a tag into it yet.
    std::shared_ptr<ui::StackView> tagsContainer;
    std::shared_ptr<ui::Label> membersLabel;
    std::shared_ptr<NeonButton> joinButton;
};

} // namespace CommunityScreen
