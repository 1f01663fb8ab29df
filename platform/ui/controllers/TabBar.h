#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {

class Button;
class Label;
class TabBarItem;

// The bar at the bottom of a tab bar controller: one button per item, evenly spread, the selected
// one in the tint colour and the others in unselectedItemTintColor, each with its badge. The home
// indicator's inset lies below its 49-point content.
class TabBar : public View {
public:
    static constexpr double contentHeight = 49;

    TabBar();
    ~TabBar() override;

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    // noSelection (-1) while nothing is selected.
    std::size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(std::size_t index);
    TabBarItem* selectedItem() const;

    // Unselected items: this colour, else the system grey.
    std::optional<Color> unselectedItemTintColor() const { return unselectedTint_; }
    void setUnselectedItemTintColor(std::optional<Color> color);
    // The bar's own colour, else the system background. Over a screen it is drawn in the colour
    // that reads like that screen's: its own where both are dark or both light in an appearance,
    // the screen's where they differ (a dark bar over a white body turns white in the light
    // appearance); its items read in the appearance that reads on what is drawn.
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> color);
    // The opaque colour of the screen above the bar (its tab controller sets it as the shown
    // screen changes); nullopt for none.
    void setContentBackgroundColor(std::optional<Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }

    // Run when the user taps item `index`.
    void setSelectHandler(std::function<void(std::size_t index)> handler) { onSelect_ = std::move(handler); }

    // The parts, for tests and snapshots.
    Button& buttonAt(std::size_t index) const;
    // The badge of item `index`; null while the item has none.
    Label* badgeLabelAt(std::size_t index) const;
    // The colour item `index` is drawn in now.
    Color itemColorAt(std::size_t index) const;

    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void tintColorDidChange() override;

private:
    struct Slot;
    void rebuild();
    void refresh();
    void applyFill();

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<Slot> slots_;
    std::size_t selected_ = static_cast<std::size_t>(-1);
    std::optional<Color> unselectedTint_;
    std::optional<Color> barTint_;
    std::optional<Color> contentBackground_;
    bool translucent_ = true;
    std::function<void(std::size_t)> onSelect_;
};

} // namespace ui
