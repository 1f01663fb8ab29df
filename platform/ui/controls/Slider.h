#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/ui/controls/Control.h"
#include "platform/ui/images/Image.h"

namespace ui {

// A value in a range picked by dragging a round thumb along a track. The drag reports every
// change with valueChanged while it moves (or once at the end when not continuous); setting the
// value from code reports nothing. The track left of the thumb is drawn in the minimum track tint
// (the tint colour by default), the rest in the maximum track tint.
class Slider : public Control {
public:
    static constexpr double trackHeight = 4;
    static constexpr double thumbDiameter = 28;
    static constexpr double defaultHeight = 31;

    Slider();
    explicit Slider(const Rect& frame);
    ~Slider() override;

    double value() const { return value_; }
    // Clamped to the range.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    // Moves the maximum up when needed, and the value into the new range.
    void setMinimumValue(double value);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double value);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    Color minimumTrackTintColor() const { return minimumTrackTint_.value_or(tintColor()); }
    void setMinimumTrackTintColor(std::optional<Color> color);
    Color maximumTrackTintColor() const { return maximumTrackTint_.value_or(Color::systemFill()); }
    void setMaximumTrackTintColor(std::optional<Color> color);
    Color thumbTintColor() const { return thumbTint_.value_or(Color::white()); }
    void setThumbTintColor(std::optional<Color> color);
    // A picture for the thumb in a state (the normal state's stands in for the others).
    void setThumbImage(std::shared_ptr<Image> image, ControlState state = ControlState::Normal);
    std::shared_ptr<Image> thumbImage(ControlState state) const;
    std::shared_ptr<Image> currentThumbImage() const { return thumbImage(state()); }

    // Geometry, overridable as on the phone.
    virtual Rect trackRect(const Rect& bounds) const;
    virtual Rect thumbRect(const Rect& bounds, const Rect& track, double value) const;

    Size intrinsicContentSize() const override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void tintColorDidChange() override;

protected:
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event* event) override;
    void cancelTracking(const Event* event) override;

private:
    void init();
    Size thumbSize() const;
    void userSet(double value);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    std::optional<Color> minimumTrackTint_;
    std::optional<Color> maximumTrackTint_;
    std::optional<Color> thumbTint_;
    std::map<unsigned, std::shared_ptr<Image>> thumbImages_;
    // The drag: where the finger started and the value then; whether the value moved since the
    // last report.
    double dragStartX_ = 0;
    double dragStartValue_ = 0;
    bool dragging_ = false;
    bool pendingReport_ = false;
};

} // namespace ui
