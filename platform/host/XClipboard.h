#pragma once

#include <optional>
#include <string>

#include "platform/ui/input/InputSinks.h"

union _XEvent;

namespace ui {

class XConnection;

// The desktop's clipboard (the CLIPBOARD selection, as UTF-8 text) through the window host's
// window. Text set here is offered to other programs for as long as the window is open and no
// other program takes the clipboard: the host hands the selection events to handle(). Reading
// asks the program that holds the clipboard and waits for its answer, at most readTimeoutMs,
// answering other programs' requests meanwhile and leaving every other event queued.
//
// Text travels in one piece: text too long for one request (megabytes) is neither offered nor
// read (X's incremental transfer is not spoken). While no window is open, text set here stays in
// the program and is what text() answers.
class XClipboard final : public ClipboardBridge {
public:
    static constexpr int readTimeoutMs = 500;

    XClipboard() = default;
    XClipboard(const XClipboard&) = delete;
    XClipboard& operator=(const XClipboard&) = delete;

    // From now on the clipboard goes through `window`; detach() before it closes.
    void attach(const XConnection& connection, unsigned long window);
    void detach();
    // The time of the user's latest input, which taking the clipboard is stamped with.
    void setEventTime(unsigned long time) { eventTime_ = time; }
    // Handles the event if it is about selections; false when it is not.
    bool handle(_XEvent& event);

    std::optional<std::string> text() const override;
    void setText(const std::string& text) override;

private:
    std::optional<std::string> ask();
    void answer(_XEvent& request);

    const XConnection* connection_ = nullptr;
    unsigned long window_ = 0;
    unsigned long eventTime_ = 0;
    bool owned_ = false;
    std::optional<std::string> text_;
};

} // namespace ui
