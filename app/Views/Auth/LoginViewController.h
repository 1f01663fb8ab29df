#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class CyberTitleLabel;
class NetworkError;
class NeonButton;
class NeonTextField;
class ProfileViewModel;
class ScanLineView;

namespace ui {
class BasicAnimation;
class Button;
class GradientLayer;
class ImageView;
class Label;
class ScrollView;
class ShapeLayer;
class Switch;
class View;
} // namespace ui

namespace LoginScreen {

// The slow pulse of the background grid: its opacity between 0.3 and 1.0, 2 s each way, for ever.
struct GridAnimation {
    static constexpr const char* key = "gridAnimation";
    static std::shared_ptr<ui::BasicAnimation> animation();
};

} // namespace LoginScreen

// Signing in with a user name or phone number and a password, over a dark gradient with a pulsing
// grid and a scan line. It runs in a navigation stack of its own (its bar hidden) and leads on to
// registration. A successful sign-in ends with didSignIn(). Presented over another screen it shows
// a close button; as the window's root (nobody signed in) there is nothing to close to and it
// shows none.
class LoginViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    // Seconds of the grid pulse's half cycle.
    static constexpr double gridPulseDuration = 2.0;

    LoginViewController();
    ~LoginViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    bool shouldReturn(ui::TextField& field) override;

    // Called once the session holds the new user: the "登录成功" toast, the remember-me choice kept,
    // then the screen leaves (see RootRouter::finishSignIn).
    void didSignIn();

private:
    void setupUI();
    void setupBackground();
    void updateGridLayer();
    void setupScrollView();
    void setupLogo();
    void setupInputFields();
    void setupButtons();
    void setupNavigation();
    void setupKeyboard();
    void closeTapped();
    void loginTapped();
    void forgotPasswordTapped();
    void showRegisterTapped();
    void dismissKeyboard();
    void showSignInError(const NetworkError& error);
    bool isPresented() const;

    std::unique_ptr<ProfileViewModel> viewModel;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::ShapeLayer> gridLayer;
    std::shared_ptr<ScanLineView> scanLineView;
    std::shared_ptr<ui::ImageView> logoImageView;
    std::shared_ptr<CyberTitleLabel> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<NeonTextField> usernameTextField;
    std::shared_ptr<NeonTextField> passwordTextField;
    std::shared_ptr<ui::Switch> rememberMeSwitch;
    std::shared_ptr<ui::Label> rememberMeLabel;
    std::shared_ptr<NeonButton> loginButton;
    std::shared_ptr<ui::Button> forgotPasswordButton;
    std::shared_ptr<ui::Button> registerButton;
    // Shown only while the screen's stack is presented: the bar, with its close item, stays hidden.
    std::shared_ptr<ui::Button> closeButton;
};
