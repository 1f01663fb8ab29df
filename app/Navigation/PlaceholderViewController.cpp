/*
 * Shows a screen that consists of its centred title, plus a close button when it is the first
 * screen of a presented navigation stack. The title is fixed at construction, the label is laid
 * out once the view loads, and the need for a button is decided on each appearance.
 */
#include "Navigation/PlaceholderViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/views/View.h"

PlaceholderViewController::PlaceholderViewController(std::string screenTitle)
    : screenTitle(std::move(screenTitle)),
      titleLabel(std::make_shared<ui::Label>()) {
    // Goes through this-> because the parameter of the same name has already been moved from.
    setTitle(this->screenTitle);
}

PlaceholderViewController::~PlaceholderViewController() = default;

void PlaceholderViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AppColors::background());

    titleLabel->setText(screenTitle);
    titleLabel->setFont(AppFonts::title());
    titleLabel->setTextColor(AppColors::textSecondary());
    // Leaves the label's place to the two centre constraints below.
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(titleLabel);
    ui::LayoutConstraint::activate({
        titleLabel->centerXAnchor().constraintEqualTo(view()->centerXAnchor()),
        titleLabel->centerYAnchor().constraintEqualTo(view()->centerYAnchor()),
    });
}

void PlaceholderViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Runs on every appearance, so the second test prevents a repeated button and keeps a left
    // item that is already set.
    if (isRootOfPresentedStack() && !navigationItem().leftBarButtonItem()) addCloseButton();
}

// For a stack of A and B, B gets false because the front is A; B can be left by going back.
bool PlaceholderViewController::isRootOfPresentedStack() const {
    const ui::NavigationController* navigation = navigationController();
    return navigation && presentingViewController() && !navigation->viewControllers().empty() &&
           navigation->viewControllers().front().get() == this;
}

void PlaceholderViewController::addCloseButton() {
    // The controller's navigation item holds the button and the button holds this handler, so a
    // shared pointer here would keep the controller alive in a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain, [weakSelf] {
            if (auto self = weakSelf.lock()) self->dismiss(true);
        }));
}
