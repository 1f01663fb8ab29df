#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class Color;
class ImageView;
class Label;
} // namespace ui

namespace HomeScreen {

// One tile of the Home quick-entry row: a tinted symbol on a 56-point rounded tile, its title below.
class QuickEntryCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "QuickEntryCell";

    QuickEntryCell();
    explicit QuickEntryCell(const ui::Rect& frame);
    ~QuickEntryCell() override;

    // `icon` is a system symbol name; one the symbol table does not know leaves the tile empty.
    void configure(const std::string& title, const std::string& icon, const ui::Color& color);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> containerView;
};

} // namespace HomeScreen
