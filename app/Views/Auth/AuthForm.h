#pragma once

#include <memory>

#include "platform/core/Geometry.h"

namespace ui {
class BezierPath;
class Color;
class GradientLayer;
class NavigationController;
class ScrollView;
class ShapeLayer;
class View;
class ViewController;
} // namespace ui

// What the account forms share: the dark diagonal backdrop, the line grid over it, and a scroll
// view that makes room for the keyboard.
namespace AuthForm {

// Points between two grid lines.
inline constexpr double gridSpacing = 40;

// Deep-space black to deep-space blue and back, corner to corner; inserted at the bottom of
// `root`'s layer. Its frame follows the root view's bounds at each layout pass (the screen sets it).
std::shared_ptr<ui::GradientLayer> makeGradientLayer(ui::View& root);
// Thin lines in `color` at 10 % opacity, inserted just above `gradient`. The layer keeps no frame
// of its own: its path is drawn in the root view's coordinates.
std::shared_ptr<ui::ShapeLayer> makeGridLayer(ui::View& root, const ui::GradientLayer& gradient,
                                              const ui::Color& color);
// Vertical lines at x = 0, 40, ... below the width and horizontal ones at y = 0, 40, ... below
// the height, each across the whole size.
ui::BezierPath gridPath(core::Size size);

// The form's scrolling column: `scrollView` fills `root` (its own edges, not the safe area), shows
// no vertical indicator and lets a drag take the keyboard away; `contentView` fills the scroll
// view and is as wide as it, so its height comes from what the screen stacks in it.
void installScrollColumn(ui::View& root, const std::shared_ptr<ui::ScrollView>& scrollView,
                         const std::shared_ptr<ui::View>& contentView);

// A tap on `root` outside any control ends editing.
void dismissKeyboardOnTap(ui::View& root);

// A dark navigation bar over the forms, so their white bar items show.
void applyDarkNavigationBar(ui::NavigationController& navigation);

// Where a screen that is about to make way shows its outcome: its window, so the toast stays in
// sight over whatever comes next; the screen's own view when it is in no window.
ui::View& toastHost(ui::ViewController& screen);

} // namespace AuthForm
