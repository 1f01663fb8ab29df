/*
 * Shows one toolbox item as a page and leads on to the tool itself. The constructor keeps the
 * item, viewDidLoad builds the label and button from it, and a tap on the button runs useTool,
 * which pushes the screen chosen by the item's category. The item is const, so the page and the
 * screen it opens stay in agreement.
 */
#include "Views/AITools/AIToolDetailViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Utils/ColorHelpers.h"
#include "Views/AITools/AIToolsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

// Inside the parentheses `tool` means the parameter, not the member of the same name, so the
// caller's item is moved into place. Code added to a constructor body would see the moved-from
// parameter under that name.
AIToolDetailViewController::AIToolDetailViewController(AIToolListItem tool) : tool(std::move(tool)) {}

AIToolDetailViewController::~AIToolDetailViewController() = default;

void AIToolDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());
    setTitle(tool.name);

    auto descriptionLabel = std::make_shared<ui::Label>();
    descriptionLabel->setText(tool.description);
    descriptionLabel->setFont(ui::Font::systemFont(16));
    descriptionLabel->setTextColor(AppColors::textSecondary());
    descriptionLabel->setTextAlignment(ui::TextAlignment::Center);
    // A description too long for one line wraps rather than running off the screen.
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(descriptionLabel);

    auto useButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    useButton->setTitle("立即使用");
    // White on the tool's colour, or black where the colour is too light for white to read.
    useButton->setTitleColor(readableTextColor(tool.color));
    useButton->setBackgroundColor(tool.color);
    useButton->layer().setCornerRadius(12);
    useButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    // The screen holds its view, the view holds the button, and the button holds this action. A
    // strong pointer to the screen here would close that circle and keep the screen alive, hence
    // the weak one.
    useButton->addTarget(
        weak_from_this(), [this](ui::Control&) { useTool(); }, ui::ControlEvent::TouchUpInside);
    useButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(useButton);

    // The label is centred and at most the screen's width less 40, so at least 20 points stay free
    // on either side: up to 350 on a screen 390 wide. The button has fixed margins of 40 instead,
    // which makes it 310 wide there.
    ui::LayoutConstraint::activate({
        descriptionLabel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        descriptionLabel->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        descriptionLabel->widthAnchor().constraintLessThanOrEqualTo(root.widthAnchor(), 1, -40),
        useButton->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 40),
        useButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -40),
        useButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -40),
        useButton->heightAnchor().constraintEqualToConstant(50),
    });
}

// Outside a navigation stack there is nowhere to open the tool.
void AIToolDetailViewController::useTool() {
    // The category alone picks the screen; the item's id and name play no part in the choice.
    if (auto* navigation = navigationController())
        navigation->pushViewController(AIToolsViewController::makeToolScreen(tool.category), true);
}
