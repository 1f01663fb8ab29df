#pragma once

#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/drawing/Color.h"

namespace testsupport {

// A plain screen for walks through navigation and presentation: a title in the bar and one line
// of text in the middle, on its own colour, so that every step draws differently.
class WalkScreen : public ui::ViewController {
public:
    WalkScreen(std::string title, std::string line, ui::Color color);

    void viewDidLoad() override;

private:
    std::string line_;
    ui::Color color_;
};

} // namespace testsupport
