#include "Views/Splash/SplashViewController.h"

#include "AppDelegate.h"
#include "Constants/AppColors.h"
#include "Views/Common/UpdateDialog.h"
#include "Views/Splash/RootRouter.h"
#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace {

// Looks for the key window when it fires, not for the splash screen: by then the splash has
// handed its window to the new root and may be gone, and the check must run all the same.
void checkForUpdateOnKeyWindow()
{
    ui::Window* window = ui::Window::keyWindow();
    if (!window || !window->rootViewController())
        return;
    UpdateDialog::presentIfNeeded(window->rootViewController());
}

} // namespace

SplashViewController::SplashViewController()
    : logoImageView_(std::make_shared<ui::ImageView>()),
      titleLabel_(std::make_shared<ui::Label>()),
      subtitleLabel_(std::make_shared<ui::Label>()),
      loadingIndicator_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)),
      versionLabel_(std::make_shared<ui::Label>()),
      gradientLayer_(ui::GradientLayer::make())
{
}

SplashViewController::~SplashViewController() = default;

std::string SplashViewController::versionText(const core::Bundle& bundle)
{
    return "V" + bundle.string("CFBundleShortVersionString").value_or("1.0.0");
}

void SplashViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setupUI();
    startAnimations();
}

void SplashViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    gradientLayer_->setFrame(view()->bounds());
}

void SplashViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    performStartupSequence();
}

// ---- building the view ----

void SplashViewController::setupUI()
{
    view()->setBackgroundColor(AppColors::background());
    setupGradientBackground();
    setupLogo();
    setupLoadingIndicator();
    setupVersionLabel();
}

void SplashViewController::setupGradientBackground()
{
    // The brand colour at the top edge, fading into the background by 30 % of the height.
    gradientLayer_->setColors({AppColors::primary(), AppColors::background(), AppColors::background()});
    gradientLayer_->setLocations({0, 0.3, 1});
    gradientLayer_->setStartPoint({0.5, 0});
    gradientLayer_->setEndPoint({0.5, 1});
    view()->layer().insertSublayer(gradientLayer_, 0);
}

void SplashViewController::setupLogo()
{
    ui::View& root = *view();

    logoImageView_->setImage(ui::Image::systemName("gamecontroller.fill"));
    logoImageView_->setTintColor(AppColors::primary());
    logoImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    logoImageView_->setAlpha(0);
    logoImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(logoImageView_);

    titleLabel_->setText("Quenvaro");
    titleLabel_->setFont(ui::Font::systemFont(32, ui::FontWeight::Bold));
    titleLabel_->setTextColor(AppColors::textPrimary());
    titleLabel_->setAlpha(0);
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(titleLabel_);

    subtitleLabel_->setText("电竞 · 社交 · 未来");
    subtitleLabel_->setFont(ui::Font::systemFont(16, ui::FontWeight::Regular));
    subtitleLabel_->setTextColor(AppColors::textSecondary());
    subtitleLabel_->setAlpha(0);
    subtitleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(subtitleLabel_);

    ui::LayoutConstraint::activate({
        logoImageView_->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        logoImageView_->centerYAnchor().constraintEqualTo(root.centerYAnchor(), -60),
        logoImageView_->widthAnchor().constraintEqualToConstant(120),
        logoImageView_->heightAnchor().constraintEqualToConstant(120),
        titleLabel_->topAnchor().constraintEqualTo(logoImageView_->bottomAnchor(), 24),
        titleLabel_->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        subtitleLabel_->topAnchor().constraintEqualTo(titleLabel_->bottomAnchor(), 8),
        subtitleLabel_->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
    });
}

void SplashViewController::setupLoadingIndicator()
{
    ui::View& root = *view();
    loadingIndicator_->setColor(AppColors::primary());
    loadingIndicator_->setHidesWhenStopped(true);
    loadingIndicator_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(loadingIndicator_);
    ui::LayoutConstraint::activate({
        loadingIndicator_->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -80),
        loadingIndicator_->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
    });
}

void SplashViewController::setupVersionLabel()
{
    ui::View& root = *view();
    versionLabel_->setText(versionText(core::Bundle::main()));
    versionLabel_->setFont(ui::Font::systemFont(12, ui::FontWeight::Regular));
    versionLabel_->setTextColor(AppColors::textTertiary());
    versionLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(versionLabel_);
    ui::LayoutConstraint::activate({
        versionLabel_->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -20),
        versionLabel_->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
    });
}

// ---- animation and start-up ----

void SplashViewController::startAnimations()
{
    const unsigned easeOut = ui::AnimationOptions::CurveEaseOut;
    std::weak_ptr<ui::ImageView> logo = logoImageView_;
    ui::View::animate(
        0.8, 0.2, easeOut,
        [this] {
            logoImageView_->setAlpha(1);
            logoImageView_->setTransform(ui::AffineTransform::makeScale(1.1, 1.1));
        },
        [logo](bool) {
            ui::View::animate(0.3, [logo] {
                if (auto view = logo.lock())
                    view->setTransform(ui::AffineTransform::identity());
            });
        });
    ui::View::animate(0.6, 0.5, easeOut, [this] { titleLabel_->setAlpha(1); });
    ui::View::animate(0.6, 0.7, easeOut, [this] { subtitleLabel_->setAlpha(1); });
}

void SplashViewController::performStartupSequence()
{
    loadingIndicator_->startAnimating();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    core::DispatchQueue::main().asyncAfter(routingDelay, [weakSelf] {
        auto self = std::static_pointer_cast<SplashViewController>(weakSelf.lock());
        if (!self)
            return;
        self->loadingIndicator_->stopAnimating();
        self->navigateToMain();
        core::DispatchQueue::main().asyncAfter(updateCheckDelay, checkForUpdateOnKeyWindow);
    });
}

void SplashViewController::navigateToMain()
{
    replaceRoot(RootRouter::makeRootForSession());
}

// The window holding this screen's view, else the launch window.
ui::Window* SplashViewController::hostWindow() const
{
    if (const std::shared_ptr<ui::View>& root = viewIfLoaded(); root && root->window())
        return root->window();
    if (std::shared_ptr<AppDelegate> delegate = AppDelegate::current())
        return delegate->window.get();
    return nullptr;
}

void SplashViewController::replaceRoot(std::shared_ptr<ui::ViewController> target)
{
    ui::Window* window = hostWindow();
    if (!window) {
        present(std::move(target), true);
        return;
    }
    RootRouter::replaceRoot(*window, std::move(target));
}
