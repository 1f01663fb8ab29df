#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/View.h"

namespace ui {
class LayoutConstraint;
}
class LiquidGlassView;

// The backdrop of a bottom sheet: a dimmed layer over the whole host and a glass panel with a grab
// handle that slides up from the bottom edge. A tap on the dimmed area only reports through
// onDismiss; the owner closes the sheet with dismiss(). Sheets live in std::shared_ptr.
class LiquidGlassSheetBackground : public ui::View {
public:
    using Completion = std::function<void()>;

    LiquidGlassSheetBackground();
    explicit LiquidGlassSheetBackground(const ui::Rect& frame);
    ~LiquidGlassSheetBackground() override;

    // The glass panel's height, 300 until set; it may change while the sheet shows.
    double sheetHeight() const { return panelHeight; }
    void setSheetHeight(double height);

    // Covers `host` and slides the panel in.
    void show(ui::View& host);
    // Slides the panel out, removes the sheet from its host, then runs `completion`.
    void dismiss(Completion completion = nullptr);

    // Run when the user taps the dimmed area.
    std::function<void()> onDismiss;

private:
    void setupUI();
    void updateSheetHeight();
    void dimmedAreaTapped();

    std::shared_ptr<ui::View> dimView;
    std::shared_ptr<LiquidGlassView> glassView;
    std::shared_ptr<ui::View> indicatorView;
    std::shared_ptr<ui::LayoutConstraint> heightConstraint;
    double panelHeight = 300;
};
