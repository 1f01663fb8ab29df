#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class LiquidGlassView;
struct Post;

namespace ui {
class Label;
} // namespace ui

namespace Search {

// A post on a glass card: its title (else "无标题"), up to three lines of its text, and its author
// (the author name, else the user's nickname, else the user name, else "未知作者").
class GlobalSearchPostCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "GlobalSearchPostCell";

    GlobalSearchPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~GlobalSearchPostCell() override;

    void configure(const Post& post);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> containerGlassView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> authorLabel;
};

} // namespace Search
