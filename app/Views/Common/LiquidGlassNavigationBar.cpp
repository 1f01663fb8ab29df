/*
 * Lays a title and two symbol buttons over a glass background and forwards button taps to
 * callbacks the owner sets. The constructor builds all the views once, and the setters afterwards
 * only change text, image or visibility. The bar keeps the title, back button flag and symbol name
 * itself, so its getters answer without asking the views. Each setter updates that stored value
 * and the matching view together.
 */
#include "Views/Common/LiquidGlassNavigationBar.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/CyberNavigationTitle.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassNavigationBar::LiquidGlassNavigationBar() : LiquidGlassNavigationBar(ui::Rect{}) {}

LiquidGlassNavigationBar::LiquidGlassNavigationBar(const ui::Rect& frame)
    : ui::View(frame),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      titleLabel(std::make_shared<CyberNavigationTitle>()),
      backButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      rightButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

LiquidGlassNavigationBar::~LiquidGlassNavigationBar() = default;

void LiquidGlassNavigationBar::setTitle(std::optional<std::string> title) {
    titleText = std::move(title);
    // The label gets an empty string for no title, while the stored optional still tells "none"
    // from an empty title.
    titleLabel->setText(titleText.value_or(""));
}

void LiquidGlassNavigationBar::setShowBackButton(bool show) {
    backButtonShown = show;
    backButton->setHidden(!show);
}

void LiquidGlassNavigationBar::setRightButtonIcon(std::optional<std::string> symbolName) {
    rightButtonSymbol = std::move(symbolName);
    if (rightButtonSymbol) {
        // The new symbol is in place before the button appears, so an earlier one never shows.
        // Hiding the button leaves its old image set.
        rightButton->setImage(ui::Image::systemName(*rightButtonSymbol), ui::ControlState::Normal);
        rightButton->setHidden(false);
    } else {
        rightButton->setHidden(true);
    }
}

void LiquidGlassNavigationBar::setupUI() {
    LiquidGlassView::fill(*this, glassView);

    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(titleLabel);

    // The buttons live inside the bar, so their actions never outlive it.
    backButton->setImage(ui::Image::systemName("arrow.left"), ui::ControlState::Normal);
    backButton->setTintColor(AppColors::cyberCyan());
    // The symbol sits at the outer edge of its 44-point button, so it lines up with the bar's
    // 16-point margin while the touch area reaches further inwards.
    backButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Leading);
    backButton->addAction([this](ui::Control&) { backTapped(); }, ui::ControlEvent::TouchUpInside);
    backButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(backButton);

    rightButton->setTintColor(AppColors::cyberCyan());
    rightButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Trailing);
    rightButton->addAction([this](ui::Control&) { rightButtonTapped(); }, ui::ControlEvent::TouchUpInside);
    // Matches the stored symbol name, which starts as none.
    rightButton->setHidden(true);
    rightButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(rightButton);

    // The title is centred on the bar and not between the buttons, so it stays put when either one
    // is hidden. In a bar 390 wide the back button spans 16 to 60 and the right one 330 to 374.
    ui::LayoutConstraint::activate({
        titleLabel->centerXAnchor().constraintEqualTo(centerXAnchor()),
        titleLabel->centerYAnchor().constraintEqualTo(centerYAnchor()),
        backButton->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        backButton->centerYAnchor().constraintEqualTo(centerYAnchor()),
        backButton->widthAnchor().constraintEqualToConstant(44),
        backButton->heightAnchor().constraintEqualToConstant(44),
        rightButton->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        rightButton->centerYAnchor().constraintEqualTo(centerYAnchor()),
        rightButton->widthAnchor().constraintEqualToConstant(44),
        rightButton->heightAnchor().constraintEqualToConstant(44),
    });
}

void LiquidGlassNavigationBar::backTapped() {
    // The callback is looked up at each tap, so the owner may set or replace it after
    // construction. Calling an empty std::function would throw, hence the test; a tap without a
    // callback does nothing.
    if (onBack) onBack();
}

void LiquidGlassNavigationBar::rightButtonTapped() {
    if (onRightButtonTap) onRightButtonTap();
}
