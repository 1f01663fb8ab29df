#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Image;

// A tab's button in the tab bar: title, image, the image while selected, a badge and a tag.
class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<Image> image, int tag);
    TabBarItem(std::string title, std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    // The selected image, else the image.
    const std::shared_ptr<Image>& selectedImage() const { return selectedImage_ ? selectedImage_ : image_; }
    void setSelectedImage(std::shared_ptr<Image> image);
    // Shown in a small red capsule on the item; absent: no badge ("" shows an empty dot).
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The tab bar showing this item redraws it when told of a change.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void notifyChange();

    std::string title_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> selectedImage_;
    std::optional<std::string> badgeValue_;
    int tag_ = 0;
    bool enabled_ = true;
    std::function<void()> changed_;
};

} // namespace ui
