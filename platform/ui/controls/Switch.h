#pragma once

#include <memory>
#include <optional>

#include "platform/ui/controls/Control.h"

namespace core {
class DisplayLink;
}

namespace ui {

// An on/off toggle of the phone's fixed size. A tap (or a drag of the thumb across) flips it and
// sends valueChanged; setting it from code sends nothing. The value changes at once; with
// animation the thumb slides there along the clock.
class Switch : public Control {
public:
    static constexpr Size size{51, 31};
    static constexpr double animationDuration = 0.25;

    Switch();
    explicit Switch(const Rect& frame);
    ~Switch() override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    // Where the thumb is drawn now: 0 off ... 1 on.
    double thumbPosition() const { return thumbPosition_; }

    // Default system green.
    Color onTintColor() const { return onTint_.value_or(Color::systemGreen()); }
    void setOnTintColor(std::optional<Color> color);
    Color thumbTintColor() const { return thumbTint_.value_or(Color::white()); }
    void setThumbTintColor(std::optional<Color> color);

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    void init();
    void userSet(bool on);
    void slideThumb(double to);
    void stopSliding();
    static constexpr double dragThreshold = 5;

    bool on_ = false;
    bool dragged_ = false;
    double startX_ = 0;
    // 0 (off) ... 1 (on): where the thumb is drawn, following the clock when animated.
    double thumbPosition_ = 0;
    std::optional<Color> onTint_;
    std::optional<Color> thumbTint_;
    std::shared_ptr<core::DisplayLink> link_;
};

} // namespace ui
