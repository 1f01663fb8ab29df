#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Models/CartModels.h"
#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Button;
class Label;
class StackView;
class View;
} // namespace ui

namespace AddressList {

// One shipping address: a "默认" badge on the default one, name and phone, the address, and the
// buttons "设为默认", "编辑" and "删除", which act on the address the row last showed.
class TradeAddressCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TradeAddressCell";

    TradeAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TradeAddressCell() override;

    void configure(const AddressItem& address);

    std::function<void(int64_t id)> onSetDefault;
    std::function<void(const AddressItem& address)> onEdit;
    std::function<void(int64_t id)> onDelete;

private:
    enum Action { setDefaultAction, editAction, deleteAction };

    void setupUI();
    void actionTapped(int tag);

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> defaultBadge;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> phoneLabel;
    std::shared_ptr<ui::Label> addressLabel;
    std::shared_ptr<ui::StackView> actionStackView;
    std::optional<AddressItem> currentAddress;
};

} // namespace AddressList
