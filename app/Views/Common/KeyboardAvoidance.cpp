#include "Views/Common/KeyboardAvoidance.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace KeyboardAvoidance {

namespace {

// The keyboard's own slide, for a notification that does not say.
constexpr double defaultDuration = 0.25;
// Room kept between an input brought into sight and the keyboard's top edge.
constexpr double revealMargin = 8;

// `change(notification, shown)` on every keyboard show and hide while `screen` lives.
void observe(ui::ViewController& screen, std::function<void(const core::Notification&, bool shown)> change) {
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    std::weak_ptr<const void> observer = screen.weak_from_this();
    center.addObserver(observer, core::keyboardWillShowNotification, nullptr,
                       [change](const core::Notification& notification) {
                           if (core::keyboardFrameEnd(notification)) change(notification, true);
                       });
    center.addObserver(observer, core::keyboardWillHideNotification, nullptr,
                       [change](const core::Notification& notification) { change(notification, false); });
}

double bottomInWindow(const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr).maxY(); }

// The bottom, in window coordinates, of what a constraint pins to: a view or a layout guide.
std::optional<double> edgeInWindow(const ui::LayoutConstraint& constraint) {
    const ui::LayoutItem& edge = constraint.secondItem();
    if (ui::View* view = edge.view()) return bottomInWindow(*view);
    if (ui::LayoutGuide* guide = edge.guide())
        if (ui::View* owner = guide->owningView()) return owner->convertRectTo(guide->layoutFrame(), nullptr).maxY();
    return std::nullopt;
}

double durationOf(const core::Notification& notification, std::optional<double> chosen) {
    if (chosen) return *chosen;
    return core::keyboardAnimationDuration(notification).value_or(defaultDuration);
}

// Scrolls `scroll` so that the input being typed into, when it lies inside it, shows whole between
// its top and the part its bottom inset leaves free (a field tapped low on the screen would
// otherwise sit under the keyboard that its tap brought up).
void revealFirstResponder(ui::ScrollView& scroll) {
    const auto* input = dynamic_cast<const ui::View*>(ui::Responder::firstResponder());
    if (!input || !input->isDescendant(&scroll)) return;
    const ui::EdgeInsets inset = scroll.adjustedContentInset();
    const core::Rect field = input->convertRectTo(input->bounds(), &scroll);
    const core::Point offset = scroll.contentOffset();
    const double visibleTop = offset.y + inset.top;
    const double visibleBottom = offset.y + scroll.bounds().height() - inset.bottom;
    double y = offset.y;
    if (field.maxY() + revealMargin > visibleBottom) y += field.maxY() + revealMargin - visibleBottom;
    // An input taller than the room left keeps its top in sight.
    if (field.minY() < visibleTop + (y - offset.y)) y = field.minY() - inset.top;
    const double lowest = std::max(-inset.top, scroll.contentSize().height + inset.bottom - scroll.bounds().height());
    y = std::clamp(y, -inset.top, lowest);
    if (y != offset.y) scroll.setContentOffset({offset.x, y});
}

// `changes` animated over `duration`, or at once for 0.
void animate(double duration, const std::function<void()>& changes) {
    if (duration > 0) ui::View::animate(duration, changes);
    else changes();
}

} // namespace

double overlap(const core::Notification& notification, double bottom) {
    const std::optional<core::Rect> frame = core::keyboardFrameEnd(notification);
    if (!frame) return 0;
    return std::max(0.0, bottom - frame->minY());
}

void keepAbove(ui::ViewController& screen, std::shared_ptr<ui::LayoutConstraint> bottom,
               std::optional<double> duration) {
    std::weak_ptr<ui::ViewController> weakScreen = screen.weak_from_this();
    std::weak_ptr<ui::LayoutConstraint> weakBottom = bottom;
    observe(screen, [weakScreen, weakBottom, duration](const core::Notification& notification, bool shown) {
        auto owner = weakScreen.lock();
        auto constraint = weakBottom.lock();
        if (!owner || !constraint) return;
        double constant = 0;
        if (shown) {
            // The edge the bar is pinned to does not move with the bar, so this holds whatever
            // the bar's offset is now.
            const std::optional<double> edge = edgeInWindow(*constraint);
            if (!edge) return;
            constant = -overlap(notification, *edge);
        }
        constraint->setConstant(constant);
        ui::View& root = *owner->view();
        animate(durationOf(notification, duration), [&root] { root.layoutIfNeeded(); });
    });
}

void insetContent(ui::ViewController& screen, std::weak_ptr<ui::ScrollView> scrollView) {
    observe(screen, [scrollView](const core::Notification& notification, bool shown) {
        std::shared_ptr<ui::ScrollView> scroll = scrollView.lock();
        if (!scroll) return;
        const double covered = shown ? overlap(notification, bottomInWindow(*scroll)) : 0;
        scroll->setContentInset({0, 0, covered, 0});
        if (shown) revealFirstResponder(*scroll);
    });
}

void revealFocusedInput(ui::ScrollView& scrollView) {
    if (ui::Keyboard::shared().isVisible()) revealFirstResponder(scrollView);
}

void follow(ui::ViewController& screen, std::function<void(double height)> apply, std::optional<double> duration) {
    std::weak_ptr<ui::ViewController> weakScreen = screen.weak_from_this();
    observe(
        screen, [weakScreen, apply = std::move(apply), duration](const core::Notification& notification, bool shown) {
            auto owner = weakScreen.lock();
            if (!owner) return;
            ui::View& root = *owner->view();
            const double height =
                shown ? std::max(0.0, overlap(notification, bottomInWindow(root)) - root.safeAreaInsets().bottom) : 0;
            animate(durationOf(notification, duration), [&apply, height] { apply(height); });
        });
}

} // namespace KeyboardAvoidance
