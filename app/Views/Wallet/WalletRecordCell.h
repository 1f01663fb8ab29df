#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Wallet {

struct WalletRecordItem;

// A wallet row on a rounded card: the kind's symbol, the title, how long ago, and the amount with
// two decimals, "+" and green when it is zero or more, red with its minus sign otherwise.
class WalletRecordCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "WalletRecordCell";

    WalletRecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~WalletRecordCell() override;

    void configure(const WalletRecordItem& item);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> amountLabel;
};

} // namespace Wallet
