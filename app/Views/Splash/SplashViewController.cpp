/*
 * Draws the launch screen, plays its entrance and then hands the window to the next root
 * controller. viewDidLoad builds the views and starts the fades; viewDidAppear starts the spinner
 * and the delayed routing. When the delay is over, navigateToMain has the target made and
 * replaceRoot installs it in the window that hostWindow finds, or presents it when there is no
 * window. The update check is queued after that swap and uses nothing of this object.
 */
#include "Views/Splash/SplashViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppConstants.h"
#include "Navigation/RootRouter.h"
#include "Views/Common/UpdateDialog.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/views/Window.h"

namespace {

// Looks for the key window when it fires, not for the splash screen: by then the splash has
// handed its window to the new root and may be gone, and the check must run all the same.
void checkForUpdateOnKeyWindow() {
    ui::Window* window = ui::Window::keyWindow();
    // With no key window or no root there is nothing to present on, and this check is dropped
    // without another try.
    if (!window || !window->rootViewController()) return;
    UpdateDialog::presentIfNeeded(window->rootViewController());
}

} // namespace

// In the last initializer the inner `launchWindow` is the parameter, which hides the member of
// that name. The member is weak, so the splash does not keep the window alive.
SplashViewController::SplashViewController(std::weak_ptr<ui::Window> launchWindow)
    : logoImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()),
      loadingIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)),
      versionLabel(std::make_shared<ui::Label>()),
      gradientLayer(ui::GradientLayer::make()),
      launchWindow(std::move(launchWindow)) {}

SplashViewController::~SplashViewController() = default;

std::string SplashViewController::versionText(const core::Bundle& bundle) {
    return "V" + AppConstants::installedVersion(bundle);
}

void SplashViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // setupUI leaves the logo and both texts at alpha 0, the state these animations start from, so
    // it has to run first.
    startAnimations();
}

void SplashViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // A bare layer takes no part in Auto Layout, so its frame is copied from the view after each
    // layout pass; otherwise it would not follow a change of size.
    gradientLayer->setFrame(view()->bounds());
}

void SplashViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Started on appearance rather than on load, so the routing delay counts from the moment the
    // screen is on show.
    performStartupSequence();
}

// ---- building the view ----

void SplashViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setupGradientBackground();
    setupLogo();
    setupLoadingIndicator();
    setupVersionLabel();
}

void SplashViewController::setupGradientBackground() {
    // The brand colour at the top edge, fading into the background by 30 % of the height.
    gradientLayer->setColors({AppColors::primary(), AppColors::background(), AppColors::background()});
    // One position for each colour. On a view 800 points high the brand colour fades out over the
    // first 240 points, and the rest runs from background to background, which is plain.
    gradientLayer->setLocations({0, 0.3, 1});
    // Start and end are in unit coordinates: the same x with y from 0 to 1 makes the gradient run
    // straight down.
    gradientLayer->setStartPoint({0.5, 0});
    gradientLayer->setEndPoint({0.5, 1});
    // Index 0 puts the gradient beneath the layers of the subviews, which would otherwise be
    // covered.
    view()->layer().insertSublayer(gradientLayer, 0);
}

void SplashViewController::setupLogo() {
    ui::View& root = *view();

    logoImageView->setImage(ui::Image::systemName("gamecontroller.fill"));
    logoImageView->setTintColor(AppColors::primary());
    logoImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Invisible until startAnimations fades it in; the two texts below begin the same way.
    logoImageView->setAlpha(0);
    logoImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(logoImageView);

    titleLabel->setText("Quenvaro");
    titleLabel->setFont(ui::Font::systemFont(32, ui::FontWeight::Bold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setAlpha(0);
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(titleLabel);

    subtitleLabel->setText("电竞 · 社交 · 未来");
    subtitleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Regular));
    subtitleLabel->setTextColor(AppColors::textSecondary());
    subtitleLabel->setAlpha(0);
    subtitleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(subtitleLabel);

    // Activated once all three views are in the root, as constraints need a common ancestor. The
    // logo's centre is 60 points above the middle and its height is 120, so its bottom edge falls
    // on the middle line and the title starts 24 points below that.
    ui::LayoutConstraint::activate({
        logoImageView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        logoImageView->centerYAnchor().constraintEqualTo(root.centerYAnchor(), -60),
        logoImageView->widthAnchor().constraintEqualToConstant(120),
        logoImageView->heightAnchor().constraintEqualToConstant(120),
        titleLabel->topAnchor().constraintEqualTo(logoImageView->bottomAnchor(), 24),
        titleLabel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        subtitleLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        subtitleLabel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
    });
}

void SplashViewController::setupLoadingIndicator() {
    ui::View& root = *view();
    loadingIndicator->setColor(AppColors::primary());
    // Keeps the spinner out of sight until performStartupSequence starts it, and again once it is
    // stopped for the routing.
    loadingIndicator->setHidesWhenStopped(true);
    loadingIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(loadingIndicator);
    // Its bottom is 80 points above the safe area's and the version text's is 20, which leaves 60
    // points between the two bottom edges.
    ui::LayoutConstraint::activate({
        loadingIndicator->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -80),
        loadingIndicator->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
    });
}

void SplashViewController::setupVersionLabel() {
    ui::View& root = *view();
    versionLabel->setText(versionText(core::Bundle::main()));
    versionLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Regular));
    versionLabel->setTextColor(AppColors::textTertiary());
    versionLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(versionLabel);
    ui::LayoutConstraint::activate({
        versionLabel->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -20),
        versionLabel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
    });
}

// ---- animation and start-up ----

void SplashViewController::startAnimations() {
    // Each call takes a duration and then a delay. The logo runs from 0.2 s to 1.0 s and then
    // takes 0.3 s to shrink from 1.1 to its normal size; the title runs from 0.5 s to 1.1 s and
    // the subtitle from 0.7 s to 1.3 s. Longer times should still end before `routingDelay`.
    const unsigned easeOut = ui::AnimationOptions::CurveEaseOut;
    // The completion holds the logo weakly and does without `this`, so if the logo is gone the
    // shrink is simply skipped.
    std::weak_ptr<ui::ImageView> logo = logoImageView;
    ui::View::animate(
        0.8, 0.2, easeOut,
        [this] {
            logoImageView->setAlpha(1);
            logoImageView->setTransform(ui::AffineTransform::makeScale(1.1, 1.1));
        },
        [logo](bool) {
            ui::View::animate(0.3, [logo] {
                if (auto view = logo.lock()) view->setTransform(ui::AffineTransform::identity());
            });
        });
    ui::View::animate(0.6, 0.5, easeOut, [this] { titleLabel->setAlpha(1); });
    ui::View::animate(0.6, 0.7, easeOut, [this] { subtitleLabel->setAlpha(1); });
}

void SplashViewController::performStartupSequence() {
    loadingIndicator->startAnimating();
    // The update check is queued inside this callback, after the root swap, so that its dialog
    // goes to the new root and not to a splash about to be replaced.
    core::DispatchQueue::main().asyncAfter(routingDelay, whileAlive(*this, [this] {
                                               loadingIndicator->stopAnimating();
                                               navigateToMain();
                                               core::DispatchQueue::main().asyncAfter(updateCheckDelay,
                                                                                      checkForUpdateOnKeyWindow);
                                           }));
}

// The target is made here, after the delay, so the choice rests on the session as it is now and
// not as it was at launch.
void SplashViewController::navigateToMain() { replaceRoot(RootRouter::makeRootForSession()); }

// The window holding this screen's view, else the launch window it was given.
ui::Window* SplashViewController::hostWindow() const {
    // viewIfLoaded is used because asking for the window should not make the view load.
    if (const std::shared_ptr<ui::View>& root = viewIfLoaded(); root && root->window()) return root->window();
    // The raw pointer keeps nothing alive, so use it at once and do not store it. It is null when
    // no launch window was given or that window is gone.
    return launchWindow.lock().get();
}

void SplashViewController::replaceRoot(std::shared_ptr<ui::ViewController> target) {
    ui::Window* window = hostWindow();
    if (!window) {
        // With no window there is no root to swap, so the target is shown on top of this screen
        // instead.
        present(std::move(target), true);
        return;
    }
    RootRouter::replaceRoot(*window, std::move(target));
}
