#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Image;
class ImageView;
class Label;
} // namespace ui

// One membership benefit on a page of its own: a large icon, the benefit's name and its
// description in one centred column, in the system's colours. The opener hands it what to show
// before the page is shown; the page reads it once, when its view loads.
class VipBenefitDetailViewController : public ui::ViewController {
public:
    VipBenefitDetailViewController();
    ~VipBenefitDetailViewController() override;

    // None shows a star.
    std::shared_ptr<ui::Image> benefitIcon;
    std::string benefitTitle;
    std::string benefitDescription;

    void viewDidLoad() override;

private:
    void setupViews();

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
};
