/*
 * Shows one text in two places: as the controller's title, set on construction, and as a label
 * centred in the view once that has loaded. A subclass can add a button that dismisses the screen.
 */
#include "Views/Placeholder/PlaceholderViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/Anchors.h"

PlaceholderViewController::PlaceholderViewController(std::string screenTitle)
    : screenTitle_(std::move(screenTitle)), titleLabel(std::make_shared<ui::Label>())
{
    // Set here rather than in viewDidLoad, so the title can be read before the view loads.
    setTitle(screenTitle_);
}

PlaceholderViewController::~PlaceholderViewController() = default;

void PlaceholderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AppColors::background());

    titleLabel->setText(screenTitle_);
    titleLabel->setFont(AppFonts::title());
    titleLabel->setTextColor(AppColors::textSecondary());
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(titleLabel);
    ui::LayoutConstraint::activate({
        titleLabel->centerXAnchor().constraintEqualTo(view()->centerXAnchor()),
        titleLabel->centerYAnchor().constraintEqualTo(view()->centerYAnchor()),
    });
}

void PlaceholderViewController::addCloseButton()
{
    // Held weakly, because the controller's own navigation item keeps the button and its closure;
    // a strong pointer would keep the controller alive in a cycle. Call this only once a
    // shared_ptr owns the controller, not from a constructor, where weak_from_this is still empty
    // and the tap would do nothing.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain, [weakSelf] {
            if (auto self = weakSelf.lock())
                self->dismiss(true);
        }));
}
