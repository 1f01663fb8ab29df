#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

struct TournamentItem;

namespace ui {
class GradientLayer;
class ImageView;
class Label;
} // namespace ui

namespace TournamentList {

// A tournament as a large card: the trophy as its cover under a fade to the background colour,
// the status badge at the top right, and the game, the name, the prize pool and the number of
// teams at the bottom.
class TournamentCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "TournamentCell";

    TournamentCell();
    explicit TournamentCell(const ui::Rect& frame);
    ~TournamentCell() override;

    void configure(const TournamentItem& tournament);

    void layoutSubviews() override;

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> gameLabel;
    std::shared_ptr<ui::Label> statusBadge;
    std::shared_ptr<ui::Label> prizeLabel;
    std::shared_ptr<ui::Label> participantsLabel;
};

} // namespace TournamentList
