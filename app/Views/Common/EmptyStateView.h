#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class Button;
class Image;
class ImageView;
class Label;
class StackView;
} // namespace ui

// The placeholder a list or page shows when it has nothing to show: a picture, a title, an
// optional explanation and an optional action button, centred. Hidden parts take no room.
class EmptyStateView : public ui::View {
public:
    static constexpr const char* defaultButtonTitle = "重试";

    EmptyStateView();
    explicit EmptyStateView(const ui::Rect& frame);
    ~EmptyStateView() override;

    // Replaces everything an earlier call set. Without an image the "tray" symbol shows; the
    // subtitle shows exactly when one is given (an empty one too); the button only with showButton.
    void configure(std::shared_ptr<ui::Image> image, const std::string& title,
                   std::optional<std::string> subtitle = std::nullopt, bool showButton = false,
                   const std::string& buttonTitle = defaultButtonTitle);

    // For a screen drawn in the system's colours (white in the light appearance) rather than on the
    // app's dark surfaces: the texts in the secondary label colour, the button in the system blue.
    void useSystemColours();

    // A slow pulse of the picture down to 98 % and back, until stopped.
    void startBreathingAnimation();
    void stopBreathingAnimation();

    // Run by the button.
    std::function<void()> action;

private:
    void setupViews();
    void buttonTapped();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::StackView> stackView;
};
