#include "Views/Placeholder/PlaceholderViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/Anchors.h"

PlaceholderViewController::PlaceholderViewController(std::string screenTitle)
    : screenTitle_(std::move(screenTitle)), titleLabel_(std::make_shared<ui::Label>())
{
    setTitle(screenTitle_);
}

PlaceholderViewController::~PlaceholderViewController() = default;

void PlaceholderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AppColors::background());

    titleLabel_->setText(screenTitle_);
    titleLabel_->setFont(AppFonts::title());
    titleLabel_->setTextColor(AppColors::textSecondary());
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(titleLabel_);
    ui::LayoutConstraint::activate({
        titleLabel_->centerXAnchor().constraintEqualTo(view()->centerXAnchor()),
        titleLabel_->centerYAnchor().constraintEqualTo(view()->centerYAnchor()),
    });
}
