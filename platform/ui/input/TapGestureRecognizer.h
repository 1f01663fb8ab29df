#pragma once

#include "platform/ui/input/GestureRecognizer.h"

namespace core {
class Timer;
}

namespace ui {

// Recognized when the finger lifts for the required number of times, each within a short pause
// of the last and near where the first came down. A finger that strays fails it.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double maximumTapInterval = 0.35;
    static constexpr double allowableMovement = 10;

    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

private:
    void stopTimer();

    int tapsRequired_ = 1;
    int taps_ = 0;
    Point start_;
    std::shared_ptr<core::Timer> timer_;
};

} // namespace ui
