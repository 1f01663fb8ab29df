#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/lists/IndexPath.h"
#include "support/LayoutCheck.h"
#include "support/QuietWait.h"

namespace core {
class ManualClock;
}

namespace ui {
class AlertController;
class EventDispatcher;
class Image;
class NavigationController;
class ScrollView;
class TableView;
class TableViewCell;
class View;
class ViewController;
class Window;
} // namespace ui

namespace testsupport {

class MockBackend;

// A screen under test: a window of a chosen size on a manual clock, with an event dispatcher, so
// that a test builds a screen, drives it the way a user would (taps and typing take the path a
// click and the keyboard take), moves time on, and reads back what the window shows.
//
// Finders look at what a user could see: views that are hidden, below a hidden ancestor or
// transparent (alpha < 0.01) are skipped. findAll* answers matches in drawing order. find* (the
// first match) looks at the window's top-level layers from the front (a presented screen, an
// alert, a toast lie above the screen below them) and, inside the frontmost layer holding a
// match, takes the first one in tree order, which for a list is the one nearest the top.
//
// Actions that cannot be done (tapping a missing or untouchable view) record a test failure and
// answer false; every action ends with a layout pass and the main queue drained (at the instant
// reply timing, once every reply that no gate holds has come: ReplyTiming.h).
//
// A harness can also drive a window that a host already shows (a scripted demo in the desktop
// window): it then runs on the steady clock, and advance() runs the main loop for that long in
// real time. The SDL window host paints only between its own turns of the loop, so a script in
// that window plays its steps from timers on the loop rather than waiting in advance() (see
// tools/walk-demo).
class ScreenHarness {
public:
    // The API base that screens should talk to, handed to whatever the app's client reads it
    // from; nullopt puts the default back. Installed once by a test binary that needs it.
    using BaseURLInjector = std::function<void(const std::optional<std::string>& baseURL)>;
    static void setBaseURLInjector(BaseURLInjector injector);

    // A test window of `size` on a fresh manual clock, over a cleared main run loop.
    explicit ScreenHarness(core::Size size = {390, 844});
    // Drives `window` (made key and visible) through `dispatcher`, both owned by the caller and
    // outliving the harness, on the steady clock. The main run loop is left as it is, and so is
    // the window when the harness goes.
    ScreenHarness(std::shared_ptr<ui::Window> window, ui::EventDispatcher& dispatcher);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    ui::Window& window() const { return *window_; }
    const std::shared_ptr<ui::Window>& windowPtr() const { return window_; }
    ui::EventDispatcher& dispatcher() const { return *dispatcher_; }
    // The manual clock of a test window; a harness attached to a host's window has none (throws
    // std::logic_error).
    core::ManualClock& clock() const;

    // A loopback back end, started on first use; its base URL is injected then (through the
    // installed injector, else as the bundle's BASE_URL override in the environment) and taken
    // back when the harness goes.
    MockBackend& backend();

    // ---- What the window shows ------------------------------------------------------------------
    // The window's root controller (its view fills the window and appears).
    void setRoot(std::shared_ptr<ui::ViewController> controller);
    ui::ViewController* root() const;
    // A bare view filling the window (for views tested without a controller).
    void show(std::shared_ptr<ui::View> view);
    // Lays the window out (the actions do it themselves).
    void layout();

    // ---- Finding views -------------------------------------------------------------------------
    using Predicate = std::function<bool(const ui::View&)>;
    std::vector<ui::View*> findAll(const Predicate& predicate) const;
    ui::View* find(const Predicate& predicate) const;

    // Exact text of a label, a button's title, a text view's text, a text field's text (or, while
    // empty, its placeholder). A button's own title label is not reported beside the button.
    std::vector<ui::View*> findAllByText(std::string_view text) const;
    ui::View* findByText(std::string_view text) const;
    // Any view whose text contains `part`.
    std::vector<ui::View*> findAllContainingText(std::string_view part) const;
    ui::View* findContainingText(std::string_view part) const;
    std::vector<ui::View*> findAllById(std::string_view accessibilityIdentifier) const;
    ui::View* findById(std::string_view accessibilityIdentifier) const;
    std::vector<ui::View*> findAllByTag(int tag) const;
    ui::View* findByTag(int tag) const;

    template <typename T>
    std::vector<T*> findAll(const std::function<bool(const T&)>& predicate = nullptr) const {
        std::vector<T*> found;
        for (ui::View* view : findAll([&](const ui::View& v) {
                 const T* typed = dynamic_cast<const T*>(&v);
                 return typed && (!predicate || predicate(*typed));
             })) {
            found.push_back(dynamic_cast<T*>(view));
        }
        return found;
    }
    template <typename T>
    T* find(const std::function<bool(const T&)>& predicate = nullptr) const {
        return dynamic_cast<T*>(find([&](const ui::View& v) {
            const T* typed = dynamic_cast<const T*>(&v);
            return typed && (!predicate || predicate(*typed));
        }));
    }
    // The view find<T> finds, for helpers that hand out a reference: when there is none the
    // test fails (the exception ends it with the type's name) instead of reading a null view.
    template <typename T>
    T& require(const std::function<bool(const T&)>& predicate = nullptr) const {
        T* found = find<T>(predicate);
        if (!found) throw std::runtime_error(std::string("no view of type ") + typeid(T).name() + " on the screen");
        return *found;
    }

    // ---- Reading a view ------------------------------------------------------------------------
    // The text a view shows (see findAllByText); none for views that show no text.
    static std::optional<std::string> text(const ui::View& view);
    // The system symbol name of the image an image view or button shows; empty when none.
    static std::string symbolName(const ui::View& view);
    // Hidden itself or below a hidden ancestor (or not in a window at all).
    static bool isHidden(const ui::View& view);
    // Not hidden (as above) and not transparent along the way.
    static bool isVisible(const ui::View& view);
    // A control's or label's enabled flag; other views count as enabled.
    static bool isEnabled(const ui::View& view);
    static core::Rect frameInWindow(const ui::View& view);
    // Every visible text in the window, in tree order: a quick look at the whole screen. With
    // `keep`, only those of the views it keeps.
    std::vector<std::string> visibleTexts(const Predicate& keep = nullptr) const;
    // Some view shows exactly `text` where a user sees it: drawn, with room, on the screen and
    // not under an opaque view (unlike findByText, which finds any view that is not hidden).
    bool shows(std::string_view text) const;

    // ---- Layout and legibility -----------------------------------------------------------------
    // What a user would call broken on the screen as it is now (see LayoutCheck.h): cut text,
    // content without room, content off the screen, text and controls over each other, broken
    // required constraints, faint text, text under opaque views. Accepted findings (LayoutExceptions.cpp)
    // are left out.
    std::vector<LayoutFinding> layoutFindings() const;
    // Records a test failure for every finding, each naming the view's class, text and frame.
    void expectLegibleLayout(std::string_view screen = {}) const;

    // ---- Acting --------------------------------------------------------------------------------
    // Down and up at the centre of the visible part of `view`, as a click would.
    bool tap(ui::View* view);
    // The first view showing exactly `text`.
    bool tap(std::string_view text);
    bool tapAt(core::Point location);
    // Drags from one point to another over `duration` seconds of the clock.
    void drag(core::Point from, core::Point to, double duration = 0.2);
    // Types into the first responder, character by character, through the text delegates.
    void typeText(const std::string& text);
    // Taps `field` to focus it, then types.
    bool typeText(ui::View* field, const std::string& text);
    // Replaces everything in the focused field (select all, then typing).
    void replaceText(const std::string& text);
    void pressReturn();

    // Scrolls every scroll view around `view` so that it comes into sight (no animation).
    bool scrollTo(ui::View* view);
    void scrollTo(ui::ScrollView& scrollView, core::Point offset);
    // Drags the content down past the refresh threshold and lets go, as a finger would.
    void pullToRefresh(ui::ScrollView& scrollView);

    // Drags a row sideways with a finger to reveal its swipe actions (trailing: to the left), then
    // taps the action titled `actionTitle`.
    bool swipe(ui::TableView& tableView, ui::IndexPath row, std::string_view actionTitle, bool leading = false);
    bool swipe(ui::TableViewCell* row, std::string_view actionTitle, bool leading = false);

    // ---- Controllers ---------------------------------------------------------------------------
    // The controller on top of everything (the root's topmost presented one).
    ui::ViewController* topViewController() const;
    // The navigation controller the user sees: the topmost one, through tabs and presentations.
    ui::NavigationController* navigationController() const;
    // Its stack, root first; empty when no navigation controller shows.
    std::vector<ui::ViewController*> navigationStack() const;
    // The chain of presented controllers above the root, bottom first.
    std::vector<ui::ViewController*> presentedControllers() const;
    // The topmost presented controller of type T (a share sheet, an image picker...), if any.
    template <typename T>
    T* presented() const {
        const auto chain = presentedControllers();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (auto* found = dynamic_cast<T*>(*it)) return found;
        }
        return nullptr;
    }
    // The topmost presented alert or action sheet, if any.
    ui::AlertController* alert() const;
    // Taps the action's button on the top alert. With `waitForDismissal` the clock then moves on
    // until the alert has closed, so its handler has run.
    bool chooseAlertAction(std::string_view title, bool waitForDismissal = true);
    // Focuses the top alert's text field `index` and replaces its text by typing.
    bool fillAlertTextField(std::size_t index, const std::string& text);
    // Hands `image` to the topmost presented image picker as if the user had picked it.
    bool pickImage(std::shared_ptr<ui::Image> image);
    // Links the system opened since the harness started, in order. The harness stands in for the
    // system opener, so no browser starts; setOpenURLSucceeds(false) makes every opening fail.
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setOpenURLSucceeds(bool succeeds) { openSucceeds_ = succeeds; }
    // The outermost visible views whose accessibility identifier starts with "toast", and the
    // texts each shows (joined by line feeds).
    std::vector<ui::View*> toasts() const;
    std::vector<std::string> toastTexts() const;
    // Every text drawn now, in drawing order: as the picture shows it at this instant of the clock,
    // so a toast still springing in (drawn transparent) is not among them and one fading out is.
    // With `toastsOnly`, only the texts of toasts.
    std::vector<std::string> drawnTexts(bool toastsOnly = false) const;
    // Whether a text drawn now (of a toast, for drawsToast) holds `part`.
    bool draws(std::string_view part) const;
    bool drawsToast(std::string_view part) const;

    // ---- Time ----------------------------------------------------------------------------------
    // Moves the manual clock on: due timers, delayed work and animation ends fire in order. On the
    // steady clock, runs the main loop for `seconds` of real time instead.
    void advance(double seconds);
    // Runs what is queued on the main queue now.
    void drain();
    // Runs the main loop until `done` answers true, for replies that come over loopback; real
    // time, bounded. False when it timed out.
    bool waitUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);
    // The same, laying the window out before each look, as a window's host lays it out for every
    // frame: rows a reply put into a list (made in the list's layout pass) are found as soon as a
    // user would see them. For a wait on what the window shows rather than on a reply itself.
    bool waitUntilShown(const std::function<bool()>& done, double timeoutSeconds = 5.0);
    // Runs the main loop for at least `atLeastSeconds` and until every request started is either
    // held on purpose by a mock back end (MockBackend::heldAfterMs) or answered and handled,
    // requests that handling started included; real time, bounded. False when it timed out.
    bool waitForRepliesOnTheirWay(double atLeastSeconds = 0, double timeoutSeconds = 5.0);
    // Runs the main loop until nothing started can still come back (waitUntilQuiet in
    // QuietWait.h: requests answered and handled, work off the main thread done, replies behind
    // this harness's back end's closed gates excepted), then lays out. The wait before asserting
    // that something did not happen. Fails with what is still out when the bound passed first.
    ::testing::AssertionResult waitUntilQuiet(double timeoutSeconds = 10.0);

    // ---- Pictures ------------------------------------------------------------------------------
    // Draws the window as it looks now and writes a PNG. A toast on its way in or out is first let
    // arrive or leave (the clock moves on by the rest of its animation, a quarter of a second at
    // most), so a picture shows a message whole or not at all. A relative path lands under the build
    // folder's "snapshots" folder ($ORV_BUILD_DIR, else the temporary folder). Every picture, an
    // absolute path's too, passes the layout check first: each finding is a test failure (outside
    // a test, a line on the error stream). Pictures are written through here and nowhere else.
    std::expected<ui::PixelBuffer, std::string> snapshot(const std::filesystem::path& path, double scale = 3);
    // The same for a window or a view outside any harness: a view in a window is checked with its
    // window and drawn alone; a view in none is shown in a window of its own size for the picture.
    static std::expected<ui::PixelBuffer, std::string> snapshotOf(ui::View& view, const std::filesystem::path& path,
                                                                  double scale = 3);
    static std::filesystem::path snapshotPath(const std::filesystem::path& path);

private:
    // Records the links screens open instead of starting a browser.
    void standInForOpener();
    void settle();
    // At the instant reply timing (ReplyTiming.h), runs the main loop until every reply that no
    // back end holds on purpose has come and been handled; at the others, nothing.
    void letRepliesLand();
    // waitForRepliesOnTheirWay without its layout pass.
    bool runUntilRepliesLanded(double atLeastSeconds, double timeoutSeconds);
    // Moves the clock on until the toasts' entrance and exit animations have ended.
    void letToastsSettle();

    std::shared_ptr<core::ManualClock> clock_;
    std::shared_ptr<ui::Window> window_;
    std::unique_ptr<ui::EventDispatcher> ownDispatcher_;
    ui::EventDispatcher* dispatcher_ = nullptr;
    std::shared_ptr<ui::View> shownView_;
    std::unique_ptr<MockBackend> backend_;
    std::optional<std::string> previousBaseURLEnvironment_;
    bool injectedBaseURL_ = false;
    std::vector<std::string> openedURLs_;
    bool openSucceeds_ = true;
};

} // namespace testsupport
