#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

class Window;

// Tells a test that drives the program's window with real input where a view is, so that the
// test aims its clicks from what the window shows instead of from fixed pixel guesses.
//
// Off unless ORV_AUTOMATION_SOCKET names a path: the program then listens on a Unix socket there
// (this machine only, the user's alone), on a thread of its own. It only reads the view tree, on
// the main thread between two frames, and changes nothing the window shows. A normal run never
// sets the variable.
//
// Up to eight connections are served side by side; one that brings no whole request within five
// seconds of opening or of its last answer is closed, so a silent client holds no place for long.
// One JSON object a line in, one a line out. A request names what to look for:
//   {"id": "BackButton"}    the view with that accessibility identifier
//   {"text": "登 录"}        the view showing exactly that text: a label, a button's title, a text
//                           field's text (bullets for a secure one) or its placeholder, a text view
//   {"contains": ": "}      the view whose text holds that part
//   {"texts": true}         every text the window shows, in drawing order
// Only views a user can see count: shown (neither hidden nor transparent, nor any of their
// superviews) and at least partly inside the window and every superview that clips, where they
// are drawn now (a view sliding in counts where it is on its way). The answer to a search is
// {"count": N} with, when N > 0, the topmost match's "frame" and "visible" part (what is not
// clipped away), each {"x", "y", "width", "height"} in the window's points, its "text" and "id",
// "animating": whether it or a superview is being animated (a screen sliding in takes no
// touches until it is still), and "focused": whether it takes the keys typed now (a text field
// being edited, the desktop's text input on for it);
// to "texts", {"texts": [...]}; to anything else, {"error": "..."}.
class AutomationHook {
public:
    static constexpr const char* socketVariable = "ORV_AUTOMATION_SOCKET";

    // Listens at `path` (a socket left there by an earlier run is replaced; any other file is
    // not). Why not, when it cannot.
    static std::expected<std::unique_ptr<AutomationHook>, std::string> listen(const std::filesystem::path& path,
                                                                             std::shared_ptr<Window> window);
    // The hook the environment asks for: null when ORV_AUTOMATION_SOCKET is unset or empty, or
    // when it cannot listen there (the reason is logged).
    static std::unique_ptr<AutomationHook> fromEnvironment(std::shared_ptr<Window> window);

    // Stops listening, closes the connections and removes the socket.
    ~AutomationHook();
    AutomationHook(const AutomationHook&) = delete;
    AutomationHook& operator=(const AutomationHook&) = delete;

    // The answer to one request line, read from `window` (on the main thread).
    static std::string answer(Window& window, std::string_view request);

    struct Impl;

private:
    explicit AutomationHook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
