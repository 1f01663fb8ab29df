#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/drawing/Color.h"

namespace ui {

class Image;
class View;

// A button of a navigation bar: a text, an image (a system symbol, say) or one of the system's
// stock items, in the plain or the bold "done" style; or a custom view. Tapping it runs its action.
class BarButtonItem {
public:
    enum class Style { Plain, Done };
    enum class SystemItem {
        Done, Cancel, Edit, Save, Add, Compose, Reply, Action, Organize, Bookmarks, Search, Refresh,
        Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo, Close,
        FlexibleSpace, FixedSpace,
    };
    using Action = std::function<void()>;

    // An action that calls `method` on `object` while the object lives (a screen's "weak self").
    template <typename T>
    static Action target(T& object, void (T::*method)()) {
        std::weak_ptr<const void> alive = object.weak_from_this();
        T* raw = &object;
        return [alive = std::move(alive), raw, method] {
            if (auto keep = alive.lock()) (raw->*method)();
        };
    }

    BarButtonItem() = default;
    BarButtonItem(std::string title, Style style, Action action);
    BarButtonItem(std::shared_ptr<Image> image, Style style, Action action);
    BarButtonItem(SystemItem item, Action action);
    explicit BarButtonItem(std::shared_ptr<View> customView);

    // The text shown: the title, or the stock item's text ("Done", "Cancel"...) when it has one.
    std::string displayTitle() const;
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<Image>& image() const { return image_; }
    // The image shown: the image, or the stock item's symbol ("plus" for Add...) when it has one.
    std::shared_ptr<Image> displayImage() const;
    // FlexibleSpace and FixedSpace take room and show nothing.
    bool isSpace() const;
    void setImage(std::shared_ptr<Image> image);
    std::optional<SystemItem> systemItem() const { return systemItem_; }
    Style style() const { return style_; }
    void setStyle(Style style);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::optional<Color> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // For a FixedSpace item.
    double width() const { return width_; }
    void setWidth(double width);
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action as a tap would; a disabled item does nothing.
    void sendAction();

    // The bar showing this item redraws it when told of a change.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void notifyChange();

    std::optional<std::string> title_;
    std::shared_ptr<Image> image_;
    std::optional<SystemItem> systemItem_;
    Style style_ = Style::Plain;
    std::shared_ptr<View> customView_;
    bool enabled_ = true;
    std::optional<Color> tintColor_;
    int tag_ = 0;
    double width_ = 0;
    std::string accessibilityIdentifier_;
    Action action_;
    std::function<void()> changed_;
};

} // namespace ui
