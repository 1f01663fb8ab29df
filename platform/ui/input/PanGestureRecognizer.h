#pragma once

#include "platform/ui/input/GestureRecognizer.h"

namespace ui {

// Begins once the finger has moved far enough, then follows it: the translation since the
// start (resettable) and the velocity in points per second, in any view's coordinates.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double minimumDistance = 10;

    using GestureRecognizer::GestureRecognizer;

    Point translationIn(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityIn(const View* view) const;

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

private:
    // Window coordinates.
    Point start_;
    Point velocity_;
    Point lastMove_;
    double lastTime_ = 0;
};

} // namespace ui
