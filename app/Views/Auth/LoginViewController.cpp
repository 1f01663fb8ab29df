/*
 * Builds the sign-in screen and takes a user from typed credentials to a finished session.
 * viewDidLoad stacks the background, the form and the close button, and the appearance callbacks
 * then look after the hidden navigation bar, the close button and the grid's pulse. Both the login
 * button and the return key end in loginTapped, where the button's loading state is the lock
 * against a second request. A success runs didSignIn, which stores the remember-me choice and
 * hands over to RootRouter. A failure only unlocks the button, and its message comes separately
 * through the view model's onError.
 */
#include "Views/Auth/LoginViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/ProfileViewModel.h"
#include "Views/Auth/AuthForm.h"
#include "Views/Auth/RegisterViewController.h"
#include "Views/Common/CyberTitleLabel.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "Views/Common/ScanLineView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"

namespace LoginScreen {

// Autoreverse plays the fade backwards as well, so a whole cycle is twice the duration: opacity is
// 0.3 at 0 s, 1.0 at 2 s and 0.3 again at 4 s. The easing slows it at both ends, so the turns
// don't look abrupt.
std::shared_ptr<ui::BasicAnimation> GridAnimation::animation() {
    auto pulse = std::make_shared<ui::BasicAnimation>("opacity");
    pulse->fromValue = 0.3;
    pulse->toValue = 1.0;
    pulse->duration = LoginViewController::gridPulseDuration;
    pulse->autoreverses = true;
    pulse->repeatCount = ui::Animation::repeatForever;
    pulse->timingFunction = ui::TimingFunction::easeInEaseOut();
    return pulse;
}

} // namespace LoginScreen

namespace {

constexpr const char* emptyCredentialsMessage = "请输入用户名和密码";
constexpr const char* rejectedMessage = "用户名或密码错误";

} // namespace

LoginViewController::LoginViewController()
    : viewModel(std::make_unique<ProfileViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      scanLineView(std::make_shared<ScanLineView>()),
      logoImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<CyberTitleLabel>(CyberTitleLabel::Style::h1)),
      subtitleLabel(std::make_shared<ui::Label>()),
      usernameTextField(std::make_shared<NeonTextField>()),
      passwordTextField(std::make_shared<NeonTextField>()),
      rememberMeSwitch(std::make_shared<ui::Switch>()),
      rememberMeLabel(std::make_shared<ui::Label>()),
      loginButton(std::make_shared<NeonButton>(NeonButton::Style::primary)),
      forgotPasswordButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      registerButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      closeButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// Kept out of the header, where ProfileViewModel is only forward-declared and unique_ptr couldn't
// delete it.
LoginViewController::~LoginViewController() = default;

// setupUI goes first: it creates the two background layers that viewDidLayoutSubviews and
// viewDidAppear use without a null check, and it adds the scroll view that the later steps build
// on.
void LoginViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupNavigation();
    setupKeyboard();

    // The view model is owned by the screen and stores this callback, so it is bound through
    // whileAlive and not by a shared_ptr, which would keep the two alive for ever.
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) { showSignInError(error); });
}

// Runs at each appearance and not just the first, because viewWillDisappear gives the bar back
// whenever another screen covers this one.
void LoginViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    // Decided here and not in viewDidLoad, since whether the stack is presented depends on where
    // the screen has been placed by the time it shows.
    closeButton->setHidden(!isPresented());
}

void LoginViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Added at every appearance, for example on the way back from registration, and under the same
    // key each time so that it is one named animation.
    gridLayer->add(*LoginScreen::GridAnimation::animation(), LoginScreen::GridAnimation::key);
}

// The counterpart of viewWillAppear: the bar belongs to the whole stack, so without this a pushed
// screen would have no bar and no back button.
void LoginViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// Layers take no part in Auto Layout, so both are fitted to the view by hand after each pass. On a
// turn from 390 by 844 to 844 by 390 they would otherwise keep the old shape.
void LoginViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    gradientLayer->setFrame(view()->bounds());
    updateGridLayer();
}

// ---- building the view ----

void LoginViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupBackground();
    setupScrollView();
    setupLogo();
    setupInputFields();
    setupButtons();
}

void LoginViewController::setupBackground() {
    ui::View& root = *view();
    // The gradient is made first because the grid is created with reference to it. Neither has its
    // final size yet; that comes with the first layout pass.
    gradientLayer = AuthForm::makeGradientLayer(root);
    gridLayer = AuthForm::makeGridLayer(root, *gradientLayer, AppColors::cyberCyan());

    scanLineView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scanLineView);
    ui::LayoutConstraint::activate({
        scanLineView->topAnchor().constraintEqualTo(root.topAnchor()),
        scanLineView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scanLineView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scanLineView->heightAnchor().constraintEqualToConstant(100),
    });
}

// Draws the grid anew for the current size, as a path doesn't stretch when its view changes.
void LoginViewController::updateGridLayer() { gridLayer->setPath(AuthForm::gridPath(view()->bounds().size)); }

void LoginViewController::setupScrollView() { AuthForm::installScrollColumn(*view(), scrollView, contentView); }

void LoginViewController::setupLogo() {
    logoImageView->setImage(ui::Image::systemName("gamecontroller.fill"));
    logoImageView->setTintColor(AppColors::cyberCyan());
    logoImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    logoImageView->layer().setShadowColor(AppColors::cyberCyan());
    logoImageView->layer().setShadowRadius(20);
    logoImageView->layer().setShadowOpacity(0.8);
    // Without an offset the shadow spreads evenly on all sides, and in the symbol's own colour it
    // looks like a glow.
    logoImageView->layer().setShadowOffset({0, 0});

    titleLabel->setText("ORVELANTHRIUM");
    titleLabel->setTextColor(AppColors::cyberCyan());

    subtitleLabel->setText("电竞 · 科技 · 未来");
    subtitleLabel->setFont(AppFonts::body());
    subtitleLabel->setTextColor(AppColors::textSecondary());
    subtitleLabel->setTextAlignment(ui::TextAlignment::Center);

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(logoImageView), std::shared_ptr<ui::View>(titleLabel),
          std::shared_ptr<ui::View>(subtitleLabel)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // Starts the vertical chain that runs through the whole column: the logo spans 80 to 180 from
    // the top and the title begins at 196. Title and subtitle are only centred, so their width
    // comes from their text.
    ui::LayoutConstraint::activate({
        logoImageView->topAnchor().constraintEqualTo(contentView->topAnchor(), 80),
        logoImageView->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        logoImageView->widthAnchor().constraintEqualToConstant(100),
        logoImageView->heightAnchor().constraintEqualToConstant(100),
        titleLabel->topAnchor().constraintEqualTo(logoImageView->bottomAnchor(), 16),
        titleLabel->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        subtitleLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        subtitleLabel->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
    });
}

void LoginViewController::setupInputFields() {
    // The fields want a text field delegate, which the base controller isn't, hence the cast back
    // to this class. shared_from_this also requires that a shared_ptr already owns the screen, as
    // it does by the time the view loads.
    auto delegate = std::static_pointer_cast<LoginViewController>(shared_from_this());

    usernameTextField->setPlaceholder("用户名 / 手机号");
    usernameTextField->setReturnKeyType(ui::ReturnKeyType::Next);
    usernameTextField->setDelegate(delegate);

    passwordTextField->setPlaceholder("密码");
    passwordTextField->setSecureTextEntry(true);
    passwordTextField->setReturnKeyType(ui::ReturnKeyType::Done);
    passwordTextField->setDelegate(delegate);

    rememberMeSwitch->setOnTintColor(AppColors::cyberCyan());
    // On unless the user turns it off; the value is read only in didSignIn.
    rememberMeSwitch->setOn(true);

    rememberMeLabel->setText("记住登录状态");
    rememberMeLabel->setFont(AppFonts::caption());
    rememberMeLabel->setTextColor(AppColors::textSecondary());

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(usernameTextField), std::shared_ptr<ui::View>(passwordTextField),
          std::shared_ptr<ui::View>(rememberMeSwitch), std::shared_ptr<ui::View>(rememberMeLabel)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // The user name field alone sets the 32-point side margins; the password field and the login
    // button copy its edges, so one change moves all three. Downwards from the subtitle the user
    // name takes 48 to 104, the password 120 to 176, and the switch starts at 192.
    ui::LayoutConstraint::activate({
        usernameTextField->topAnchor().constraintEqualTo(subtitleLabel->bottomAnchor(), 48),
        usernameTextField->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 32),
        usernameTextField->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -32),
        usernameTextField->heightAnchor().constraintEqualToConstant(56),
        passwordTextField->topAnchor().constraintEqualTo(usernameTextField->bottomAnchor(), 16),
        passwordTextField->leadingAnchor().constraintEqualTo(usernameTextField->leadingAnchor()),
        passwordTextField->trailingAnchor().constraintEqualTo(usernameTextField->trailingAnchor()),
        passwordTextField->heightAnchor().constraintEqualToConstant(56),
        rememberMeSwitch->topAnchor().constraintEqualTo(passwordTextField->bottomAnchor(), 16),
        rememberMeSwitch->leadingAnchor().constraintEqualTo(passwordTextField->leadingAnchor()),
        rememberMeLabel->centerYAnchor().constraintEqualTo(rememberMeSwitch->centerYAnchor()),
        rememberMeLabel->leadingAnchor().constraintEqualTo(rememberMeSwitch->trailingAnchor(), 8),
    });
}

void LoginViewController::setupButtons() {
    loginButton->setTitle("登 录");
    loginButton->titleLabel().setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));

    forgotPasswordButton->setTitle("忘记密码？");
    forgotPasswordButton->setTitleColor(AppColors::textSecondary());
    forgotPasswordButton->titleLabel().setFont(AppFonts::caption());

    // No member is needed for this label, as nothing changes it later; the content view keeps it
    // once it is added.
    auto promptLabel = std::make_shared<ui::Label>();
    promptLabel->setText("还没有账号？");
    promptLabel->setFont(AppFonts::body());
    promptLabel->setTextColor(AppColors::textSecondary());

    registerButton->setTitle("立即注册");
    registerButton->setTitleColor(AppColors::cyberCyan());
    registerButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(loginButton), std::shared_ptr<ui::View>(forgotPasswordButton),
          std::shared_ptr<ui::View>(promptLabel), std::shared_ptr<ui::View>(registerButton)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // Prompt and link should look centred as a pair, so the prompt's centre is moved left by half
    // of what follows it: with a link 56 wide, (4 + 56) / 2 = 30. The link's bottom constraint
    // closes the chain to the end of the content view, which lets the scrollable height follow
    // from the rows.
    ui::LayoutConstraint::activate({
        loginButton->topAnchor().constraintEqualTo(rememberMeSwitch->bottomAnchor(), 32),
        loginButton->leadingAnchor().constraintEqualTo(usernameTextField->leadingAnchor()),
        loginButton->trailingAnchor().constraintEqualTo(usernameTextField->trailingAnchor()),
        loginButton->heightAnchor().constraintEqualToConstant(56),
        forgotPasswordButton->topAnchor().constraintEqualTo(loginButton->bottomAnchor(), 16),
        forgotPasswordButton->trailingAnchor().constraintEqualTo(loginButton->trailingAnchor()),
        promptLabel->topAnchor().constraintEqualTo(forgotPasswordButton->bottomAnchor(), 48),
        promptLabel->centerXAnchor().constraintEqualTo(contentView->centerXAnchor(), -30),
        registerButton->centerYAnchor().constraintEqualTo(promptLabel->centerYAnchor()),
        registerButton->leadingAnchor().constraintEqualTo(promptLabel->trailingAnchor(), 4),
        registerButton->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -40),
    });

    // The buttons are owned by the screen, so their handlers hold it by plain pointer with a weak
    // owner beside it; a shared_ptr would make a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    loginButton->addTarget(
        weakSelf, [this](ui::Control&) { loginTapped(); }, ui::ControlEvent::TouchUpInside);
    forgotPasswordButton->addTarget(
        weakSelf, [this](ui::Control&) { forgotPasswordTapped(); }, ui::ControlEvent::TouchUpInside);
    registerButton->addTarget(
        weakSelf, [this](ui::Control&) { showRegisterTapped(); }, ui::ControlEvent::TouchUpInside);
}

// The bar is hidden while this screen shows, so its close item never appears; a presented screen
// gets the same action from a button of its own, above the content.
void LoginViewController::setupNavigation() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto closeItem = std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain, whileAlive(*this, [this] { closeTapped(); }));
    closeItem->setTintColor(AppColors::textPrimary());
    navigationItem().setLeftBarButtonItem(closeItem);

    ui::View& root = *view();
    closeButton->setImage(ui::Image::systemName("xmark"));
    closeButton->setTintColor(AppColors::textPrimary());
    closeButton->setAccessibilityIdentifier("login.close");
    // Stays hidden until viewWillAppear has found out whether there is anything to close to.
    closeButton->setHidden(true);
    closeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The scroll view is already in place, so this later sibling lies above it and receives the
    // touch first.
    root.addSubview(closeButton);
    ui::LayoutConstraint::activate({
        closeButton->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        closeButton->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        closeButton->widthAnchor().constraintEqualToConstant(44),
        closeButton->heightAnchor().constraintEqualToConstant(44),
    });
    closeButton->addTarget(
        weakSelf, [this](ui::Control&) { closeTapped(); }, ui::ControlEvent::TouchUpInside);
}

void LoginViewController::setupKeyboard() {
    // The scroll view must exist and be installed by now, since it is the one whose content gives
    // way to the keyboard.
    KeyboardAvoidance::insetContent(*this, scrollView);
    AuthForm::dismissKeyboardOnTap(*view());
}

// ---- actions ----

void LoginViewController::closeTapped() { dismiss(true); }

void LoginViewController::loginTapped() {
    // The return key reaches here as well as the button: one sign-in at a time.
    if (loginButton->isLoading()) return;
    const std::string username = usernameTextField->text();
    const std::string password = passwordTextField->text();
    // Text made of spaces counts as filled in. The check stands before the keyboard is dismissed,
    // so after a tap on the button with a field empty the user can go on typing.
    if (username.empty() || password.empty()) {
        Toast::showWarning(emptyCredentialsMessage, *view());
        return;
    }
    dismissKeyboard();
    // Sets the state that the guard at the top tests, so it has to happen before the request goes
    // out.
    loginButton->setLoading(true);

    // Unlocks the button whatever the outcome. On failure nothing more is done here:
    // showSignInError brings the message, and a toast from this callback would double it.
    viewModel->login(username, password, whileAlive(*this, [this](bool success) {
                         loginButton->setLoading(false);
                         if (success) didSignIn();
                     }));
}

// Reached through onError, one turn after the failed sign-in.
void LoginViewController::showSignInError(const NetworkError& error) {
    // Without a connection the credentials were never checked: say what happened instead.
    const bool transportFailure = error.kind() == NetworkError::Kind::networkError;
    // Only the networkError kind shows its own description. All other kinds get the one rejection
    // text, which doesn't say whether the name or the password was wrong.
    Toast::showError(transportFailure ? error.errorDescription() : rejectedMessage, *view());
}

// The switch is read at the moment of success, not at the tap, so a change made while the request
// ran still counts. Leaving comes last because the steps before it need the screen and its switch.
void LoginViewController::didSignIn() {
    CacheService::shared().setRemembersSession(rememberMeSwitch->isOn());
    Toast::showSuccess("登录成功", AuthForm::toastHost(*this));
    RootRouter::finishSignIn(*this);
}

void LoginViewController::forgotPasswordTapped() { Toast::showInfo("请联系客服找回密码", *view()); }

void LoginViewController::showRegisterTapped() {
    // Builds a fresh registration screen for each tap; outside a navigation stack the tap does
    // nothing.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<RegisterViewController>(), true);
}

void LoginViewController::dismissKeyboard() { view()->endEditing(true); }

bool LoginViewController::shouldReturn(ui::TextField& field) {
    // Fields are told apart by address. Only two have this screen as their delegate, so the other
    // branch is the password: return there closes the keyboard and signs in, and with an empty
    // user name ends in the warning toast.
    if (&field == usernameTextField.get()) {
        passwordTextField->becomeFirstResponder();
    } else {
        field.resignFirstResponder();
        loginTapped();
    }
    return true;
}

// Presented over another screen, as the gates and prompts show it; the start-up stack is the
// window's root and has nothing below it to go back to.
bool LoginViewController::isPresented() const {
    // Climbs to the outermost container first, because it is the container that gets presented and
    // not the screen inside it. With login in a navigation controller shown over another screen,
    // the walk goes one step up to that controller, whose presenter is set, and the result is
    // true. As the window's root the presenter is null and the result false.
    const ui::ViewController* outermost = this;
    while (outermost->parent()) outermost = outermost->parent();
    return outermost->presentingViewController() != nullptr;
}
