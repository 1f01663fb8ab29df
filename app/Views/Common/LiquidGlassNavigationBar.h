#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class Button;
}
class CyberNavigationTitle;
class LiquidGlassView;

// A glass navigation bar: a back button on the left, a centred title and an optional symbol
// button on the right. Its owner sizes it and sets what the buttons do.
class LiquidGlassNavigationBar : public ui::View {
public:
    LiquidGlassNavigationBar();
    explicit LiquidGlassNavigationBar(const ui::Rect& frame);
    ~LiquidGlassNavigationBar() override;

    const std::optional<std::string>& title() const { return titleText; }
    void setTitle(std::optional<std::string> title);
    // Shown until set to false.
    bool showBackButton() const { return backButtonShown; }
    void setShowBackButton(bool show);
    // A system symbol name shows the right button with that symbol; none hides it.
    const std::optional<std::string>& rightButtonIcon() const { return rightButtonSymbol; }
    void setRightButtonIcon(std::optional<std::string> symbolName);

    std::function<void()> onBack;
    std::function<void()> onRightButtonTap;

private:
    void setupUI();
    void backTapped();
    void rightButtonTapped();

    std::shared_ptr<LiquidGlassView> glassView;
    std::shared_ptr<CyberNavigationTitle> titleLabel;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Button> rightButton;
    std::optional<std::string> titleText;
    bool backButtonShown = true;
    std::optional<std::string> rightButtonSymbol;
};
