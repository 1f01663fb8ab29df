#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Label;
}

// A screen that stands in for one not built yet: the app's dark background with the screen's
// title in the middle, so every tab and entry point already leads somewhere real.
class PlaceholderViewController : public ui::ViewController {
public:
    explicit PlaceholderViewController(std::string screenTitle);
    ~PlaceholderViewController() override;

    void viewDidLoad() override;

protected:
    // A left "xmark" item that dismisses the screen, for one shown as the root of its own stack.
    void addCloseButton();

private:
    std::string screenTitle_;
    std::shared_ptr<ui::Label> titleLabel;
};
