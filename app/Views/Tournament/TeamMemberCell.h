#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Label;
class View;
} // namespace ui

namespace TeamDetail {

struct TeamMember;

// A member on the team page: the initial in a circle, the name, and the role badge in the role's
// colour (gold for the captain, blue for a vice captain, grey for everyone else).
class TeamMemberCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TeamMemberCell";

    TeamMemberCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TeamMemberCell() override;

    void configure(const TeamMember& member);

private:
    void setupUI();

    std::shared_ptr<ui::View> avatarContainer;
    std::shared_ptr<ui::Label> avatarLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> roleLabel;
};

} // namespace TeamDetail
