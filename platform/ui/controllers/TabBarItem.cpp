/*
 * Holds what one tab button shows and runs the change handler after a change. The setters here
 * store first and notify last, so the handler reads the new value.
 */
#include "platform/ui/controllers/TabBarItem.h"

#include "platform/ui/images/Image.h"

namespace ui {

TabBarItem::TabBarItem(std::string title, std::shared_ptr<Image> image, int tag)
    : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

TabBarItem::TabBarItem(std::string title, std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

void TabBarItem::setTitle(std::string title) {
    if (title_ == title) return;
    title_ = std::move(title);
    notifyChange();
}

// Images are not compared, so setting the same one again still notifies.
void TabBarItem::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    notifyChange();
}

void TabBarItem::setSelectedImage(std::shared_ptr<Image> image) {
    selectedImage_ = std::move(image);
    notifyChange();
}

void TabBarItem::setBadgeValue(std::optional<std::string> value) {
    if (badgeValue_ == value) return;
    badgeValue_ = std::move(value);
    notifyChange();
}

void TabBarItem::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    notifyChange();
}

void TabBarItem::notifyChange() {
    if (changed_) {
        // A copy runs, because the handler may call setChangeHandler and so destroy the stored
        // function in the middle of its own call.
        const auto changed = changed_;
        changed();
    }
}

} // namespace ui
