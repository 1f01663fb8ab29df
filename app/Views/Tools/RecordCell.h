#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Tools {

// A game record row of the "战绩" segment: one sample match, won on even rows and lost on odd ones.
// The segment lists no rows, so the list never shows it.
class RecordCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "RecordCell";

    RecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~RecordCell() override;

    void configure(int index);

private:
    void setupUI();

    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> gameLabel;
    std::shared_ptr<ui::Label> modeLabel;
    std::shared_ptr<ui::Label> resultLabel;
    std::shared_ptr<ui::Label> statsLabel;
    std::shared_ptr<ui::Label> timeLabel;
};

} // namespace Tools
