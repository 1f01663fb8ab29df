#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct GameItem;

namespace ui {
class Label;
class View;
} // namespace ui

namespace GameRecordDetail {

// One of the user's games on a card: its name (else "游戏") at the leading edge, its category
// (else "未分类") over its developer, and its star rating at the trailing edge.
class GameRecordCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "GameRecordCell";
    static constexpr double rowHeight = 80;

    GameRecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~GameRecordCell() override;

    void configure(const GameItem& game);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> resultLabel;
    std::shared_ptr<ui::Label> modeLabel;
    std::shared_ptr<ui::Label> scoreLabel;
    std::shared_ptr<ui::Label> dateLabel;
};

} // namespace GameRecordDetail
