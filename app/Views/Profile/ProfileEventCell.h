#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class CornerBadge;
class NeonButton;
class TechCardView;
struct EventItem;

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace EventCenter {

// One event of the event centre: a cover block, the title, the type badge, the description, the
// state in its colour, the participants, the time window and a join button titled and enabled by
// the state. Everything is set on every use, so a reused row carries nothing over.
class ProfileEventCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ProfileEventCell";

    ProfileEventCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ProfileEventCell() override;

    void configure(const EventItem& event);

    std::function<void()> onJoin;

private:
    void setupView();
    void joinButtonTapped();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<CornerBadge> hotBadge;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> typeLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> participantsLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<NeonButton> joinButton;
};

} // namespace EventCenter
