#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/View.h"

namespace ui {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

// How a navigation bar looks: its background, the title's text attributes and the hairline below.
struct NavigationBarAppearance {
    std::optional<Color> backgroundColor;       // absent: the system bar background
    TextAttributes titleTextAttributes;          // unset values: 17 pt semibold, the label colour
    std::optional<Color> shadowColor;            // absent: the system separator colour
};

// The bar at the top of a navigation controller: the back button, the left items, the title (or
// the title view) in the middle, and the right items. The status bar's height lies above its
// 44-point content. Buttons for items are rebuilt whenever the items change.
class NavigationBar : public View {
public:
    static constexpr double contentHeight = 44;

    NavigationBar();
    ~NavigationBar() override;

    const NavigationBarAppearance& standardAppearance() const { return appearance_; }
    void setStandardAppearance(NavigationBarAppearance appearance);
    // The older per-property setters; each changes standardAppearance too.
    std::optional<Color> barTintColor() const { return appearance_.backgroundColor; }
    void setBarTintColor(std::optional<Color> color);
    const TextAttributes& titleTextAttributes() const { return appearance_.titleTextAttributes; }
    void setTitleTextAttributes(TextAttributes attributes);
    void setShadowColor(std::optional<Color> color);
    // The background of the screen under the bar. While the appearance sets no background the bar
    // takes this one (as a bar at rest over its screen shows the screen through it), else the
    // system bar background. Either way the bar's title and items take the appearance (light or
    // dark) that reads on the colour the bar shows.
    void setContentBackgroundColor(std::optional<Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    bool prefersLargeTitles() const { return largeTitles_; }
    void setPrefersLargeTitles(bool value) { largeTitles_ = value; }

    // What the bar shows: the top item, the back button's title when there is one below it.
    void setItems(NavigationItem* topItem, std::optional<std::string> backTitle, bool animated);
    NavigationItem* topItem() const { return topItem_; }
    // Run when the back button is tapped.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

    // The parts, for tests and snapshots.
    Label& titleLabel() const { return *titleLabel_; }
    // Null while no back button shows.
    Button* backButton() const;
    // The buttons of the left and right items in their order (custom views are not buttons).
    const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
    const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }
    // The button showing `item`, if it shows as one.
    Button* buttonFor(const BarButtonItem& item) const;

    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void tintColorDidChange() override;

private:
    void rebuild();
    void applyAppearance();
    std::shared_ptr<View> makeItemView(const std::shared_ptr<BarButtonItem>& item);

    NavigationBarAppearance appearance_;
    std::optional<Color> contentBackground_;
    bool translucent_ = true;
    bool largeTitles_ = false;
    NavigationItem* topItem_ = nullptr;
    std::optional<std::string> backTitle_;
    std::function<void()> backAction_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<View>> leftViews_;
    std::vector<std::shared_ptr<View>> rightViews_;
    std::vector<std::pair<const BarButtonItem*, std::shared_ptr<Button>>> itemButtons_;
};

} // namespace ui
