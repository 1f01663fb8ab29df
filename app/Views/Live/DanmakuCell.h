#pragma once

#include <memory>
#include <string>

#include "Models/LiveDanmakuModels.h"
#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Label;
}

namespace LiveRoomDetail {

// One danmaku of the room's history: the sender's name and the words on one line, in a bubble as
// wide as they need, up to the row's width less 16 on each side.
class DanmakuCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "DanmakuCell";

    DanmakuCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~DanmakuCell() override;

    void configure(const LiveDanmakuItem& item);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> usernameLabel;
    std::shared_ptr<ui::Label> contentLabel;
};

} // namespace LiveRoomDetail
