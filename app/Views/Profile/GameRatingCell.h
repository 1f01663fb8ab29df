#pragma once

#include <memory>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

class TechCardView;
struct GameRatingItem;

namespace GameDetail {

// One user's rating on the game page: avatar, name, stars, comment and date on a card, 100 high.
class GameRatingCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "GameRatingCell";
    static constexpr double rowHeight = 100;

    GameRatingCell();
    ~GameRatingCell() override;

    void configure(const GameRatingItem& rating);

private:
    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> usernameLabel;
    std::shared_ptr<ui::Label> ratingLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> dateLabel;
};

} // namespace GameDetail
