#include "support/WalkScreen.h"

#include <memory>

#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/View.h"

namespace testsupport {

WalkScreen::WalkScreen(std::string title, std::string line, ui::Color color)
    : line_(std::move(line)), color_(color) {
    setTitle(std::move(title));
}

void WalkScreen::viewDidLoad() {
    view()->setBackgroundColor(color_);
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 300, 350, 40});
    label->setText(line_);
    label->setFont(ui::Font::systemFont(24, ui::FontWeight::Bold));
    label->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(label);
}

} // namespace testsupport
