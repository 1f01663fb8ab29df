#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct MyGiftItem;

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

namespace MyGifts {

// One claimed gift code: the pack, its game and description, and a badge by its state. A code
// not yet used shows its code, a "复制" button and, when it has one, the day it expires; used and
// expired codes show neither.
class MyGiftCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "MyGiftCell";
    // Room for the name, game and description lines above the code line without touching it.
    static constexpr double rowHeight = 132;

    MyGiftCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~MyGiftCell() override;

    void configure(const MyGiftItem& gift);

    // Given the code the card shows.
    std::function<void(const std::string& code)> onCopyCode;

private:
    void setupUI();
    void copyTapped();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> gameLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<ui::Label> codeLabel;
    std::shared_ptr<ui::Label> expireLabel;
    std::shared_ptr<ui::Button> copyButton;
    std::shared_ptr<ui::Label> statusBadge;
    std::string currentCode;
};

} // namespace MyGifts
