#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Constants/EmptyStateStrings.h"
#include "platform/ui/views/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
class StackView;
} // namespace ui

// The placeholder for a load that failed: a warning picture, a message and a retry button,
// centred.
class ErrorView : public ui::View {
public:
    ErrorView();
    explicit ErrorView(const ui::Rect& frame);
    ~ErrorView() override;

    void configure(const std::string& text = EmptyStateStrings::networkError);
    // For a screen drawn in the system's colours (white in the light appearance) rather than on the
    // app's dark surfaces: the message in the secondary label colour, the retry in the system blue.
    void useSystemColours();

    // Run by the retry button.
    std::function<void()> retryAction;

private:
    void setupViews();
    void retryTapped();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::StackView> stackView;
};
