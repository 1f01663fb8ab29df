#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class LiquidGlassView;
struct GameItem;
struct UserItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Search {

// A search hit on a glass card: a symbol in a square at the leading edge, a name and up to two
// lines below it. The row is as tall as its texts.
class GlobalSearchIconCell : public ui::TableViewCell {
public:
    ~GlobalSearchIconCell() override;

protected:
    GlobalSearchIconCell(ui::TableViewCellStyle style, std::string reuseIdentifier, const char* symbolName,
                         double iconCornerRadius);

    void show(const std::string& name, const std::string& detail);

private:
    void setupUI(const char* symbolName, double iconCornerRadius);

    std::shared_ptr<LiquidGlassView> containerGlassView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> detailLabel;
};

// A user: the nickname (else the user name, else "未知用户") and the bio.
class GlobalSearchUserCell : public GlobalSearchIconCell {
public:
    static constexpr const char* reuseIdentifier = "GlobalSearchUserCell";

    GlobalSearchUserCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void configure(const UserItem& user);
};

// A game: its name (else "未知游戏") and description (else "暂无描述").
class GlobalSearchGameCell : public GlobalSearchIconCell {
public:
    static constexpr const char* reuseIdentifier = "GlobalSearchGameCell";

    GlobalSearchGameCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void configure(const GameItem& game);
};

} // namespace Search
