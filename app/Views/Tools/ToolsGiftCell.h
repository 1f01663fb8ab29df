#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct GiftItem;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace Tools {

// One gift pack: a grey icon square, its name and description, the codes left of all, and the
// claim button.
class ToolsGiftCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ToolsGiftCell";

    ToolsGiftCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ToolsGiftCell() override;

    // The name (else the title), the description and "剩余: " with the codes left of all; missing
    // counts are 0, so more used than issued reads negative.
    void configure(const GiftItem& gift);

    // Run by the claim button.
    std::function<void()> onClaim;

private:
    void setupUI();
    void claimButtonTapped();

    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::Button> claimButton;
};

} // namespace Tools
