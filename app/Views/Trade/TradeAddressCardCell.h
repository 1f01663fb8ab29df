#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct AddressItem;

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

namespace Trade {

// The shipping address card of the order screens: a pin, the name and the phone on one line, and
// the address below them on as many lines as the row allows.
class AddressCardCell : public ui::TableViewCell {
public:
    AddressCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~AddressCardCell() override;

protected:
    // Shows the address, or the three given texts when there is none.
    void show(const AddressItem* address, const std::string& emptyName, const std::string& emptyPhone,
              const std::string& emptyAddress);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> phoneLabel;
    std::shared_ptr<ui::Label> addressLabel;
};

} // namespace Trade
