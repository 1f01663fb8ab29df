#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class NeonButton;
class NeonProgressView;
class TechCardView;
struct TaskItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace TaskCenter {

// One task of the task centre: its title and description, the reward, the progress towards the
// target and a button: "已领取" once claimed, "领取" when done and not claimed (the only state that
// can claim), "去完成" otherwise.
class ProfileTaskCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ProfileTaskCell";
    // The height every row of the task tables gets.
    static constexpr double rowHeight = 112;

    ProfileTaskCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ProfileTaskCell() override;

    void configure(const TaskItem& task);

    std::function<void()> onClaim;

    // progress ÷ target, and 0 for a target of 0 (or less), where the quotient means nothing.
    static double progressFraction(const TaskItem& task);

private:
    void setupView();
    void actionButtonTapped();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<NeonProgressView> progressView;
    std::shared_ptr<ui::Label> progressLabel;
    std::shared_ptr<ui::Label> rewardLabel;
    std::shared_ptr<NeonButton> actionButton;
};

} // namespace TaskCenter
