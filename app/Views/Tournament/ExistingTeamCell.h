#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Button;
class Label;
class View;
} // namespace ui

namespace TeamJoin {

struct ExistingTeam;

// A team to sign up with, as a rounded card: the initial in a disc, the name, members and record
// ("3/5人 · 战绩: 10胜2负") and "选择". The chosen row's card is outlined in the brand colour and
// its button reads "已选择"; a tap on the button chooses the row like a tap anywhere on it.
class ExistingTeamCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ExistingTeamCell";
    static constexpr double rowHeight = 70;

    ExistingTeamCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ExistingTeamCell() override;

    void configure(const ExistingTeam& team);

    void setSelected(bool selected, bool animated = false) override;

private:
    void setupUI();

    std::shared_ptr<ui::View> card;
    std::shared_ptr<ui::View> logoContainer;
    std::shared_ptr<ui::Label> logoLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> statsLabel;
    std::shared_ptr<ui::Button> selectButton;
};

} // namespace TeamJoin
