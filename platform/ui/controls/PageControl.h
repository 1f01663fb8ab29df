#pragma once

#include <optional>

#include "platform/ui/controls/Control.h"

namespace ui {

// A row of dots, one per page, the current one highlighted. A tap on either side of the current
// dot moves one page that way and sends valueChanged; setting the page from code sends nothing.
class PageControl : public Control {
public:
    static constexpr double dotDiameter = 7;
    static constexpr double dotSpacing = 9;
    static constexpr double defaultHeight = 26;

    PageControl();
    explicit PageControl(const Rect& frame);
    ~PageControl() override;

    int numberOfPages() const { return pages_; }
    // Negative counts as none; the current page moves into the new range.
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    // Clamped to the pages.
    void setCurrentPage(int page);
    // With at most one page nothing is drawn and taps are ignored.
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    // True when the dots are drawn (there are pages and none of them hides the control).
    bool showsIndicators() const;

    // Defaults: translucent white dots and a white current dot, for pictures behind them.
    Color pageIndicatorTintColor() const { return pageTint_.value_or(Color::white(1, 0.3)); }
    void setPageIndicatorTintColor(std::optional<Color> color);
    Color currentPageIndicatorTintColor() const { return currentTint_.value_or(Color::white()); }
    void setCurrentPageIndicatorTintColor(std::optional<Color> color);

    // The size the dots of `pages` pages take.
    static Size sizeForNumberOfPages(int pages);
    // Where page `index`'s dot is drawn.
    Rect indicatorRect(int index) const;

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    View* hitTest(Point point, const Event* event) override;
    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch* touch, const Event* event) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    std::optional<Color> pageTint_;
    std::optional<Color> currentTint_;
};

} // namespace ui
