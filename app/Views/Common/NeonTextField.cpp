/*
 * Styles the field once at construction and then answers two kinds of change. A new placeholder
 * goes through the base class and is rebuilt as coloured text, and gaining or losing focus
 * animates the border and glow over 0.2 seconds.
 */
#include "Views/Common/NeonTextField.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/text/AttributedString.h"

NeonTextField::NeonTextField() : NeonTextField(ui::Rect{}) {}

NeonTextField::NeonTextField(const ui::Rect& frame) : ui::TextField(frame) { setupUI(); }

NeonTextField::~NeonTextField() = default;

void NeonTextField::setupUI() {
    setBackgroundColor(AppColors::darkSurface());
    setTextColor(AppColors::textPrimary());
    setFont(AppFonts::body());
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    layer().setBorderColor(AppColors::border());
    applyPlaceholderColor();
    setTintColor(AppColors::cyberCyan());
}

void NeonTextField::setPlaceholder(const std::string& placeholder) {
    ui::TextField::setPlaceholder(placeholder);
    applyPlaceholderColor();
}

// Reads the current placeholder back, so it has to run after the base class has taken the new
// text.
void NeonTextField::applyPlaceholderColor() {
    ui::TextAttributes attributes;
    attributes.foregroundColor = AppColors::textTertiary();
    setAttributedPlaceholder(ui::AttributedString(placeholder(), attributes));
}

// Uses the same inset as editingRect(), so the text does not jump when editing begins: a field of
// 200 by 44 leaves 168 by 20.
ui::Rect NeonTextField::textRect(const ui::Rect& bounds) const { return bounds.inset(padding); }

ui::Rect NeonTextField::editingRect(const ui::Rect& bounds) const { return bounds.inset(padding); }

void NeonTextField::didBecomeFirstResponder() {
    ui::TextField::didBecomeFirstResponder();
    ui::View::animate(0.2, [this] {
        layer().setBorderColor(AppColors::cyberCyan());
        layer().setShadowColor(AppColors::cyberCyan());
        layer().setShadowRadius(6);
        layer().setShadowOpacity(0.5);
        layer().setShadowOffset({0, 0});
    });
}

void NeonTextField::didResignFirstResponder() {
    ui::TextField::didResignFirstResponder();
    ui::View::animate(0.2, [this] {
        layer().setBorderColor(AppColors::border());
        layer().setShadowOpacity(0);
    });
}
