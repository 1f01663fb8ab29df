#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace core {
struct Notification;
}

namespace ui {
class LayoutConstraint;
class ScrollView;
class View;
class ViewController;
} // namespace ui

// Keeps what a screen's user types into above the keyboard. Each helper observes the keyboard
// for `screen`'s lifetime: a keyboard about to show moves things up by how far it covers them, one
// about to hide puts them back, and a notification without an end frame changes nothing.
namespace KeyboardAvoidance {

// How far the keyboard of a show notification reaches above `bottomInWindow` (a y in window
// coordinates); never below 0.
double overlap(const core::Notification& notification, double bottomInWindow);

// A bottom bar held by `bottom`, a constraint from the bar's bottom to an edge (the view's bottom
// or its safe area's): the bar rests on the keyboard's top edge while it shows and goes back when
// it hides. The layout moves over `duration` seconds (none: the keyboard's own; 0: at once).
void keepAbove(ui::ViewController& screen, std::shared_ptr<ui::LayoutConstraint> bottom,
               std::optional<double> duration = std::nullopt);

// A scroll view whose bottom content inset is how far the keyboard covers it (0 when it hides),
// so its content can be scrolled out from under it; the input inside it that brought the keyboard
// up is scrolled into sight above it.
void insetContent(ui::ViewController& screen, std::weak_ptr<ui::ScrollView> scrollView);

// For an input of `scrollView` (set up with insetContent) that takes the focus while the keyboard
// is already up, which posts nothing: scrolls it into sight above the keyboard. Nothing while the
// keyboard is down.
void revealFocusedInput(ui::ScrollView& scrollView);

// Anything else: `apply(height)` with how far the keyboard covers `screen`'s view, less its
// bottom safe-area inset (0 when it hides), inside an animation of `duration` seconds (none: the
// keyboard's own).
void follow(ui::ViewController& screen, std::function<void(double height)> apply,
            std::optional<double> duration = std::nullopt);

} // namespace KeyboardAvoidance
