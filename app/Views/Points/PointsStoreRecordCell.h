#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct PointsRecordItem;

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

namespace PointsHistory {

// One entry of the points ledger: what it was for, whether points came in or went out (an entry of
// 0 counts as going out), the amount and when.
class PointsStoreRecordCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "PointsStoreRecordCell";
    static constexpr double rowHeight = 76;

    PointsStoreRecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~PointsStoreRecordCell() override;

    void configure(const PointsRecordItem& record);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<ui::Label> pointsLabel;
    std::shared_ptr<ui::Label> dateLabel;
};

} // namespace PointsHistory
