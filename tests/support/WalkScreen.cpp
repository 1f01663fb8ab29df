/*
 * Keeps the line and colour from construction until the view loads, then fills the view with the
 * colour and lays one label over it.
 */
#include "support/WalkScreen.h"

#include <memory>

#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/View.h"

namespace testsupport {

WalkScreen::WalkScreen(std::string title, std::string line, ui::Color color) : line_(std::move(line)), color_(color) {
    setTitle(std::move(title));
}

void WalkScreen::viewDidLoad() {
    view()->setBackgroundColor(color_);
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 300, 350, 40});
    label->setText(line_);
    label->setFont(ui::Font::systemFont(24, ui::FontWeight::Bold));
    label->setTextAlignment(ui::TextAlignment::Center);
    // Dark text on a light background, light text on a dark one.
    const ui::Color shown = color_.resolved(view()->effectiveUserInterfaceStyle());
    // Weights the channels by how bright they look to the eye: pure green gives 0.7152 and so
    // black text, pure red 0.2126 and so white.
    const double lightness = 0.2126 * shown.red() + 0.7152 * shown.green() + 0.0722 * shown.blue();
    label->setTextColor(lightness > 0.5 ? ui::Color::black() : ui::Color::white());
    view()->addSubview(label);
}

} // namespace testsupport
