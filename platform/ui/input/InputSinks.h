#pragma once

#include <optional>
#include <string>

#include "platform/core/Geometry.h"

namespace ui {

// What a host hands on from the mouse, wheel, keyboard and clipboard. Input handling installs
// its own implementations; the defaults do nothing.

// The mouse stands in for one finger. Points are in window coordinates (points, not pixels).
class TouchSink {
public:
    virtual ~TouchSink() = default;
    virtual void touchBegan(core::Point /*location*/) {}
    virtual void touchMoved(core::Point /*location*/) {}
    virtual void touchEnded(core::Point /*location*/) {}
    virtual void touchCancelled(core::Point /*location*/) {}
};

// A wheel or touchpad scroll at `location`; `delta` is how far the content should move to show
// more of what lies right (x) and below (y), in points.
class ScrollSink {
public:
    virtual ~ScrollSink() = default;
    virtual void scroll(core::Point /*location*/, core::Size /*delta*/) {}
};

enum class Key { Return, Tab, Escape, Backspace, Delete, Left, Right, Up, Down, Home, End, Copy, Cut, Paste, SelectAll };

// Typed text, the input method's composition (marked text, replaced as it changes and cleared
// with an empty text when committed), and editing keys.
class TextInputSink {
public:
    virtual ~TextInputSink() = default;
    virtual void insertText(const std::string& /*text*/) {}
    virtual void setMarkedText(const std::string& /*text*/, int /*cursor*/) {}
    virtual void deleteBackward() {}
    virtual void keyPressed(Key /*key*/, bool /*shift*/) {}
};

// The system clipboard as the host reaches it.
class ClipboardBridge {
public:
    virtual ~ClipboardBridge() = default;
    virtual std::optional<std::string> text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

} // namespace ui
