#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Button;
class Label;
class View;
} // namespace ui

namespace TeamManage {

struct TeamManageMember;

// A member in the captain's tools: the initial in a circle, the name, the role badge, and a
// pencil (change the role) and a cross (remove) on every row, the captain's own included: the
// back end decides what is allowed. The owner binds the member to the two callbacks.
class ManageMemberCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ManageMemberCell";

    ManageMemberCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ManageMemberCell() override;

    std::function<void()> onRemove;
    std::function<void()> onRoleChange;

    void configure(const TeamManageMember& member);

private:
    void setupUI();
    void roleTapped();
    void removeTapped();

    std::shared_ptr<ui::View> avatarContainer;
    std::shared_ptr<ui::Label> avatarLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> roleLabel;
    std::shared_ptr<ui::Button> roleButton;
    std::shared_ptr<ui::Button> removeButton;
};

} // namespace TeamManage
