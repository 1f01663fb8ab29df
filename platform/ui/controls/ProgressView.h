#pragma once

#include <optional>

#include "platform/ui/views/View.h"

namespace ui {

// A thin bar filled to the progress (0...1, clamped). Setting it animated moves the fill along
// the clock.
class ProgressView : public View {
public:
    ProgressView();
    explicit ProgressView(const Rect& frame);
    ~ProgressView() override;

    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);

    // Defaults: the tint colour over a light grey track.
    Color progressTintColor() const { return progressTint_.value_or(tintColor()); }
    void setProgressTintColor(std::optional<Color> color);
    Color trackTintColor() const { return trackTint_.value_or(Color::systemFill()); }
    void setTrackTintColor(std::optional<Color> color);

    // The fill bar, a subview so that it can move on the clock.
    const View& progressBar() const { return *bar_; }

    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

private:
    void init();
    Rect barFrame() const;

    double progress_ = 0;
    std::optional<Color> progressTint_;
    std::optional<Color> trackTint_;
    std::shared_ptr<View> bar_;
};

} // namespace ui
