/*
 * Draws a bordered button whose colours follow its style, its enabled state and whether it is
 * loading. The resting background and border are decided in applyEnabledLook alone, so setStyle,
 * setEnabled, setLoading and the end of a touch all come back to it, while touchDown lays a
 * temporary pressed look on top. During loading the title waits in savedTitle_ and a tagged
 * spinner takes its place.
 */
#include "Views/Common/NeonButton.h"

#include <memory>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

const ui::Color& NeonButton::color(Style style) {
    switch (style) {
    // Leaves the switch for the return at the end, which also gives a colour to a value outside
    // the cases.
    case Style::primary: break;
    case Style::secondary: return AppColors::neonPurple();
    case Style::success: return AppColors::neonGreen();
    case Style::danger: return AppColors::danger();
    }
    return AppColors::cyberCyan();
}

NeonButton::NeonButton(Style style) : ui::Button(ui::ButtonType::Custom), style_(style) { setupUI(); }

NeonButton::~NeonButton() = default;

void NeonButton::setStyle(Style style) {
    style_ = style;
    applyStyle();
}

void NeonButton::setupUI() {
    applyStyle();
    // The actions live in the button itself, so they never outlive it.
    addAction([this](ui::Control&) { touchDown(); }, ui::ControlEvent::TouchDown);
    addAction([this](ui::Control&) { touchUp(); },
              ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchCancel);
}

void NeonButton::setEnabled(bool enabled) {
    ui::Button::setEnabled(enabled);
    applyEnabledLook();
}

void NeonButton::applyStyle() {
    setTitleColor(color(style_), ui::ControlState::Normal);
    setTitleColor(AppColors::textTertiary(), ui::ControlState::Disabled);
    titleLabel().setFont(AppFonts::subtitle());
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    applyEnabledLook();
}

void NeonButton::applyEnabledLook() {
    // Loading disables the button too, but it keeps the style's colours then; grey is left for a
    // button disabled without loading.
    if (!isEnabled() && !isLoading()) {
        setBackgroundColor(AppColors::textTertiary().withAlphaComponent(0.12));
        layer().setBorderColor(AppColors::border());
        return;
    }
    const ui::Color& c = color(style_);
    setBackgroundColor(c.withAlphaComponent(0.15));
    layer().setBorderColor(c);
}

void NeonButton::touchDown() {
    const ui::Color c = color(style_);
    ui::View::animate(0.15, [this, c] {
        setBackgroundColor(c.withAlphaComponent(0.3));
        layer().setShadowColor(c);
        layer().setShadowRadius(10);
        layer().setShadowOpacity(0.8);
        layer().setShadowOffset({0, 0});
        setTransform(ui::AffineTransform::makeScale(0.98, 0.98));
    });
}

void NeonButton::touchUp() {
    ui::View::animate(0.15, [this] {
        // Works the look out anew instead of going back to a fixed colour, so a button disabled
        // during the press ends grey.
        applyEnabledLook();
        layer().setShadowOpacity(0);
        setTransform(ui::AffineTransform::identity());
    });
}

void NeonButton::setLoading(bool loading) {
    // Runs before the early return, so setLoading(false) enables even a button that was not
    // loading.
    setEnabled(!loading);
    if (loading == isLoading()) return;
    if (loading) {
        savedTitle_ = title(ui::ControlState::Normal);
        setTitle(std::string(), ui::ControlState::Normal);
        auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Medium);
        indicator->setColor(color(style_));
        indicator->setTag(loadingIndicatorTag);
        indicator->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(indicator);
        ui::LayoutConstraint::activate({
            indicator->centerXAnchor().constraintEqualTo(centerXAnchor()),
            indicator->centerYAnchor().constraintEqualTo(centerYAnchor()),
        });
        indicator->startAnimating();
        // The setEnabled call above drew the look before the title was saved and the spinner
        // added; drawing it again with loading in place brings back the style's colours.
        applyEnabledLook();
        return;
    }
    for (std::shared_ptr<ui::View> subview : subviews()) {
        if (subview->tag() == loadingIndicatorTag) {
            subview->removeFromSuperview();
            // Stops at the first match, since the removal changes the list being walked and each
            // loading adds just one indicator.
            break;
        }
    }
    setTitle(*savedTitle_, ui::ControlState::Normal);
    savedTitle_.reset();
}
