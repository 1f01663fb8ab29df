#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Label;
}

// A screen that stands in for one not built yet: the app's dark background with the screen's
// title in the middle, so every tab and entry point already leads somewhere real. Shown as the
// root of a presented navigation stack, it offers a left "xmark" item that dismisses the stack.
class PlaceholderViewController : public ui::ViewController {
public:
    explicit PlaceholderViewController(std::string screenTitle);
    ~PlaceholderViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The texts among the arguments it was opened with, in order (a search's query...): what the
    // finished screen will be given, for a test to check until it is built.
    std::vector<std::string> openedWith;

protected:
    template <class Argument>
    void keepText(const Argument& argument) {
        if constexpr (std::is_convertible_v<const Argument&, std::string>) openedWith.emplace_back(argument);
    }

private:
    bool isRootOfPresentedStack() const;
    void addCloseButton();

    std::string screenTitle;
    std::shared_ptr<ui::Label> titleLabel;
};
