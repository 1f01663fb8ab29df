#pragma once

#include <memory>

#include "Models/ActivityModels.h"
#include "platform/ui/controllers/ViewController.h"

class NeonButton;

namespace ui {
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace ui

// One event of the event centre on a page of its own: a cover block, a card with the title, state,
// type, participants and time window, the introduction, rules and rewards (a section with nothing
// to show is left out), and a join button held at the bottom, titled and enabled by the state. It
// shows only the event it was made with and sends nothing.
class EventDetailViewController : public ui::ViewController {
public:
    explicit EventDetailViewController(EventItem event);
    ~EventDetailViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();

    EventItem event;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> typeLabel;
    std::shared_ptr<ui::Label> participantsLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Label> descriptionTitleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> rulesTitleLabel;
    std::shared_ptr<ui::Label> rulesLabel;
    std::shared_ptr<ui::Label> rewardsTitleLabel;
    std::shared_ptr<ui::Label> rewardsLabel;
    std::shared_ptr<NeonButton> joinButton;
};
