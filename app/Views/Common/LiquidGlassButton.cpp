/*
 * Puts a glass view behind a custom button's title and image and animates that glass as the
 * highlight changes. The highlight setter lets the base button update its state first, then picks
 * the press or release animation from the result.
 */
#include "Views/Common/LiquidGlassButton.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassButton::LiquidGlassButton()
    : ui::Button(ui::ButtonType::Custom),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)) {
    setupUI();
}

LiquidGlassButton::~LiquidGlassButton() = default;

void LiquidGlassButton::setCornerRadius(double radius) {
    currentCornerRadius = radius;
    glassView->layer().setCornerRadius(radius);
    layer().setCornerRadius(radius);
}

void LiquidGlassButton::setupUI() {
    // The glass is decoration: touches belong to the button.
    glassView->setUserInteractionEnabled(false);
    glassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Index 0 puts the glass at the back, so the title and image draw over it.
    insertSubview(glassView, 0);
    ui::LayoutConstraint::activate({
        glassView->topAnchor().constraintEqualTo(topAnchor()),
        glassView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView->bottomAnchor().constraintEqualTo(bottomAnchor()),
    });
    titleLabel().setFont(AppFonts::subtitle());
    setTitleColor(AppColors::cyberCyan(), ui::ControlState::Normal);
    titleLabel().setTextAlignment(ui::TextAlignment::Center);
    layer().setCornerRadius(currentCornerRadius);
}

void LiquidGlassButton::setHighlighted(bool highlighted) {
    ui::Button::setHighlighted(highlighted);
    // Reads the state back from the base class instead of trusting the argument, so the animation
    // matches what the button really holds.
    animateHighlighted(isHighlighted());
}

void LiquidGlassButton::animateHighlighted(bool highlighted) {
    // The animations capture their own shared pointer to the glass and not the button, so they
    // don't depend on the button's lifetime.
    std::shared_ptr<LiquidGlassView> glass = glassView;
    if (highlighted) {
        ui::View::animateWithSpring(0.15, 0, 1.0, 0, ui::AnimationOptions::None, [glass] {
            // A transform scales the drawing about the centre and leaves the constraints alone: a
            // glass 200 points wide draws 192 wide, 4 in on each side, while the button keeps its
            // size.
            glass->setTransform(ui::AffineTransform::makeScale(0.96, 0.96));
            glass->layer().setShadowOpacity(0.9);
            glass->layer().setShadowRadius(15);
        });
    } else {
        ui::View::animateWithSpring(0.2, 0, 0.6, 0.5, ui::AnimationOptions::None, [glass] {
            glass->setTransform(ui::AffineTransform::identity());
            glass->layer().setShadowOpacity(0.6);
            glass->layer().setShadowRadius(10);
        });
    }
}
