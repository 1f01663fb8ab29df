/*
 * Holds what a navigation bar shows for one button and runs the button's action. The display
 * methods prefer the item's own title or image and fall back on the stock text or symbol of its
 * system item. Setters that affect the look store the value and then call notifyChange, which
 * tells the bar through the handler it has set.
 */
#include "platform/ui/controllers/BarButtonItem.h"

#include "platform/ui/images/Image.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/View.h"

namespace ui {

namespace {

std::string stockTitle(BarButtonItem::SystemItem item) {
    using S = BarButtonItem::SystemItem;
    switch (item) {
    case S::Done: return systemText("完成", "Done");
    case S::Cancel: return systemText("取消", "Cancel");
    case S::Edit: return systemText("编辑", "Edit");
    case S::Save: return systemText("存储", "Save");
    case S::Undo: return systemText("撤销", "Undo");
    case S::Redo: return systemText("重做", "Redo");
    default: return "";
    }
}

// Each system item except the two spaces is listed either here or in stockTitle, not in both. A
// new item added to neither would have no text and no image.
const char* stockSymbol(BarButtonItem::SystemItem item) {
    using S = BarButtonItem::SystemItem;
    switch (item) {
    case S::Add: return "plus";
    case S::Compose: return "square.and.pencil";
    case S::Reply: return "arrowshape.turn.up.left";
    case S::Action: return "square.and.arrow.up";
    case S::Organize: return "folder";
    case S::Bookmarks: return "book";
    case S::Search: return "magnifyingglass";
    case S::Refresh: return "arrow.clockwise";
    case S::Stop: return "xmark";
    case S::Camera: return "camera";
    case S::Trash: return "trash";
    case S::Play: return "play.fill";
    case S::Pause: return "pause.fill";
    case S::Rewind: return "backward.fill";
    case S::FastForward: return "forward.fill";
    case S::Close: return "xmark";
    default: return nullptr;
    }
}

} // namespace

BarButtonItem::BarButtonItem(std::string title, Style style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, Style style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(SystemItem item, Action action)
    : systemItem_(item), style_(item == SystemItem::Done ? Style::Done : Style::Plain), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

std::string BarButtonItem::displayTitle() const {
    // A title that is set wins even when empty; setting it to nullopt brings the stock text back.
    if (title_) return *title_;
    if (systemItem_) return stockTitle(*systemItem_);
    return {};
}

std::shared_ptr<Image> BarButtonItem::displayImage() const {
    if (image_ || !systemItem_) return image_;
    const char* symbol = stockSymbol(*systemItem_);
    return symbol ? Image::systemName(symbol) : nullptr;
}

// An empty optional equals neither value, so an item without a system item is not a space.
bool BarButtonItem::isSpace() const {
    return systemItem_ == SystemItem::FlexibleSpace || systemItem_ == SystemItem::FixedSpace;
}

void BarButtonItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    notifyChange();
}

void BarButtonItem::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    notifyChange();
}

void BarButtonItem::setStyle(Style style) {
    style_ = style;
    notifyChange();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
    customView_ = std::move(view);
    notifyChange();
}

void BarButtonItem::setEnabled(bool enabled) {
    // An unchanged value causes no redraw; the other setters notify even when the value is the
    // same.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    notifyChange();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    notifyChange();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    notifyChange();
}

void BarButtonItem::sendAction() {
    if (!enabled_ || !action_) return;
    // The action may replace this item's action (or the item itself): run a copy.
    const Action action = action_;
    action();
}

void BarButtonItem::notifyChange() {
    if (changed_) {
        // The handler may call setChangeHandler and replace changed_ while it runs; the copy keeps
        // the running function alive.
        const auto changed = changed_;
        changed();
    }
}

} // namespace ui
