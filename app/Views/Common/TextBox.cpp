/*
 * Builds a styled text view for both typing and reading, the `editable` flag being the only
 * difference in behaviour.
 */
#include "Views/Common/TextBox.h"

#include "platform/ui/controls/TextView.h"

namespace {
// Applied to all four sides alike.
constexpr double textInset = 12;
} // namespace

std::shared_ptr<ui::TextView> makeTextBox(const ui::Font& font, double cornerRadius, bool editable) {
    auto box = std::make_shared<ui::TextView>();
    box->setFont(font);
    box->setBackgroundColor(ui::Color::systemGray5());
    box->layer().setCornerRadius(cornerRadius);
    box->setTextContainerInset({textInset, textInset, textInset, textInset});
    box->setEditable(editable);
    box->setFadesClippedText(true);
    return box;
}
