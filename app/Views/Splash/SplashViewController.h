#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"

namespace core {
class Bundle;
}
namespace ui {
class ActivityIndicatorView;
class GradientLayer;
class ImageView;
class Label;
class Window;
} // namespace ui

// The first screen of every window: the brand fades in and grows for about a second while a
// spinner turns; 2.0 s after the screen appears the window's root becomes the main tabs or the
// sign-in stack (RootRouter), and 0.6 s after that the app checks for a newer version.
class SplashViewController : public ui::ViewController {
public:
    static constexpr double routingDelay = 2.0;
    static constexpr double updateCheckDelay = 0.6;

    // `launchWindow` is the window the splash routes when its view is in no window (yet).
    explicit SplashViewController(std::weak_ptr<ui::Window> launchWindow = {});
    ~SplashViewController() override;

    // "V" and the bundle's short version, "V1.0.0" when it has none.
    static std::string versionText(const core::Bundle& bundle);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

private:
    void setupUI();
    void setupGradientBackground();
    void setupLogo();
    void setupLoadingIndicator();
    void setupVersionLabel();
    void startAnimations();
    void performStartupSequence();
    void navigateToMain();
    void replaceRoot(std::shared_ptr<ui::ViewController> target);
    ui::Window* hostWindow() const;

    std::shared_ptr<ui::ImageView> logoImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator;
    std::shared_ptr<ui::Label> versionLabel;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::weak_ptr<ui::Window> launchWindow;
};
