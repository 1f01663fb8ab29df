#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui {

class ClipboardBridge;
class Image;

// The shared clipboard of copy and paste. It holds one item: a string or an image; putting one
// in replaces the other. A host bridges the string to the desktop's clipboard, so text copied in
// the window can be pasted elsewhere and the other way round; images stay inside the program.
class Pasteboard {
public:
    static Pasteboard& general();

    // The string on the clipboard; none when it holds an image or nothing.
    std::optional<std::string> string() const;
    void setString(const std::string& text);
    std::shared_ptr<Image> image() const;
    void setImage(std::shared_ptr<Image> image);
    bool hasStrings() const { return string().has_value(); }
    bool hasImages() const { return image() != nullptr; }
    // Grows with every change made through this pasteboard.
    long changeCount() const { return changeCount_; }
    // Empties the clipboard (the desktop's too, while bridged).
    void clear();

    // The host's clipboard: its string is the pasteboard's string from now on. Not owned; null
    // (or the host going away: call again with null) goes back to keeping the string in memory.
    void setBridge(ClipboardBridge* bridge);
    ClipboardBridge* bridge() const { return bridge_; }

private:
    Pasteboard() = default;

    ClipboardBridge* bridge_ = nullptr;
    std::optional<std::string> string_;
    std::shared_ptr<Image> image_;
    // What the desktop held when the image was put here: the image stands until that changes.
    std::optional<std::string> textBesideImage_;
    long changeCount_ = 0;
};

} // namespace ui
