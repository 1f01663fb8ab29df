#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/lists/CollectionViewCell.h"

class NeonButton;
class TechCardView;
struct GiftItem;
struct MyGiftItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace GiftCenter {

// A gift pack of the gift centre: a picture block, the title and description, and under them
// either the codes left with a "领取" button (a pack on offer; disabled when none are left) or
// "已领取" with a "查看详情" button (a claimed pack).
class ProfileGiftCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "ProfileGiftCell";

    ProfileGiftCell();
    ~ProfileGiftCell() override;

    void configure(const GiftItem& gift);
    void configure(const MyGiftItem& gift);

    std::function<void()> onClaim;

    // The codes issued less those taken, from 0 up to the codes issued (a negative count is 0); not
    // known while either count is absent.
    static std::optional<int64_t> remainingCount(const GiftItem& gift);

private:
    void setupUI();
    void actionButtonTapped();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<NeonButton> actionButton;
};

} // namespace GiftCenter
