/*
 * Holds what one controller shows in the navigation bar and reports changes to the registered
 * handler. A setter stores the new value before it calls notifyChange, so the handler already
 * reads the new state. The single-item setters wrap their item in a list and go through the list
 * setters, which keeps it to one notification per call.
 */
#include "platform/ui/controllers/NavigationItem.h"

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/views/View.h"

namespace ui {

void NavigationItem::setTitle(std::string title) {
    // An equal title ends here without a notification, unlike setTitleView, which notifies even
    // for the same view.
    if (title_ == title) return;
    title_ = std::move(title);
    notifyChange();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    notifyChange();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    // Null leaves the list empty, so passing null clears the whole left side, including items set
    // through the list setter.
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items), animated);
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items), animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    left_ = std::move(items);
    notifyChange();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    right_ = std::move(items);
    notifyChange();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool value) {
    supplementBack_ = value;
    notifyChange();
}

void NavigationItem::setBackButtonTitle(std::optional<std::string> title) {
    backButtonTitle_ = std::move(title);
    notifyChange();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    backItem_ = std::move(item);
    notifyChange();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    if (hidesBackButton_ == hides) return;
    hidesBackButton_ = hides;
    notifyChange();
}

void NavigationItem::notifyChange() {
    if (changed_) {
        // Calls a copy, because the handler may replace changed_ while it runs, which would
        // destroy the function being executed.
        const auto changed = changed_;
        changed();
    }
}

} // namespace ui
