#pragma once

#include <optional>
#include <string>

#include "platform/ui/input/InputSinks.h"

struct _XDisplay;
union _XEvent;
struct _XIM;
struct _XIC;

namespace ui {

// The editing key an X keysym stands for (the key's own symbol, as it is without modifiers);
// with `command` (Ctrl or Super held) only the clipboard's and select-all's letters count. None for
// a key that is no editing key.
std::optional<Key> keyForKeysym(unsigned long keysym, bool command);

// The text a keysym types when no input method gives it: Latin-1 and Unicode keysyms; empty for
// others and for control characters.
std::string textForKeysym(unsigned long keysym);

// Key presses of a window as editing keys and typed text. Text goes through the desktop's input
// method (XIM), opened the first time text input starts: the input method composes on its own
// (its pre-edit is shown by the method itself, never as marked text in the field: the styles asked
// for are "nothing" or "none"), and hands us what it commits. Main thread only.
class XTextInput {
public:
    // For `window`, whose event mask is `baseEventMask`: the input method may add to it.
    XTextInput(_XDisplay* display, unsigned long window, long baseEventMask);
    ~XTextInput();
    XTextInput(const XTextInput&) = delete;
    XTextInput& operator=(const XTextInput&) = delete;

    // Text is typed only while active.
    void setActive(bool active);
    bool active() const { return active_; }
    void setFocused(bool focused);

    // Offers an event to the input method first; true when it took it (then it is not handled).
    bool filter(_XEvent& event);

    struct Press {
        std::optional<Key> key;
        bool shift = false;
        std::string text;
    };
    // What a key press means: an editing key, else (while active, without Ctrl or Super) text.
    Press translate(_XEvent& keyPress);

    // Whether the input method is open (after text input first started).
    bool hasInputMethod() const { return context_ != nullptr; }

private:
    void openInputMethod();
    void updateFocus();
    static void methodDestroyed(_XIM* method, char* self, char* unused);

    _XDisplay* display_;
    unsigned long window_;
    long baseEventMask_;
    bool active_ = false;
    bool focused_ = false;
    bool triedMethod_ = false;
    _XIM* method_ = nullptr;
    _XIC* context_ = nullptr;
};

} // namespace ui
