/*
 * Supplies the backdrop, scrolling, keyboard and bar settings that the account forms have in
 * common. The backdrop has an order: the gradient is made first, because the grid layer is
 * inserted directly above it. Both layers come back to the screen, which has to give the gradient
 * its frame and the grid its path from gridPath. The remaining functions do not depend on one
 * another and keep no state.
 */
#include "Views/Auth/AuthForm.h"

#include "Constants/AppColors.h"
#include "Views/Common/ScrollColumn.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace AuthForm {

std::shared_ptr<ui::GradientLayer> makeGradientLayer(ui::View& root) {
    auto gradient = ui::GradientLayer::make();
    gradient->setColors({AppColors::deepSpaceBlack(), AppColors::deepSpaceBlue(), AppColors::deepSpaceBlack()});
    // The blue lies at 0.5, so the brightest band crosses the middle of the diagonal.
    gradient->setLocations({0, 0.5, 1});
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({1, 1});
    root.layer().insertSublayer(gradient, 0);
    return gradient;
}

// `gradient` must already be in `root`'s layer, as it marks the place of insertion. Nothing is
// drawn until the returned layer is given a path.
std::shared_ptr<ui::ShapeLayer> makeGridLayer(ui::View& root, const ui::GradientLayer& gradient,
                                              const ui::Color& color) {
    auto grid = ui::ShapeLayer::make();
    grid->setStrokeColor(color.withAlphaComponent(0.1));
    grid->setLineWidth(0.5);
    grid->setFillColor(std::nullopt);
    root.layer().insertSublayerAbove(grid, &gradient);
    return grid;
}

// The bounds are exclusive: a size of 100 by 80 gives vertical lines at 0, 40 and 80 but
// horizontal ones at 0 and 40 only. A zero size gives an empty path.
ui::BezierPath gridPath(core::Size size) {
    ui::BezierPath path;
    for (double x = 0; x < size.width; x += gridSpacing) {
        path.moveTo({x, 0});
        path.lineTo({x, size.height});
    }
    for (double y = 0; y < size.height; y += gridSpacing) {
        path.moveTo({0, y});
        path.lineTo({size.width, y});
    }
    return path;
}

void installScrollColumn(ui::View& root, const std::shared_ptr<ui::ScrollView>& scrollView,
                         const std::shared_ptr<ui::View>& contentView) {
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setKeyboardDismissMode(ui::ScrollView::KeyboardDismissMode::Interactive);
    pinScrollColumn(root, root.topAnchor(), *scrollView, *contentView);
}

void dismissKeyboardOnTap(ui::View& root) {
    // The view is taken from the recognizer at the time of the tap, so the closure captures
    // nothing and cannot outlive a reference to `root`.
    root.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
        if (ui::View* view = tap.view()) view->endEditing(true);
    }));
}

// The appearance is set on the navigation controller's bar, not on one screen, so it stays in
// force for other screens that show the same bar.
void applyDarkNavigationBar(ui::NavigationController& navigation) {
    ui::NavigationBarAppearance appearance;
    appearance.backgroundColor = AppColors::deepSpaceBlack();
    appearance.titleTextAttributes.foregroundColor = AppColors::textPrimary();
    appearance.shadowColor = AppColors::divider();
    navigation.navigationBar().setStandardAppearance(appearance);
}

// The reference carries no ownership, and the answer depends on whether the view is in a window at
// that moment, so ask before the screen is removed and do not store the result.
ui::View& toastHost(ui::ViewController& screen) {
    ui::View& root = *screen.view();
    ui::Window* window = root.window();
    return window ? *window : root;
}

} // namespace AuthForm
