/*
 * Turns X key presses into editing keys or UTF-8 text, taking text from an XIM input context where
 * there is one and from bare keysyms otherwise. The input method is opened once, by the first
 * setActive(true), and from then on context_ decides the route: while it is null, filter lets
 * events pass and translate falls back to textForKeysym. The context holds input focus only while
 * the active and focused flags are both set. Events go through filter before translate, since the
 * method may take a press as part of a composition.
 */
#include "platform/host/XTextInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unicode/utf8.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Log.h"

namespace ui {

namespace {

// The ICU macro checks nothing, so the caller must pass a valid code point. U+00E9 gives the two
// bytes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(bytes, static_cast<std::size_t>(length));
}

// Control characters (what Return, Tab, Escape and Ctrl with a letter give) are keys, not text.
bool isText(const std::string& text) {
    if (text.empty()) return false;
    // The first byte decides for the whole string. It is read as unsigned because a UTF-8 lead
    // byte such as C3 would be negative in a signed char and fail the 0x20 test.
    const auto first = static_cast<unsigned char>(text[0]);
    return first >= 0x20 && first != 0x7f;
}

} // namespace

std::optional<Key> keyForKeysym(unsigned long keysym, bool command) {
    // Held command keys shut out the second table: Ctrl with Left gives no key here, not
    // Key::Left.
    if (command) {
        switch (keysym) {
        case XK_c:
        case XK_C: return Key::Copy;
        case XK_x:
        case XK_X: return Key::Cut;
        case XK_v:
        case XK_V: return Key::Paste;
        case XK_a:
        case XK_A: return Key::SelectAll;
        default: return std::nullopt;
        }
    }
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter: return Key::Return;
    case XK_Tab: return Key::Tab;
    case XK_Escape: return Key::Escape;
    case XK_BackSpace: return Key::Backspace;
    case XK_Delete: return Key::Delete;
    case XK_Left: return Key::Left;
    case XK_Right: return Key::Right;
    case XK_Up: return Key::Up;
    case XK_Down: return Key::Down;
    case XK_Home: return Key::Home;
    case XK_End: return Key::End;
    default: return std::nullopt;
    }
}

// The ranges leave out the control blocks (below 0x20, 0x7f to 0x9f) and the surrogates, which
// have no UTF-8 form. Keysym 0x10020ac, for example, becomes U+20AC, the euro sign, in three
// bytes.
std::string textForKeysym(unsigned long keysym) {
    std::string text;
    // Latin-1 keysyms are their characters; the rest of Unicode is at 0x1000000 + its code point.
    if ((keysym >= 0x20 && keysym < 0x7f) || (keysym >= 0xa0 && keysym <= 0xff))
        appendUtf8(text, static_cast<char32_t>(keysym));
    else if (keysym >= 0x10000a0 && keysym <= 0x110ffff && !(keysym >= 0x100d800 && keysym <= 0x100dfff))
        appendUtf8(text, static_cast<char32_t>(keysym - 0x1000000));
    return text;
}

XTextInput::XTextInput(_XDisplay* display, unsigned long window, long baseEventMask)
    : display_(display), window_(window), baseEventMask_(baseEventMask) {}

// The context belongs to the method, so it goes first. Both are null if opening failed or
// methodDestroyed has run.
XTextInput::~XTextInput() {
    if (context_) XDestroyIC(context_);
    if (method_) XCloseIM(method_);
}

// triedMethod_ keeps a failed opening from being repeated at each activation. Focus is updated
// after opening, so that a new context picks up a focus that arrived before it existed.
void XTextInput::setActive(bool active) {
    active_ = active;
    if (active_ && !triedMethod_) openInputMethod();
    updateFocus();
}

void XTextInput::setFocused(bool focused) {
    focused_ = focused;
    updateFocus();
}

void XTextInput::updateFocus() {
    if (!context_) return;
    if (active_ && focused_) XSetICFocus(context_);
    else XUnsetICFocus(context_);
}

void XTextInput::methodDestroyed(_XIM*, char* self, char*) {
    // The input method went away (its server stopped), and its context with it.
    auto& input = *reinterpret_cast<XTextInput*>(self);
    // Both pointers are cleared so that neither the destructor nor a later call uses what Xlib has
    // already released. triedMethod_ stays set, so typing continues from keysyms.
    input.method_ = nullptr;
    input.context_ = nullptr;
}

void XTextInput::openInputMethod() {
    triedMethod_ = true;
    // The input method to open follows the user's locale and XMODIFIERS; the program's own C
    // locale is put back as it was once the method is open (it keeps what it read).
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because the setlocale calls below may overwrite the string it returned.
    const std::string before = current ? current : "C";
    if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
    XSetLocaleModifiers("");
    method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (!method_) {
        // The named input method's server is not running: Xlib's own still composes.
        XSetLocaleModifiers("@im=none");
        method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    }
    std::setlocale(LC_CTYPE, before.c_str());
    if (!method_) {
        core::systemLog("[WindowHost] no input method: text is typed from the keyboard's symbols alone");
        return;
    }
    // The "none" style is the fallback; the loop replaces it when the method offers "nothing" for
    // both. XGetIMValues returns null on success, hence the negation.
    XIMStyle style = XIMPreeditNone | XIMStatusNone;
    XIMStyles* styles = nullptr;
    if (!XGetIMValues(method_, XNQueryInputStyle, &styles, nullptr) && styles) {
        for (unsigned short i = 0; i < styles->count_styles; ++i)
            if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing)) style = styles->supported_styles[i];
        XFree(styles);
    }
    context_ = XCreateIC(method_, XNInputStyle, style, XNClientWindow, window_, XNFocusWindow, window_, nullptr);
    if (!context_) {
        core::systemLog("[WindowHost] the input method has no context for the window: text is typed from the keyboard's symbols alone");
        XCloseIM(method_);
        method_ = nullptr;
        return;
    }
    // The callback keeps this object's address, so the object must stay where it is; the deleted
    // copy operations see to that.
    XIMCallback destroyed{reinterpret_cast<XPointer>(this), methodDestroyed};
    XSetIMValues(method_, XNDestroyCallback, &destroyed, nullptr);
    // XSelectInput replaces this client's whole mask for the window, so the method's events are
    // joined to the base ones rather than sent alone.
    long wanted = 0;
    if (!XGetICValues(context_, XNFilterEvents, &wanted, nullptr) && (wanted & ~baseEventMask_))
        XSelectInput(display_, window_, baseEventMask_ | wanted);
}

bool XTextInput::filter(_XEvent& event) {
    if (!context_) return false;
    return XFilterEvent(&event, None) == True;
}

XTextInput::Press XTextInput::translate(_XEvent& event) {
    XKeyEvent& key = event.xkey;
    Press press;
    press.shift = (key.state & ShiftMask) != 0;
    const bool command = (key.state & (ControlMask | Mod4Mask)) != 0;
    // Index 0 is the symbol without Shift, so Shift with Tab is still Tab, and the modifier
    // travels separately in press.shift.
    press.key = keyForKeysym(XLookupKeysym(&key, 0), command);
    if (press.key || command || !active_) return press;
    if (context_) {
        std::vector<char> buffer(64);
        KeySym keysym = NoSymbol;
        Status status = 0;
        int length = Xutf8LookupString(context_, &key, buffer.data(), static_cast<int>(buffer.size()), &keysym, &status);
        // On overflow the text is not delivered and length is the size it needs, so a second
        // lookup with a larger buffer fetches it.
        if (status == XBufferOverflow) {
            buffer.resize(static_cast<std::size_t>(length) + 1);
            length = Xutf8LookupString(context_, &key, buffer.data(), static_cast<int>(buffer.size()), &keysym, &status);
        }
        // Other statuses mean that there are no characters to read. The length is passed on
        // because the buffer is not null-terminated.
        if ((status == XLookupChars || status == XLookupBoth) && length > 0)
            press.text.assign(buffer.data(), static_cast<std::size_t>(length));
    } else {
        // This lookup is made for the keysym with modifiers applied; its characters are dropped,
        // being Latin-1 rather than UTF-8.
        char ignored[16];
        KeySym keysym = NoSymbol;
        XLookupString(&key, ignored, sizeof ignored, &keysym, nullptr);
        press.text = textForKeysym(keysym);
    }
    if (!isText(press.text)) press.text.clear();
    return press;
}

} // namespace ui
