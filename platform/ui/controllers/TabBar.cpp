/*
 * Shows a row of tab buttons and reports taps on them; a tap does not move the selection by
 * itself. setItems rebuilds one slot per item, and later changes to the selection, the tints or an
 * item go through refresh, which copies the items' state into the slots' views and asks for a
 * layout pass that sets frames and badge sizes. The fill takes a separate path, applyFill, from
 * the bar tint and the content background. items_ and slots_ run in parallel: an index means the
 * same tab in both.
 */
#include "platform/ui/controllers/TabBar.h"

#include <algorithm>

#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/drawing/ReadingStyle.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

constexpr double iconSize = 25;
// The icon spans 6 to 31, so the title's top at 32 clears it by a point and the title ends at 47.
constexpr double iconTop = 6;
// The title's line (a 10-pt line of Chinese is 15 pt high) below the icon, inside the 49-pt bar.
constexpr double titleTop = 32;
constexpr double titleHeight = 15;
constexpr double itemTitleFontSize = 10;
constexpr double badgeHeight = 18;
constexpr double badgeDot = 10;

} // namespace

// The views of one tab. Icon, title and badge are subviews of the button, so their frames are in
// its coordinates and they leave the bar with it.
struct TabBar::Slot {
    std::shared_ptr<Button> button;
    std::shared_ptr<ImageView> icon;
    std::shared_ptr<Label> title;
    std::shared_ptr<Label> badge;
};

TabBar::TabBar() { applyFill(); }

TabBar::~TabBar() = default;

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    // Nulls go first because refresh dereferences each item; indexes count what is left, so {a,
    // null, b} puts b at 1.
    std::erase(items, nullptr);
    items_ = std::move(items);
    // The selection is kept by position, not by item. With tab 3 selected and only two items left
    // it falls back to 0; no selection stays no selection.
    if (selected_ != static_cast<std::size_t>(-1) && selected_ >= items_.size()) {
        selected_ = items_.empty() ? static_cast<std::size_t>(-1) : 0;
    }
    rebuild();
}

void TabBar::setSelectedIndex(std::size_t index) {
    // Any index past the end means no selection. It is normalised before the comparison, so
    // clearing twice does no work the second time.
    if (index >= items_.size()) index = static_cast<std::size_t>(-1);
    if (selected_ == index) return;
    selected_ = index;
    refresh();
}

TabBarItem* TabBar::selectedItem() const { return selected_ < items_.size() ? items_[selected_].get() : nullptr; }

void TabBar::setUnselectedItemTintColor(std::optional<Color> color) {
    unselectedTint_ = color;
    refresh();
}

void TabBar::setBarTintColor(std::optional<Color> color) {
    barTint_ = color;
    applyFill();
}

void TabBar::setContentBackgroundColor(std::optional<Color> color) {
    // The tab controller calls this on every layout pass, so an unchanged colour must not cause
    // another redraw.
    if (color == contentBackground_) return;
    contentBackground_ = color;
    applyFill();
}

void TabBar::applyFill() {
    const Color own = barTint_.value_or(Color::systemBackground());
    Color fill = own;
    if (contentBackground_) {
        // Decided once per appearance, as both colours may be dynamic. A black bar over a body
        // that is white in light and black in dark takes the body's white in light and keeps its
        // own black in dark.
        const auto in = [&](UserInterfaceStyle style) {
            const Color bar = own.resolved(style);
            const Color body = contentBackground_->resolved(style);
            return styleReadingOn(bar) == styleReadingOn(body) ? bar : body;
        };
        fill = Color::dynamic(in(UserInterfaceStyle::Light), in(UserInterfaceStyle::Dark));
    }
    setBackgroundColor(fill);
    setOverrideUserInterfaceStyle(styleReadingOn(fill));
    setNeedsDisplay();
}

// at() throws std::out_of_range for an index without a slot.
Button& TabBar::buttonAt(std::size_t index) const { return *slots_.at(index).button; }

Label* TabBar::badgeLabelAt(std::size_t index) const {
    const Slot& slot = slots_.at(index);
    return slot.badge->isHidden() ? nullptr : slot.badge.get();
}

Color TabBar::itemColorAt(std::size_t index) const {
    if (index == selected_) return tintColor();
    return unselectedTint_ ? *unselectedTint_ : Color::systemGray();
}

void TabBar::rebuild() {
    for (const Slot& slot : slots_) slot.button->removeFromSuperview();
    slots_.clear();
    // Empty unless a shared_ptr already owns the bar; taps and item changes would then do nothing,
    // so setItems must not run on a bar without one.
    std::weak_ptr<View> weak = weak_from_this();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Slot slot;
        slot.button = std::make_shared<Button>(ButtonType::Custom);
        slot.button->setAccessibilityIdentifier("TabBarItem" + std::to_string(i));
        slot.icon = std::make_shared<ImageView>();
        slot.icon->setContentMode(ContentMode::ScaleAspectFit);
        // Icon, title and badge take no touches, so a tap on them reaches the button.
        slot.icon->setUserInteractionEnabled(false);
        slot.title = std::make_shared<Label>();
        slot.title->setFont(Font::systemFont(itemTitleFontSize, FontWeight::Medium));
        slot.title->setTextAlignment(TextAlignment::Center);
        slot.title->setUserInteractionEnabled(false);
        slot.badge = std::make_shared<Label>();
        slot.badge->setFont(Font::systemFont(13));
        slot.badge->setTextColor(Color::white());
        slot.badge->setTextAlignment(TextAlignment::Center);
        slot.badge->setBackgroundColor(Color::systemRed());
        slot.badge->setClipsToBounds(true);
        slot.badge->setUserInteractionEnabled(false);
        slot.button->addSubview(slot.icon);
        slot.button->addSubview(slot.title);
        slot.button->addSubview(slot.badge);
        slot.button->addAction([weak, i](Control&) {
            auto self = std::static_pointer_cast<TabBar>(weak.lock());
            if (self && self->onSelect_ && i < self->items_.size() && self->items_[i]->isEnabled()) {
                // Called through a copy, so a handler that replaces onSelect_ does not destroy the
                // function that is running.
                const auto handler = self->onSelect_;
                handler(i);
            }
        }, ControlEvent::TouchUpInside);
        // No index is captured: a change in one item refreshes the whole row, so the handler stays
        // right if the item moves.
        items_[i]->setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<TabBar>(weak.lock())) self->refresh();
        });
        addSubview(slot.button);
        slots_.push_back(std::move(slot));
    }
    refresh();
}

void TabBar::refresh() {
    for (std::size_t i = 0; i < slots_.size() && i < items_.size(); ++i) {
        const TabBarItem& item = *items_[i];
        Slot& slot = slots_[i];
        const bool selected = i == selected_;
        const Color color = itemColorAt(i);
        slot.icon->setImage(selected ? item.selectedImage() : item.image());
        slot.icon->setTintColor(color);
        slot.title->setText(item.title());
        slot.title->setTextColor(color);
        slot.button->setSelected(selected);
        slot.button->setEnabled(item.isEnabled());
        // A missing badge value hides the badge, while an empty string leaves it visible;
        // layoutSubviews draws that case as a dot.
        slot.badge->setHidden(!item.badgeValue());
        slot.badge->setText(item.badgeValue().value_or(""));
    }
    setNeedsLayout();
}

void TabBar::layoutSubviews() {
    if (slots_.empty()) return;
    const Rect b = bounds();
    const double width = b.size.width / static_cast<double>(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        // Five items in a 390-point bar get 78 points each. The button takes only the 49-point
        // content height, leaving the inset below it free.
        slot.button->setFrame(Rect(b.minX() + width * static_cast<double>(i), b.minY(), width, contentHeight));
        slot.icon->setFrame(Rect((width - iconSize) / 2, iconTop, iconSize, iconSize));
        slot.title->setFrame(Rect(0, titleTop, width, titleHeight));
        if (!slot.badge->isHidden()) {
            const bool dot = slot.badge->text().empty();
            // A badge with text is at least as wide as it is high, so a 6-point digit gives an
            // 18-point circle and a 20-point text a 30-point pill. In a 78-point tab it starts at
            // x 43.5, over the icon's right edge at 51.5; a dot starts at 47.5.
            const double w = dot ? badgeDot : std::max(badgeHeight, slot.badge->intrinsicContentSize().width + 10);
            const double h = dot ? badgeDot : badgeHeight;
            slot.badge->setFrame(Rect(width / 2 + iconSize / 2 - (dot ? 4 : 8), iconTop - (dot ? 1 : 4), w, h));
            slot.badge->layer().setCornerRadius(h / 2);
        }
    }
}

void TabBar::draw(GraphicsContext& context, const Rect&) {
    // The hairline along the top edge.
    const Rect b = bounds();
    // One device pixel: a third of a point at scale 3. Outside a window the main screen's scale
    // stands in.
    const double hairline = 1.0 / (window() ? window()->screen().scale : Screen::main().scale);
    context.setFillColor(Color::separator());
    context.fill(Rect(b.minX(), b.minY(), b.size.width, hairline));
}

void TabBar::tintColorDidChange() {
    View::tintColorDidChange();
    // refresh writes the selected item's tint into its icon and title, so a new tint shows only
    // after it runs again.
    refresh();
}

} // namespace ui
