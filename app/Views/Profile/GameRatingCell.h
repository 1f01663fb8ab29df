#pragma once

#include <memory>

#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

class TechCardView;
struct GameRatingItem;

namespace GameDetail {

// One user's rating on the game page: avatar (the user's picture once it has come), name, stars,
// comment and date on a card, as tall as its comment needs.
class GameRatingCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "GameRatingCell";

    GameRatingCell();
    ~GameRatingCell() override;

    // The height of the row that shows `rating` in a table `width` wide.
    static double height(const GameRatingItem& rating, double width);

    void configure(const GameRatingItem& rating);
    void prepareForReuse() override;

private:
    void forgetAvatar();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> usernameLabel;
    std::shared_ptr<ui::Label> ratingLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::ImageFetcher::Fetch> avatarFetch;
};

} // namespace GameDetail
