#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// One line above a part of a page that still works without what could not be read: a warning
// symbol, why it failed and a retry ("重试", ErrorView's). Hidden until shown; hidden, it takes no
// room in a stack view.
class FailureBanner : public ui::View {
public:
    FailureBanner();
    ~FailureBanner() override;

    // For a screen drawn in the system's colours rather than on the app's dark surfaces (as
    // ErrorView's).
    void useSystemColours();
    // Shows `text` (up to two lines) with the retry.
    void show(const std::string& text);
    void hide();
    // What the banner says now; empty while hidden.
    std::string text() const;

    // Run by the retry button.
    std::function<void()> retryAction;

private:
    std::shared_ptr<ui::ImageView> symbol;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::Button> button;
};
