/*
 * Drives a window the way a user would and reads back what it shows. A harness either owns its
 * window, with a manual clock and an event dispatcher, or attaches to a host's window in real
 * time; an empty clock_ marks the second kind, and several methods branch on it. Actions go
 * through the dispatcher and end in settle(), which runs queued work, lets replies land when the
 * run's timing asks for it, and lays the window out. Searches, text reading and pictures then work
 * on that settled tree. The mock back end is made on first use, and the destructor puts the
 * client's base URL back.
 */
#include "support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URLSessionDataTask.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/ReplyTiming.h"

namespace testsupport {
namespace fs = std::filesystem;

namespace {

// One injector shared by all harnesses of the process, made on first use so that it does not
// depend on the order in which statics are initialised.
ScreenHarness::BaseURLInjector& baseURLInjector() {
    static ScreenHarness::BaseURLInjector injector;
    return injector;
}

constexpr const char* baseURLVariable = "ORV_BASE_URL";

// Looks at the view alone; hidden ancestors are handled by the walk that comes down from the
// window.
bool showsSelf(const ui::View& view) { return !view.isHidden() && view.alpha() >= 0.01; }

// Pre-order walk in drawing order, skipping subtrees a user cannot see.
void collectVisible(ui::View& view, const ScreenHarness::Predicate& predicate, std::vector<ui::View*>& out,
                    bool firstOnly) {
    if (!showsSelf(view)) return;
    if (predicate(view)) {
        out.push_back(&view);
        if (firstOnly) return;
    }
    for (const auto& subview : view.subviews()) {
        collectVisible(*subview, predicate, out, firstOnly);
        // The test is on out itself, so a caller that wants the first match has to pass an empty
        // vector.
        if (firstOnly && !out.empty()) return;
    }
}

// A button and the label inside it show the same text. Leaving the label out makes a text search
// give one match, the button.
bool isButtonTitleLabel(const ui::View& view) {
    const auto* button = dynamic_cast<const ui::Button*>(view.superview());
    return button && &button->titleLabel() == &view;
}

std::shared_ptr<ui::Image> shownImage(const ui::View& view) {
    if (const auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) return imageView->currentImage();
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) return button->currentImage();
    return nullptr;
}

} // namespace

void ScreenHarness::setBaseURLInjector(BaseURLInjector injector) { baseURLInjector() = std::move(injector); }

ScreenHarness::ScreenHarness(core::Size size) {
    // The loop is bound to this thread and emptied, and the manual clock installed, before the
    // window exists, so work left by an earlier test does not run into this one and the window
    // starts out on manual time.
    core::RunLoop::main().bindCurrentThreadAsMain();
    core::RunLoop::main().reset();
    clock_ = core::ManualClock::installNew();
    window_ = std::make_shared<ui::Window>(core::Rect{0, 0, size.width, size.height});
    window_->makeKeyAndVisible();
    ownDispatcher_ = std::make_unique<ui::EventDispatcher>(*window_);
    dispatcher_ = ownDispatcher_.get();
    standInForOpener();
}

ScreenHarness::ScreenHarness(std::shared_ptr<ui::Window> window, ui::EventDispatcher& dispatcher)
    : window_(std::move(window)),
      dispatcher_(&dispatcher) {
    // The window was already moved into the member, so the member is what gets checked.
    if (!window_) throw std::invalid_argument("ScreenHarness: no window to attach to");
    if (core::Clock::current().isManual()) {
        // Recorded without throwing, so the harness is still built and the test goes on to its
        // end, marked as failed.
        ADD_FAILURE() << "ScreenHarness: an attached harness runs in real time, but a manual clock is installed";
    }
    window_->makeKeyAndVisible();
    standInForOpener();
    settle();
}

ScreenHarness::~ScreenHarness() {
    // The opener captures this harness, so it must go before anything it uses is destroyed.
    ui::Application::shared().setOpener(nullptr);
    // Only a harness that owns its window clears focus, keyboard and root controller; a host's
    // window is left as it stands. The dispatcher refers to the window and is therefore dropped
    // while the window still exists.
    if (clock_) {
        ui::endEditing(*window_, true);
        ui::Keyboard::shared().hide();
        ownDispatcher_.reset();
        shownView_.reset();
        window_->setRootViewController(nullptr);
    }
    window_.reset();
    // The base URL is put back before the mock back end is destroyed, through the same route that
    // set it: the injector if there is one, otherwise the environment variable, with its former
    // value or unset.
    if (injectedBaseURL_) {
        if (baseURLInjector()) {
            baseURLInjector()(std::nullopt);
        } else if (previousBaseURLEnvironment_) {
            ::setenv(baseURLVariable, previousBaseURLEnvironment_->c_str(), 1);
        } else {
            ::unsetenv(baseURLVariable);
        }
    }
    backend_.reset();
    // The loop is emptied once the window and the back end are gone, so work they queued while
    // closing is dropped too, and only then is the manual clock taken away.
    if (clock_) {
        core::RunLoop::main().reset();
        core::Clock::install(nullptr);
    }
}

core::ManualClock& ScreenHarness::clock() const {
    if (!clock_) throw std::logic_error("ScreenHarness: a harness attached to a host's window has no manual clock");
    return *clock_;
}

void ScreenHarness::standInForOpener() {
    ui::Application::shared().setOpener([this](const std::vector<std::string>& arguments) {
        // The last argument is recorded as the URL. A list of one, a program name with nothing to
        // open, is not recorded, and neither is an attempt that the test has set to fail.
        if (openSucceeds_ && arguments.size() > 1) openedURLs_.push_back(arguments.back());
        return openSucceeds_;
    });
}

MockBackend& ScreenHarness::backend() {
    if (!backend_) {
        // Made at the first call, so a test that needs no back end leaves the client's base URL
        // untouched. Requests sent before that call do not reach the mock.
        backend_ = std::make_unique<MockBackend>();
        injectedBaseURL_ = true;
        if (baseURLInjector()) {
            baseURLInjector()(backend_->baseURL());
        } else {
            // The old value is copied before setenv, which may invalidate the pointer getenv
            // returned. Without an old value the destructor unsets the variable.
            if (const char* old = std::getenv(baseURLVariable)) previousBaseURLEnvironment_ = old;
            ::setenv(baseURLVariable, backend_->baseURL().c_str(), 1);
        }
    }
    return *backend_;
}

// ---- What the window shows ----------------------------------------------------------------------

void ScreenHarness::setRoot(std::shared_ptr<ui::ViewController> controller) {
    window_->setRootViewController(std::move(controller));
    settle();
}

ui::ViewController* ScreenHarness::root() const { return window_->rootViewController().get(); }

void ScreenHarness::show(std::shared_ptr<ui::View> view) {
    // Passing null just takes the former view away. A new view fills the window whatever frame it
    // came with.
    if (shownView_) shownView_->removeFromSuperview();
    shownView_ = std::move(view);
    if (shownView_) {
        shownView_->setFrame(window_->bounds());
        window_->addSubview(shownView_);
    }
    settle();
}

void ScreenHarness::layout() { window_->layoutIfNeeded(); }

void ScreenHarness::settle() {
    // The order matters: queued work may send requests, their replies may change views, and the
    // layout comes last so that callers read frames that match the final state.
    core::RunLoop::main().runPending();
    letRepliesLand();
    layout();
}

void ScreenHarness::letRepliesLand() {
    // Does nothing at the other reply timings or on a host's window, so there a reply may still be
    // out when an action returns.
    if (!clock_ || replyTiming() != ReplyTiming::instant) return;
    constexpr double bound = 10;
    // The bound is in real time, as replies come over a real connection while the manual clock
    // stands still.
    if (!runUntilRepliesLanded(0, bound)) {
        ADD_FAILURE() << "at the instant reply timing, replies that no gate holds did not all come within " << bound
                      << " s: " << core::URLSessionDataTask::inFlightCount() << " URL task(s) unfinished, "
                      << MockBackend::heldReplyCountStillWantedOfAll() << " of them held by a mock back end";
    }
}

// ---- Finding views ------------------------------------------------------------------------------

std::vector<ui::View*> ScreenHarness::findAll(const Predicate& predicate) const {
    // The window itself is part of the walk. The result is in drawing order, so of two matching
    // views the one drawn later comes later.
    std::vector<ui::View*> found;
    collectVisible(*window_, predicate, found, false);
    return found;
}

ui::View* ScreenHarness::find(const Predicate& predicate) const {
    if (!showsSelf(*window_)) return nullptr;
    if (predicate(*window_)) return window_.get();
    // Layers are searched from the front: with a page and an alert above it both showing "OK", the
    // alert's is returned. Within one layer the first match in drawing order wins.
    const auto& layers = window_->subviews();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        std::vector<ui::View*> found;
        collectVisible(**it, predicate, found, true);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

std::vector<ui::View*> ScreenHarness::findAllByText(std::string_view text) const {
    return findAll([&](const ui::View& v) {
        const auto shown = ScreenHarness::text(v);
        return shown && *shown == text && !isButtonTitleLabel(v);
    });
}

ui::View* ScreenHarness::findByText(std::string_view text) const {
    return find([&](const ui::View& v) {
        const auto shown = ScreenHarness::text(v);
        return shown && *shown == text && !isButtonTitleLabel(v);
    });
}

std::vector<ui::View*> ScreenHarness::findAllContainingText(std::string_view part) const {
    return findAll([&](const ui::View& v) {
        const auto shown = text(v);
        // An empty part is found at position 0 of any string, so it matches whatever view has
        // text, apart from button title labels.
        return shown && shown->find(part) != std::string::npos && !isButtonTitleLabel(v);
    });
}

ui::View* ScreenHarness::findContainingText(std::string_view part) const {
    return find([&](const ui::View& v) {
        const auto shown = text(v);
        return shown && shown->find(part) != std::string::npos && !isButtonTitleLabel(v);
    });
}

std::vector<ui::View*> ScreenHarness::findAllById(std::string_view id) const {
    return findAll([&](const ui::View& v) { return v.accessibilityIdentifier() == id; });
}

ui::View* ScreenHarness::findById(std::string_view id) const {
    return find([&](const ui::View& v) { return v.accessibilityIdentifier() == id; });
}

std::vector<ui::View*> ScreenHarness::findAllByTag(int tag) const {
    return findAll([&](const ui::View& v) { return v.tag() == tag; });
}

ui::View* ScreenHarness::findByTag(int tag) const {
    return find([&](const ui::View& v) { return v.tag() == tag; });
}

// ---- Reading a view -----------------------------------------------------------------------------

std::optional<std::string> ScreenHarness::text(const ui::View& view) {
    // An attributed string takes the place of the plain one where both kinds exist, here and for
    // buttons and placeholders.
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        if (const auto attributed = label->attributedText()) return attributed->string();
        return label->text();
    }
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        if (const auto attributed = button->attributedTitle(button->state())) return attributed->string();
        return button->currentTitle();
    }
    if (const auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        // An empty field answers with its placeholder, so a search by placeholder stops finding
        // the field once something is typed into it.
        if (!field->text().empty()) return field->text();
        if (const auto placeholder = field->attributedPlaceholder()) return placeholder->string();
        return field->placeholder();
    }
    if (const auto* textView = dynamic_cast<const ui::TextView*>(&view)) return textView->text();
    // No value means a kind of view that has no text to read, which is different from one whose
    // text is empty.
    return std::nullopt;
}

std::string ScreenHarness::symbolName(const ui::View& view) {
    const auto image = shownImage(view);
    return image ? image->symbolName() : std::string();
}

bool ScreenHarness::isHidden(const ui::View& view) {
    // A view outside a window counts as hidden even when neither it nor its ancestors are marked
    // so. Alpha plays no part here; isVisible() adds it.
    if (!view.window()) return true;
    for (const ui::View* v = &view; v; v = v->superview()) {
        if (v->isHidden()) return true;
    }
    return false;
}

bool ScreenHarness::isVisible(const ui::View& view) {
    if (isHidden(view)) return false;
    for (const ui::View* v = &view; v; v = v->superview()) {
        // Alphas are compared one at a time and not multiplied: a view at 0.1 inside one at 0.05
        // still counts as visible.
        if (v->alpha() < 0.01) return false;
    }
    return true;
}

bool ScreenHarness::isEnabled(const ui::View& view) {
    if (const auto* control = dynamic_cast<const ui::Control*>(&view)) return control->isEnabled();
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) return label->isEnabled();
    // Views that are neither controls nor labels have no enabled state to ask for and count as
    // enabled.
    return true;
}

core::Rect ScreenHarness::frameInWindow(const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); }

std::vector<std::string> ScreenHarness::visibleTexts(const Predicate& keep) const {
    std::vector<std::string> texts;
    // An empty keep lets everything through. Views with an empty string pass this filter and are
    // dropped in the loop.
    for (ui::View* view : findAll([&](const ui::View& v) {
             return text(v).has_value() && !isButtonTitleLabel(v) && (!keep || keep(v));
         })) {
        if (auto shown = text(*view); shown && !shown->empty()) texts.push_back(std::move(*shown));
    }
    return texts;
}

bool ScreenHarness::shows(std::string_view text) const {
    for (ui::View* view : findAllByText(text)) {
        // One drawn match is enough, so a second copy that is covered or clipped does not turn the
        // answer to false.
        if (isTextDrawnVisibly(*view, *window_)) return true;
    }
    return false;
}

std::vector<LayoutFinding> ScreenHarness::layoutFindings() const {
    // Queued work may still change the views, so it runs before the check. Replies that are out
    // are not waited for.
    core::RunLoop::main().runPending();
    return checkLayout(*window_);
}

void ScreenHarness::expectLegibleLayout(std::string_view screen) const {
    for (const LayoutFinding& found : layoutFindings()) {
        ADD_FAILURE() << (screen.empty() ? std::string() : std::string(screen) + ": ") << found.describe();
    }
}

// ---- Acting -------------------------------------------------------------------------------------

bool ScreenHarness::tap(ui::View* view) {
    // Null is accepted so that the result of a search can be passed straight in; a miss then
    // becomes a test failure instead of a crash.
    if (!view) {
        ADD_FAILURE() << "tap: no such view on screen";
        return false;
    }
    // Where the tap lands follows from the view's frame, so pending layout has to be done first.
    layout();
    const bool tapped = dispatcher_->tap(*view);
    if (!tapped) ADD_FAILURE() << "tap: the view cannot be touched (not in this window or covered entirely)";
    // The tap's action may have replaced the screen, so view must not be used from here on; the
    // result was taken before.
    settle();
    return tapped;
}

bool ScreenHarness::tap(std::string_view text) {
    ui::View* view = findByText(text);
    if (!view) {
        ADD_FAILURE() << "tap: no view shows \"" << text << "\"";
        return false;
    }
    return tap(view);
}

bool ScreenHarness::tapAt(core::Point location) {
    layout();
    if (!window_->bounds().contains(location)) {
        ADD_FAILURE() << "tapAt: the point lies outside the window";
        return false;
    }
    dispatcher_->tap(location);
    settle();
    return true;
}

void ScreenHarness::drag(core::Point from, core::Point to, double duration) {
    layout();
    dispatcher_->drag(from, to, 10, duration);
    settle();
}

void ScreenHarness::typeText(const std::string& text) {
    // The failure is recorded, but the text is still sent to the dispatcher.
    if (!ui::Responder::firstResponder()) ADD_FAILURE() << "typeText: nothing is focused";
    dispatcher_->typeText(text);
    settle();
}

bool ScreenHarness::typeText(ui::View* field, const std::string& text) {
    // The tap is what gives the field focus; the typing that follows goes to whatever has focus,
    // not to the field by name.
    if (!tap(field)) return false;
    typeText(text);
    return true;
}

void ScreenHarness::replaceText(const std::string& text) {
    dispatcher_->keyPressed(ui::Key::SelectAll, false);
    // Deleting the selection as a step of its own means that an empty text still clears the field.
    dispatcher_->deleteBackward();
    typeText(text);
}

void ScreenHarness::pressReturn() {
    dispatcher_->pressReturn();
    settle();
}

bool ScreenHarness::scrollTo(ui::View* view) {
    if (!view) {
        ADD_FAILURE() << "scrollTo: no such view";
        return false;
    }
    layout();
    // Goes from the innermost scroll view outwards, with a layout after each one, because the
    // rectangle for the outer scroll view depends on where the inner one has just moved the view.
    for (ui::View* ancestor = view->superview(); ancestor; ancestor = ancestor->superview()) {
        if (auto* scrollView = dynamic_cast<ui::ScrollView*>(ancestor)) {
            scrollView->scrollRectToVisible(view->convertRectTo(view->bounds(), scrollView), false);
            layout();
        }
    }
    settle();
    return true;
}

void ScreenHarness::scrollTo(ui::ScrollView& scrollView, core::Point offset) {
    scrollView.setContentOffset(offset, false);
    settle();
}

void ScreenHarness::pullToRefresh(ui::ScrollView& scrollView) {
    layout();
    // The drag starts from the top; in a list that is scrolled down, part of it would be spent on
    // scrolling back instead of pulling.
    scrollView.setContentOffset(scrollView.minimumContentOffset(), false);
    scrollView.performDrag({0, 300});
    settle();
}

bool ScreenHarness::swipe(ui::TableView& tableView, ui::IndexPath row, std::string_view actionTitle, bool leading) {
    layout();
    auto cell = tableView.cellForRowAt(row);
    if (!cell) {
        // A row off screen has no cell. Scrolling it to the middle and laying out makes the table
        // create one; a cell still missing after that is reported as a failure.
        tableView.scrollToRow(row, ui::TableView::ScrollPosition::Middle, false);
        layout();
        cell = tableView.cellForRowAt(row);
    }
    if (!cell) {
        ADD_FAILURE() << "swipe: row " << row.section << "/" << row.row << " is not in the table";
        return false;
    }
    const core::Rect frame = frameInWindow(*cell);
    const double y = frame.midY();
    // Far enough to open the actions, not so far that a full swipe runs the first one.
    const core::Point right{frame.maxX() - 20, y}, left{frame.maxX() - 220, y};
    // For a cell from x 0 to 390, a trailing swipe goes from 370 to 170 and a leading one from 20
    // to 220: 200 points either way, starting 20 inside the edge.
    const core::Point start{frame.minX() + 20, y}, end{frame.minX() + 220, y};
    if (leading) drag(start, end, 0.5);
    else drag(right, left, 0.5);
    // Lets the opening of the actions finish, so the buttons are at their final place when one is
    // tapped.
    advance(0.5);
    // Compares with the row asked for, so actions left open on another row do not pass for this
    // one's.
    if (tableView.indexPathForSwipedRow() != std::optional<ui::IndexPath>(row)) {
        ADD_FAILURE() << "swipe: the row showed no swipe actions";
        return false;
    }
    for (const auto& button : tableView.swipeActionButtons()) {
        std::vector<ui::View*> titled;
        const auto titledAsAsked = [&](const ui::View& v) {
            return text(v) == std::optional<std::string>(actionTitle);
        };
        // The title may be on the button or on a view inside it, so the whole subtree is searched,
        // but the tap goes to the button itself.
        collectVisible(*button, titledAsAsked, titled, true);
        if (!titled.empty()) return tap(button.get());
    }
    ADD_FAILURE() << "swipe: the row has no action \"" << actionTitle << "\"";
    return false;
}

bool ScreenHarness::swipe(ui::TableViewCell* row, std::string_view actionTitle, bool leading) {
    ui::TableView* table = nullptr;
    // Stops at the nearest table. With a null row the loop does not run, table stays null, and the
    // null row is not dereferenced on the next line.
    for (ui::View* up = row ? row->superview() : nullptr; up && !table; up = up->superview()) {
        table = dynamic_cast<ui::TableView*>(up);
    }
    const auto path = table ? table->indexPathForCell(*row) : std::nullopt;
    if (!path) {
        ADD_FAILURE() << "swipe: not a row of a table";
        return false;
    }
    return swipe(*table, *path, actionTitle, leading);
}

// ---- Controllers --------------------------------------------------------------------------------

ui::ViewController* ScreenHarness::topViewController() const { return window_->topmostViewController(); }

ui::NavigationController* ScreenHarness::navigationController() const {
    ui::ViewController* top = topViewController();
    while (top) {
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(top)) return navigation;
        if (auto* tabs = dynamic_cast<ui::TabBarController*>(top)) {
            // A tab bar controller has no stack itself, so the search goes down into its selected
            // tab and starts over from there.
            top = tabs->selectedViewController();
            continue;
        }
        if (auto* navigation = top->navigationController()) return navigation;
        // A presented controller without a stack of its own: look at the one below it.
        top = top->presentingViewController();
    }
    return nullptr;
}

std::vector<ui::ViewController*> ScreenHarness::navigationStack() const {
    std::vector<ui::ViewController*> stack;
    if (auto* navigation = navigationController()) {
        for (const auto& controller : navigation->viewControllers()) stack.push_back(controller.get());
    }
    return stack;
}

std::vector<ui::ViewController*> ScreenHarness::presentedControllers() const {
    std::vector<ui::ViewController*> chain;
    // Starts at what the root presents, so the root is not in the list; the controller presented
    // last comes at the end.
    for (ui::ViewController* c = root() ? root()->presentedViewController() : nullptr; c;
         c = c->presentedViewController()) {
        chain.push_back(c);
    }
    return chain;
}

ui::AlertController* ScreenHarness::alert() const { return presented<ui::AlertController>(); }

bool ScreenHarness::chooseAlertAction(std::string_view title, bool waitForDismissal) {
    ui::AlertController* shown = alert();
    if (!shown) {
        ADD_FAILURE() << "chooseAlertAction: no alert is shown";
        return false;
    }
    const auto action = shown->action(title);
    if (!action) {
        ADD_FAILURE() << "chooseAlertAction: the alert has no action \"" << title << "\"";
        return false;
    }
    ui::Button* button = shown->buttonFor(*action);
    // In an alert with many actions the button may be scrolled out of reach, where a tap would not
    // get to it.
    scrollTo(button);
    if (!tap(button)) return false;
    // Moves the clock past the closing transition. A caller that passes false gets control while
    // the alert may still be on its way out.
    if (waitForDismissal) advance(ui::ViewController::transitionDuration);
    return true;
}

bool ScreenHarness::fillAlertTextField(std::size_t index, const std::string& text) {
    ui::AlertController* shown = alert();
    if (!shown || index >= shown->textFields().size()) {
        ADD_FAILURE() << "fillAlertTextField: no alert with a text field " << index;
        return false;
    }
    // The tap focuses the field, which replaceText() needs, since it works on whatever has focus.
    if (!tap(shown->textFields()[index].get())) return false;
    replaceText(text);
    return true;
}

bool ScreenHarness::pickImage(std::shared_ptr<ui::Image> image) {
    auto* picker = presented<ui::ImagePickerController>();
    if (!picker) {
        ADD_FAILURE() << "pickImage: no image picker is shown";
        return false;
    }
    if (!image) {
        ADD_FAILURE() << "pickImage: no image to pick";
        return false;
    }
    picker->pick(std::move(image));
    settle();
    return true;
}

std::vector<ui::View*> ScreenHarness::toasts() const {
    // Toasts are recognised by an identifier that starts with "toast". Their parts may carry the
    // same prefix, so a match inside another match is left out and each toast is listed once.
    const auto isToast = [](const ui::View& v) { return v.accessibilityIdentifier().starts_with("toast"); };
    return findAll([&](const ui::View& v) {
        if (!isToast(v)) return false;
        for (const ui::View* up = v.superview(); up; up = up->superview()) {
            if (isToast(*up)) return false; // a part of an outer toast
        }
        return true;
    });
}

std::vector<std::string> ScreenHarness::toastTexts() const {
    std::vector<std::string> texts;
    for (ui::View* toast : toasts()) {
        std::vector<ui::View*> parts;
        collectVisible(
            *toast, [](const ui::View& v) { return text(v).has_value() && !isButtonTitleLabel(v); }, parts, false);
        std::string joined;
        for (ui::View* part : parts) {
            // Safe to dereference, as the search above keeps only views that have a text.
            const std::string shown = *text(*part);
            if (shown.empty()) continue;
            if (!joined.empty()) joined += "\n";
            joined += shown;
        }
        // A toast without any text adds an empty string, so the entries stay in step with
        // toasts(). One showing "Saved" and "Undo" gives both, in drawing order, with a line break
        // between them.
        texts.push_back(std::move(joined));
    }
    return texts;
}

std::vector<std::string> ScreenHarness::drawnTexts(bool toastsOnly) const {
    std::vector<std::string> texts;
    const std::function<void(const ui::View&, double, bool)> walk = [&](const ui::View& view, double opacity,
                                                                        bool inToast) {
        if (view.isHidden()) return;
        // Uses the opacity on screen in the middle of an animation, not the model's final value,
        // and multiplies it down the tree: 0.8 inside 0.6 gives 0.48, which is under one half and
        // so not drawn. The subtree ends there, as opacities of at most 1 cannot raise the product
        // again.
        opacity *= view.layer().presentation()->opacity();
        if (opacity < 0.5) return;
        // Passed down to the subviews, so a label deep inside a toast counts as the toast's text
        // although its own identifier says nothing.
        inToast = inToast || view.accessibilityIdentifier().starts_with("toast");
        if (auto shown = text(view); shown && !shown->empty() && !isButtonTitleLabel(view) && (inToast || !toastsOnly))
            texts.push_back(*shown);
        for (const auto& subview : view.subviews()) walk(*subview, opacity, inToast);
    };
    walk(*window_, 1, false);
    return texts;
}

bool ScreenHarness::draws(std::string_view part) const {
    return std::ranges::any_of(drawnTexts(),
                               [&](const std::string& shown) { return shown.find(part) != std::string::npos; });
}

bool ScreenHarness::drawsToast(std::string_view part) const {
    return std::ranges::any_of(drawnTexts(true),
                               [&](const std::string& shown) { return shown.find(part) != std::string::npos; });
}

// ---- Time ---------------------------------------------------------------------------------------

void ScreenHarness::advance(double seconds) {
    layout();
    if (!clock_) {
        // A host's window has no clock to move, so the loop runs for the full time in real
        // seconds; the condition does not end it early.
        core::RunLoop::main().runUntil([] { return false; }, seconds);
    } else if (replyTiming() == ReplyTiming::instant) {
        // Each timer on the way fires only once the replies to what came before it are in.
        core::RunLoop& loop = core::RunLoop::main();
        // Fixed at the start, so the steps below add up to the time asked for. A negative number
        // of seconds counts as zero.
        const double target = clock_->now() + std::max(0.0, seconds);
        letRepliesLand();
        // The next timer is asked for again on each turn, since a timer or a reply may have added
        // or removed some. From 10 with one second to go and timers at 10.3 and 11.5, the clock
        // stops at 10.3, then moves to 11 and leaves the second timer waiting.
        for (auto next = loop.nextTimerTime(); next && *next <= target; next = loop.nextTimerTime()) {
            // A timer that is already overdue fires at the present time; the clock is not moved
            // back to it.
            loop.advanceManualClock(*clock_, std::max(*next, clock_->now()));
            letRepliesLand();
        }
        loop.advanceManualClock(*clock_, target);
    } else {
        clock_->advance(seconds);
    }
    settle();
}

void ScreenHarness::drain() { settle(); }

bool ScreenHarness::waitUntil(const std::function<bool()>& done, double timeoutSeconds) {
    // Running out of time is told by the result and not recorded as a failure, so the caller has
    // to check it. The result says that the condition held at one moment; replies let in below may
    // change the state again.
    const bool met = core::RunLoop::main().runUntil(done, timeoutSeconds);
    letRepliesLand();
    layout();
    return met;
}

bool ScreenHarness::waitUntilShown(const std::function<bool()>& done, double timeoutSeconds) {
    const bool met = core::RunLoop::main().runUntil(
        [this, &done] {
            // Laid out before each look, for conditions that depend on frames or on views that a
            // layout creates.
            layout();
            return done();
        },
        timeoutSeconds);
    letRepliesLand();
    layout();
    return met;
}

bool ScreenHarness::waitForRepliesOnTheirWay(double atLeastSeconds, double timeoutSeconds) {
    const bool landed = runUntilRepliesLanded(atLeastSeconds, timeoutSeconds);
    layout();
    return landed;
}

bool ScreenHarness::runUntilRepliesLanded(double atLeastSeconds, double timeoutSeconds) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto elapsed = [&] { return duration<double>(steady_clock::now() - start).count(); };
    // A task's count ends once its completion has returned, so what it handed the main queue is
    // queued by then; the turn after the wait runs it. Replies held on purpose are left out,
    // whichever mock back end holds them.
    const auto quiet = [] {
        // A held reply's task is in flight too, so it is subtracted by the comparison: with three
        // tasks out and two held, one reply is still awaited; at two and two the wait is over.
        return core::URLSessionDataTask::inFlightCount() <= MockBackend::heldReplyCountStillWantedOfAll();
    };
    for (;;) {
        // What is left of the one time limit, not a fresh limit per turn. Once it is used up the
        // condition gets a wait of zero.
        const bool met = core::RunLoop::main().runUntil([&] { return elapsed() >= atLeastSeconds && quiet(); },
                                                        std::max(0.0, timeoutSeconds - elapsed()));
        core::RunLoop::main().runPending();
        if (!met) return false;
        // The work just run may have sent new requests. In that case the loop waits for those as
        // well, within the same limit.
        if (quiet()) return true;
    }
}

::testing::AssertionResult ScreenHarness::waitUntilQuiet(double timeoutSeconds) {
    // The pointer is null when the test has not asked for a mock back end; the wait covers that
    // case too, as for screens fed by another server.
    auto quiet = testsupport::waitUntilQuiet(backend_.get(), timeoutSeconds);
    layout();
    return quiet;
}

// ---- Pictures -----------------------------------------------------------------------------------

fs::path ScreenHarness::snapshotPath(const fs::path& path) {
    if (path.is_absolute()) return path;
    const char* build = std::getenv("ORV_BUILD_DIR");
    // A variable that is set but empty counts as unset. With /tmp/b as the build folder,
    // "login/dark.png" becomes /tmp/b/snapshots/login/dark.png.
    const fs::path base = build && *build ? fs::path(build) : fs::temp_directory_path();
    return base / "snapshots" / path;
}

namespace {

// Checks what `window` shows and writes it. $ORV_LAYOUT_LOG names a file that collects, for every
// picture, a line naming it and a line for each finding (a whole run in one place). A picture of
// the whole window is drawn once, for the check and the file both.
std::expected<ui::PixelBuffer, std::string> checkAndWrite(ui::Window& window, ui::View& drawn, const fs::path& path,
                                                          double scale) {
    const fs::path written = ScreenHarness::snapshotPath(path);
    std::optional<ui::PixelBuffer> pixels;
    // Left empty when a single view is drawn: the layout check still covers the whole window, but
    // its pixels would be the wrong picture to write.
    if (&drawn == &window) pixels = ui::renderPixels(window, scale);
    const std::vector<LayoutFinding> findings =
        pixels ? checkLayout(window, DrawnWindow{*pixels, scale}) : checkLayout(window);
    if (const char* log = std::getenv("ORV_LAYOUT_LOG"); log && *log) {
        // Opened for appending, so the pictures of a run add to one another's lines instead of
        // replacing them.
        std::ofstream out(log, std::ios::app);
        out << "checked " << written.generic_string() << '\n';
        for (const LayoutFinding& found : findings) out << written.generic_string() << ": " << found.describe() << '\n';
    }
    // Messages name a relative path as the test gave it, and shorten an absolute one to its file
    // name.
    const std::string name = path.is_absolute() ? written.filename().generic_string() : path.generic_string();
    for (const LayoutFinding& found : findings) {
        // A walk run outside a test (tools/main-walk) tells its findings on the error stream.
        if (::testing::UnitTest::GetInstance()->current_test_info()) ADD_FAILURE() << name << ": " << found.describe();
        else std::fprintf(stderr, "[layout] %s: %s\n", name.c_str(), found.describe().c_str());
    }
    if (!pixels) return ui::snapshot(drawn, written, scale);
    // Findings do not stop the picture from being written, so it can be looked at next to the
    // failures.
    if (auto done = ui::writeSnapshot(*pixels, written); !done) return std::unexpected(done.error());
    return std::move(*pixels);
}

} // namespace

void ScreenHarness::letToastsSettle() {
    // In real time the animations end by themselves and there is no clock to move, so a picture of
    // a host's window may catch a toast halfway.
    if (!clock_) return;
    // Toasts leaving keep their place in the tree, transparent in the model, until their animation
    // ends: every toast counts, whatever its alpha.
    double settledAt = clock_->now();
    const std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
        if (view.accessibilityIdentifier().starts_with("toast")) {
            for (const std::string& key : view.layer().animationKeys()) {
                const auto animation = view.layer().animation(key);
                const double length = animation ? animation->activeDuration() : 0;
                // An animation that repeats without end has an infinite length and is left out;
                // waiting for it would never finish.
                if (std::isfinite(length)) settledAt = std::max(settledAt, animation->beginTime + length);
            }
            // Animations on views inside the toast are not looked at, just those on the toast's
            // own layer.
            return;
        }
        for (const auto& subview : view.subviews()) walk(*subview);
    };
    walk(*window_);
    // The extra thousandth puts the clock just past the end. At 5, an animation begun at 4.9 and
    // lasting 0.3 ends at 5.2, so the clock moves by 0.201.
    if (settledAt > clock_->now()) advance(settledAt - clock_->now() + 0.001);
}

std::expected<ui::PixelBuffer, std::string> ScreenHarness::snapshot(const fs::path& path, double scale) {
    // Settling comes first, because a reply or queued work may bring up the toast whose animation
    // is then waited out. The last turn runs what the end of that animation queued.
    settle();
    letToastsSettle();
    core::RunLoop::main().runPending();
    return checkAndWrite(*window_, *window_, path, scale);
}

std::expected<ui::PixelBuffer, std::string> ScreenHarness::snapshotOf(ui::View& view, const fs::path& path,
                                                                      double scale) {
    if (auto* window = dynamic_cast<ui::Window*>(&view)) return checkAndWrite(*window, *window, path, scale);
    // A view that is already in a window is drawn where it is, and the whole window around it is
    // checked.
    if (ui::Window* window = view.window()) return checkAndWrite(*window, view, path, scale);
    // Shown alone in a window of its own size for the picture, then taken out again.
    const auto held = view.shared_from_this();
    const core::Rect frame = view.frame();
    auto window = std::make_shared<ui::Window>(core::Rect{0, 0, frame.size.width, frame.size.height});
    // The origin moves to zero so that the view fills a window of its own size; a view at (40, 60)
    // would otherwise be drawn partly outside. The former frame is put back after the picture.
    view.setFrame({0, 0, frame.size.width, frame.size.height});
    window->addSubview(held);
    window->layoutIfNeeded();
    auto written = checkAndWrite(*window, view, path, scale);
    view.removeFromSuperview();
    view.setFrame(frame);
    return written;
}

} // namespace testsupport
