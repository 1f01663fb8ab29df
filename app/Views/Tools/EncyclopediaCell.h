#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Tools {

// A hero entry of the "百科" segment, named from a fixed list of six. The segment lists no rows,
// so the list never shows it.
class EncyclopediaCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "EncyclopediaCell";

    EncyclopediaCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~EncyclopediaCell() override;

    // The hero at `index` of the six; an index outside them leaves the name empty.
    void configure(int index);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> typeLabel;
};

} // namespace Tools
