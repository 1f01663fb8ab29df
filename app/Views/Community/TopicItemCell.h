#pragma once

#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

struct TopicItem;
class TechCardView;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace CommunityScreen {

// One tile of the topic strip: a tag symbol, the topic's name and its number of posts ("12篇").
class TopicItemCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "TopicItemCell";

    TopicItemCell();
    explicit TopicItemCell(const ui::Rect& frame);
    ~TopicItemCell() override;

    void configure(const TopicItem& topic);

private:
    void setupUI();

    std::shared_ptr<TechCardView> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> countLabel;
};

} // namespace CommunityScreen
