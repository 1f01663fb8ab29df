/*
 * Puts the program's text on the X CLIPBOARD selection and fetches other programs' text from it.
 * setText() stores the string in text_ and claims the selection; from then on the text leaves only
 * when a SelectionRequest reaches handle(), which passes it to answer(). text() returns text_
 * directly while detached or owning the selection, and otherwise goes through ask(), which runs a
 * small event loop of its own and feeds requests that arrive meanwhile back into handle(). owned_
 * decides between these paths: setText() sets it from what the server reports, and a
 * SelectionClear for the clipboard resets it.
 */
#include "platform/host/XClipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cerrno>

#include "platform/host/XConnection.h"

namespace ui {

namespace {

// Room left in a request for the property's own fields.
constexpr long requestOverhead = 64;

// The largest text that fits one request.
std::size_t largestText(Display* display) {
    long units = XExtendedMaxRequestSize(display);
    if (units == 0) units = XMaxRequestSize(display);
    // Xlib counts request sizes in units of 4 bytes, so a limit of 65535 units gives 262140 - 64 =
    // 262076 bytes of text. The extended limit is 0 on servers without big requests, hence the
    // fallback above.
    return units * 4 > requestOverhead ? static_cast<std::size_t>(units * 4 - requestOverhead) : 0;
}

struct Awaited {
    ::Window window;
    Atom selection;
};

// The answer to our request, or another program's request or claim on the clipboard.
Bool isSelectionEvent(Display*, XEvent* event, XPointer argument) {
    // Xlib runs this predicate while it searches its queue, so it must not call Xlib functions
    // itself.
    const auto& awaited = *reinterpret_cast<const Awaited*>(argument);
    switch (event->type) {
    case SelectionNotify: return event->xselection.requestor == awaited.window && event->xselection.selection == awaited.selection;
    case SelectionRequest: return event->xselectionrequest.owner == awaited.window;
    case SelectionClear: return event->xselectionclear.window == awaited.window;
    default: return False;
    }
}

} // namespace

// Text stored earlier is kept but not claimed here, so until the next setText() succeeds, text()
// asks whoever owns the clipboard.
void XClipboard::attach(const XConnection& connection, unsigned long window) {
    connection_ = &connection;
    window_ = window;
    owned_ = false;
}

void XClipboard::detach() {
    connection_ = nullptr;
    window_ = 0;
    owned_ = false;
}

void XClipboard::setText(const std::string& text) {
    text_ = text;
    if (!connection_) return;
    Display* display = connection_->display();
    const Atom clipboard = connection_->atoms().clipboard;
    XSetSelectionOwner(display, clipboard, window_, eventTime_ ? eventTime_ : CurrentTime);
    // The server ignores a claim whose time is older than the last change of owner, so ownership
    // is read back rather than assumed.
    owned_ = XGetSelectionOwner(display, clipboard) == window_;
}

std::optional<std::string> XClipboard::text() const {
    if (!connection_ || owned_) return text_;
    return const_cast<XClipboard*>(this)->ask();
}

std::optional<std::string> XClipboard::ask() {
    Display* display = connection_->display();
    const XConnection::Atoms& atoms = connection_->atoms();
    const ::Window owner = XGetSelectionOwner(display, atoms.clipboard);
    if (owner == None) return std::nullopt;
    // Clears leftovers of an earlier transfer, which could otherwise pass for this answer.
    XDeleteProperty(display, window_, atoms.selectionTransfer);
    XConvertSelection(display, atoms.clipboard, atoms.utf8String, atoms.selectionTransfer, window_,
                      eventTime_ ? eventTime_ : CurrentTime);
    XFlush(display);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMs);
    Awaited awaited{window_, atoms.clipboard};
    XEvent event;
    for (;;) {
        if (XCheckIfEvent(display, &event, isSelectionEvent, reinterpret_cast<XPointer>(&awaited))) {
            if (event.type == SelectionNotify) break;
            // Another program asking us meanwhile is answered, so that neither waits on the other.
            handle(event);
            continue;
        }
        // Polling comes after the queue check because events Xlib has already read no longer make
        // the socket readable. The wait is recomputed on each pass, so unrelated events or signals
        // do not extend it: 120 ms into a limit of 500, at most 380 remain.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) return std::nullopt;
    }
    // The owner refuses a conversion by answering with no property.
    if (event.xselection.property == None) return std::nullopt;

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> result;
    // The length is in 4-byte units, rounded up by one so the largest text fits. Bytes remaining,
    // or a type other than UTF-8 such as the marker of an incremental transfer, leave the result
    // empty.
    if (XGetWindowProperty(display, window_, atoms.selectionTransfer, 0, static_cast<long>(largestText(display) / 4 + 1), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 8 && after == 0 && type == atoms.utf8String)
        result = std::string(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    // Whatever was left (a text in pieces, too long) goes.
    XDeleteProperty(display, window_, atoms.selectionTransfer);
    return result;
}

bool XClipboard::handle(_XEvent& event) {
    if (!connection_) return false;
    switch (event.type) {
    case SelectionRequest: answer(event); return true;
    case SelectionClear:
        if (event.xselectionclear.selection == connection_->atoms().clipboard) {
            // Another program's text is the clipboard now.
            owned_ = false;
            text_.reset();
        }
        return true;
    // An answer arriving outside ask(), for example after its deadline, is consumed and dropped.
    case SelectionNotify: return true;
    default: return false;
    }
}

void XClipboard::answer(_XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    Display* display = connection_->display();
    const XConnection::Atoms& atoms = connection_->atoms();
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None means refusal, and it stands unless a branch below has written the data.
    reply.xselection.property = None;
    // Old programs name no property: the target's name is theirs.
    const Atom property = request.property != None ? request.property : request.target;
    // The requestor may be gone by now; that fails the answer, nothing else.
    XErrorTrap trap(display);
    if (request.selection == atoms.clipboard && owned_ && text_) {
        if (request.target == atoms.targets) {
            const Atom offered[] = {atoms.targets, atoms.utf8String};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.xselection.property = property;
        } else if (request.target == atoms.utf8String && text_->size() <= largestText(display)) {
            XChangeProperty(display, request.requestor, property, atoms.utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_->data()), static_cast<int>(text_->size()));
            reply.xselection.property = property;
        }
    }
    // Refusals are sent too, so the requestor is not left waiting. The trap's destructor then
    // syncs, which pushes the reply out and collects its errors.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

} // namespace ui
