#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Label;
class View;
} // namespace ui

namespace MyTournaments {

struct MyTournament;

// One of the user's tournaments as a card: the title (two lines at most), "战队: " and the team,
// the state as a coloured dot and word, and "加入时间: " with the date as it came. A long team
// name ends in an ellipsis before the state.
class MyTournamentCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "MyTournamentCell";

    MyTournamentCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~MyTournamentCell() override;

    void configure(const MyTournament& tournament);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> teamLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::View> statusDot;
    std::shared_ptr<ui::Label> statusLabel;
};

} // namespace MyTournaments
