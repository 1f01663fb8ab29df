/*
 * Declares a view whose animation state is a flag, a step counter and a display link, with the
 * drawing colour and style kept apart from them so that either can change while it spins.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/views/View.h"

namespace core {
class DisplayLink;
}

namespace ui {

enum class ActivityIndicatorStyle { Medium, Large };

// A spinning ring of spokes while animating; hidden when stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::Medium);
    ~ActivityIndicatorView() override;

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    // Default: secondary label grey.
    Color color() const { return color_.value_or(Color::secondaryLabel()); }
    void setColor(std::optional<Color> color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool value);

    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();

    Size intrinsicContentSize() const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    ActivityIndicatorStyle style_;
    // Empty means color() resolves the default on each call instead of storing it.
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    // Index of the leading spoke, kept from 0 to 7 by the modulo in the callback.
    int step_ = 0;
    // Held from startAnimating() until stopAnimating() resets it.
    std::shared_ptr<core::DisplayLink> link_;
};

} // namespace ui
