#include "platform/ui/system/Pasteboard.h"

#include "platform/ui/images/Image.h"
#include "platform/ui/input/InputSinks.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const {
    if (!bridge_) return string_;
    auto text = bridge_->text();
    // An empty desktop clipboard holds nothing; while an image is ours, only new text counts.
    if (!text || text->empty()) return std::nullopt;
    if (image_ && text == textBesideImage_) return std::nullopt;
    return text;
}

void Pasteboard::setString(const std::string& text) {
    image_.reset();
    textBesideImage_.reset();
    string_ = text;
    if (bridge_) bridge_->setText(text);
    ++changeCount_;
}

std::shared_ptr<Image> Pasteboard::image() const {
    if (!image_) return nullptr;
    // Text copied in another program since then replaced the image.
    if (bridge_) {
        auto text = bridge_->text();
        if (text && !text->empty() && text != textBesideImage_) return nullptr;
    }
    return image_;
}

void Pasteboard::setImage(std::shared_ptr<Image> image) {
    if (!image) return clear();
    string_.reset();
    image_ = std::move(image);
    textBesideImage_ = bridge_ ? bridge_->text() : std::nullopt;
    ++changeCount_;
}

void Pasteboard::clear() {
    string_.reset();
    image_.reset();
    textBesideImage_.reset();
    if (bridge_) bridge_->setText("");
    ++changeCount_;
}

void Pasteboard::setBridge(ClipboardBridge* bridge) {
    if (bridge_ == bridge) return;
    // Text kept in memory carries over to the desktop, and the desktop's back into memory.
    if (bridge && string_ && !image_) bridge->setText(*string_);
    else if (!bridge && bridge_) string_ = string();
    bridge_ = bridge;
    if (image_) textBesideImage_ = bridge_ ? bridge_->text() : std::nullopt;
}

} // namespace ui
