/*
 * Applies one fixed style from either constructor and rebuilds the placeholder as coloured text
 * whenever it is set.
 */
#include "Views/Settings/SecurityTextField.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/text/AttributedString.h"

namespace {

// Each call makes a new view, because a view has one superview and so cannot serve both ends of
// the field.
std::shared_ptr<ui::View> spacer() { return std::make_shared<ui::View>(ui::Rect{0, 0, 12, 44}); }

} // namespace

SecurityTextField::SecurityTextField() { setupStyle(); }

SecurityTextField::SecurityTextField(const ui::Rect& frame) : ui::TextField(frame) { setupStyle(); }

SecurityTextField::~SecurityTextField() = default;

void SecurityTextField::setupStyle() {
    setBackgroundColor(AppColors::darkSurface());
    setTextColor(AppColors::textPrimary());
    setFont(AppFonts::body());
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    layer().setBorderColor(AppColors::border());
    setLeftView(spacer());
    setLeftViewMode(ui::TextFieldViewMode::Always);
    setRightView(spacer());
    setRightViewMode(ui::TextFieldViewMode::Always);
}

void SecurityTextField::setPlaceholder(const std::string& placeholder) {
    ui::TextField::setPlaceholder(placeholder);
    // The colour travels in the attributed text, so a placeholder gets it only when set through
    // this method.
    ui::TextAttributes attributes;
    attributes.foregroundColor = AppColors::textTertiary();
    setAttributedPlaceholder(ui::AttributedString(placeholder, attributes));
}
