/*
 * Builds and drives the account sign-up form: a scrolling column of fields, an agreement switch
 * and buttons, over a gradient with a grid. Loading the view lays the column out from top to
 * bottom, each part anchored to the one above it, and then sets the flags that say which contact
 * fields show. Those flags also steer the code button, the return key, the form check and the
 * values submitted, so a change to them must be followed by updateInputFieldsVisibility.
 * Registering checks the form, hands its values to the view model and waits for the answer in a
 * guarded callback. The functions at the top turn the settings reply into values and back into
 * JSON.
 */
#include "Views/Auth/RegisterViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "ViewModels/ProfileViewModel.h"
#include "Views/Auth/AuthForm.h"
#include "Views/Common/CyberTitleLabel.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/Regex.h"
#include "platform/core/Text.h"
#include "platform/core/Timer.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/AttributedString.h"

namespace RegisterScreen {

// Parameters and members share their names: outside the parentheses the name is the member, inside
// it is the parameter. An empty optional is a setting the reply did not give, which is not the
// same as false.
SystemSettingsData::SystemSettingsData(std::optional<bool> registerOpen, std::optional<bool> phoneVerify,
                                       std::optional<bool> emailVerify)
    : registerOpen(registerOpen),
      phoneVerify(phoneVerify),
      emailVerify(emailVerify) {}

// Starts from three empty optionals and lets each call fill its member by reference. The value is
// moved into finish, which makes the Decoded result, so a new key has to be read before that call.
Decoded<SystemSettingsData> readSystemSettingsData(JsonObjectReader& r) {
    SystemSettingsData data;
    r.optional("registerOpen", data.registerOpen);
    r.optional("phoneVerify", data.phoneVerify);
    r.optional("emailVerify", data.emailVerify);
    return r.finish(std::move(data));
}

// The keys must stay spelled as in readSystemSettingsData, or a written object would not read back
// to the same value. The optional itself is passed on, not its content, so unset and false remain
// distinct.
void writeSystemSettingsData(JsonObjectWriter& w, const SystemSettingsData& data) {
    w.whenPresent("registerOpen", data.registerOpen);
    w.whenPresent("phoneVerify", data.phoneVerify);
    w.whenPresent("emailVerify", data.emailVerify);
}

// The nested object is read by handing readSystemSettingsData to the reader as the function for
// the "data" key. A new setting is therefore added there and not here.
Decoded<SystemSettingsResponse> readSystemSettingsResponse(JsonObjectReader& r) {
    SystemSettingsResponse response;
    r.required("code", response.code);
    r.required("msg", response.msg);
    r.optional("data", response.data, readSystemSettingsData);
    return r.finish(std::move(response));
}

// Mirrors readSystemSettingsResponse: the two required keys go out unconditionally, and the nested
// settings only through their optional.
void writeSystemSettingsResponse(JsonObjectWriter& w, const SystemSettingsResponse& response) {
    w.always("code", response.code);
    w.always("msg", response.msg);
    w.whenPresent("data", response.data, writeSystemSettingsData);
}

} // namespace RegisterScreen

namespace {

// The idle title of the code button. It is set when the form is built and again when the count
// ends, so both places must use this one text.
constexpr const char* sendCodeTitle = "获取验证码";
// The pattern has no anchors, so it has to be used with a whole-text match. A plain search would
// accept "x a@b y" for the a@b inside it.
constexpr const char* emailPattern = "[A-Za-z0-9+_.-]+@[A-Za-z0-9.-]+";
// Each lookahead scans from the start without consuming anything, so the three kinds of character
// may come in any order. "Abcdefg1" passes and "abcdefg1" fails for want of a capital. Other
// characters are allowed, and the length is a separate rule in checkForm.
constexpr const char* passwordPattern = "^(?=.*[a-z])(?=.*[A-Z])(?=.*\\d).+$";

// Compiled at the first call and kept for the life of the process, so later checks only match. The
// result is unwrapped with no fallback: an edited pattern that does not compile shows up at first
// use, not at build time.
const core::Regex& emailRegex() {
    static const core::Regex regex = core::Regex::make(emailPattern).value();
    return regex;
}

const core::Regex& passwordRegex() {
    static const core::Regex regex = core::Regex::make(passwordPattern).value();
    return regex;
}

// Both bounds are included. The count is of graphemes, not bytes: "电竞社" is 9 bytes in UTF-8 but
// counts as 3, so it meets a lower bound of 3.
bool lengthBetween(const std::string& text, std::size_t low, std::size_t high) {
    const std::size_t length = core::Text::graphemeCount(text);
    return length >= low && length <= high;
}

} // namespace

// Only the separate pieces are made here. Joining them waits for viewDidLoad, because the delegate
// and the button targets come from shared_from_this and weak_from_this, which need a shared owner
// that does not exist during construction. The two layers, the code row's top constraint and the
// timer stay null until later.
RegisterViewController::RegisterViewController()
    : viewModel(std::make_unique<ProfileViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      titleLabel(std::make_shared<CyberTitleLabel>(CyberTitleLabel::Style::h1)),
      subtitleLabel(std::make_shared<ui::Label>()),
      usernameTextField(std::make_shared<NeonTextField>()),
      passwordTextField(std::make_shared<NeonTextField>()),
      confirmPasswordTextField(std::make_shared<NeonTextField>()),
      phoneTextField(std::make_shared<NeonTextField>()),
      emailTextField(std::make_shared<NeonTextField>()),
      verifyCodeTextField(std::make_shared<NeonTextField>()),
      sendCodeButton(std::make_shared<NeonButton>(NeonButton::Style::secondary)),
      agreementSwitch(std::make_shared<ui::Switch>()),
      agreementLabel(std::make_shared<ui::Label>()),
      registerButton(std::make_shared<NeonButton>(NeonButton::Style::primary)),
      loginButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// The timer repeats, so it is stopped here and not left to go on firing for a screen that has
// gone. It is null when no code was ever asked for. The body also sits where ProfileViewModel is a
// complete type, which deleting the view model requires.
RegisterViewController::~RegisterViewController() {
    if (countdownTimer) countdownTimer->invalidate();
}

bool RegisterViewController::isValidEmail(const std::string& text) { return emailRegex().matchesWhole(text); }

void RegisterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // setupUI goes first: setupKeyboard uses the scroll view it installs, and fetchSystemSettings
    // hides fields and ties the code row to one of them, which supposes that they are already in
    // contentView.
    setupUI();
    setupNavigation();
    setupKeyboard();
    fetchSystemSettings();
}

void RegisterViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Outside a navigation stack there is no bar to show or style. The rest of the class allows
    // for that case too: a successful registration then ends in dismiss.
    ui::NavigationController* navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(false, animated);
    // The sign-in stack's bar shows only here.
    AuthForm::applyDarkNavigationBar(*navigation);
}

// Leaving stops the count where it is: the code button stays disabled with its last title.
void RegisterViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (countdownTimer) countdownTimer->invalidate();
}

void RegisterViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Layers are not placed by the layout constraints, so the gradient's frame and the grid's path
    // are brought up to the new bounds after each layout pass. Both layers must exist by then,
    // which setupBackground sees to while the view loads.
    gradientLayer->setFrame(view()->bounds());
    updateGridLayer();
}

// ---- building the view ----

void RegisterViewController::setupUI() {
    // The order is that of the screen and is needed. The background is made before the content
    // that lies over it, and each later step anchors to the one before: the fields to the
    // subtitle, the agreement to the confirmation field, the buttons to the switch.
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupBackground();
    setupScrollView();
    setupTitle();
    setupInputFields();
    setupAgreement();
    setupButtons();
}

void RegisterViewController::setupBackground() {
    // The gradient comes first because the grid layer is built with reference to it. No size is
    // given to either here; viewDidLayoutSubviews does that once the bounds are known.
    gradientLayer = AuthForm::makeGradientLayer(*view());
    gridLayer = AuthForm::makeGridLayer(*view(), *gradientLayer, AppColors::neonPurple());
}

// The path is worked out from the view's size, so the whole of it is replaced when the size
// changes.
void RegisterViewController::updateGridLayer() { gridLayer->setPath(AuthForm::gridPath(view()->bounds().size)); }

void RegisterViewController::setupScrollView() { AuthForm::installScrollColumn(*view(), scrollView, contentView); }

void RegisterViewController::setupTitle() {
    titleLabel->setText("创建账号");
    titleLabel->setTextColor(AppColors::neonPurple());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);

    subtitleLabel->setText("加入电竞社区，开启游戏之旅");
    subtitleLabel->setFont(AppFonts::body());
    subtitleLabel->setTextColor(AppColors::textSecondary());
    subtitleLabel->setTextAlignment(ui::TextAlignment::Center);

    // Views of different classes are listed as plain views so that one loop can prepare them. They
    // have to be in contentView before the constraints that tie them to it are activated.
    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(titleLabel), std::shared_ptr<ui::View>(subtitleLabel)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // Only the top and the centre are fixed, so each label takes its size from its text. The
    // subtitle's bottom edge is what the first input field hangs from.
    ui::LayoutConstraint::activate({
        titleLabel->topAnchor().constraintEqualTo(contentView->topAnchor(), 32),
        titleLabel->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        subtitleLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        subtitleLabel->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
    });
}

void RegisterViewController::setupInputFields() {
    struct FieldLook {
        NeonTextField& field;
        const char* placeholder;
        ui::KeyboardType keyboard;
        bool secure;
        ui::ReturnKeyType returnKey;
    };
    // The rows follow the order of the fields on the screen. Only the last has Done as its return
    // key, in step with shouldReturn, which submits the form from that field and moves the focus
    // on from the others.
    const FieldLook looks[] = {
        {*usernameTextField, "用户名 (3-20位字母数字)", ui::KeyboardType::Default, false, ui::ReturnKeyType::Next},
        {*phoneTextField, "手机号", ui::KeyboardType::PhonePad, false, ui::ReturnKeyType::Next},
        {*emailTextField, "邮箱", ui::KeyboardType::EmailAddress, false, ui::ReturnKeyType::Next},
        {*verifyCodeTextField, "验证码", ui::KeyboardType::NumberPad, false, ui::ReturnKeyType::Next},
        {*passwordTextField, "密码 (8-20位，需包含大小写字母和数字)", ui::KeyboardType::Default, true,
         ui::ReturnKeyType::Next},
        {*confirmPasswordTextField, "确认密码", ui::KeyboardType::Default, true, ui::ReturnKeyType::Done},
    };
    // shared_from_this gives a pointer to the base, and the cast brings it back to this class,
    // which is the one that implements the text field delegate. It needs a controller already held
    // by a shared_ptr, so this step cannot move into the constructor.
    auto delegate = std::static_pointer_cast<RegisterViewController>(shared_from_this());
    for (const FieldLook& look : looks) {
        look.field.setPlaceholder(look.placeholder);
        look.field.setKeyboardType(look.keyboard);
        look.field.setSecureTextEntry(look.secure);
        look.field.setReturnKeyType(look.returnKey);
        look.field.setDelegate(delegate);
    }

    sendCodeButton->setTitle(sendCodeTitle);
    sendCodeButton->titleLabel().setFont(AppFonts::caption());
    // The neon purple of the style reads too faintly on its own tint over the bluest part of the
    // background: the title is a lighter shade of it.
    sendCodeButton->setTitleColor(ui::Color::fromHex(0xEF40FF), ui::ControlState::Normal);

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(usernameTextField), std::shared_ptr<ui::View>(phoneTextField),
          std::shared_ptr<ui::View>(emailTextField), std::shared_ptr<ui::View>(verifyCodeTextField),
          std::shared_ptr<ui::View>(sendCodeButton), std::shared_ptr<ui::View>(passwordTextField),
          std::shared_ptr<ui::View>(confirmPasswordTextField)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // The user name field sets the side edges for the rows below it. Changing its inset of 32
    // moves the whole column, while a row tied to contentView directly would fall out of line.
    NeonTextField& column = *usernameTextField;
    // The code field gets no top here, since updateInputFieldsVisibility owns that constraint. Its
    // width is what the button leaves over: in a content view 375 wide the column is 375 - 64 =
    // 311, and the field 311 - 110 - 12 = 189. The button, 40 high in a row of 56, is centred with
    // 8 above and below.
    ui::LayoutConstraint::activate({
        usernameTextField->topAnchor().constraintEqualTo(subtitleLabel->bottomAnchor(), 32),
        usernameTextField->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 32),
        usernameTextField->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -32),
        usernameTextField->heightAnchor().constraintEqualToConstant(56),
        phoneTextField->topAnchor().constraintEqualTo(usernameTextField->bottomAnchor(), 16),
        phoneTextField->leadingAnchor().constraintEqualTo(column.leadingAnchor()),
        phoneTextField->trailingAnchor().constraintEqualTo(column.trailingAnchor()),
        phoneTextField->heightAnchor().constraintEqualToConstant(56),
        emailTextField->topAnchor().constraintEqualTo(phoneTextField->bottomAnchor(), 16),
        emailTextField->leadingAnchor().constraintEqualTo(column.leadingAnchor()),
        emailTextField->trailingAnchor().constraintEqualTo(column.trailingAnchor()),
        emailTextField->heightAnchor().constraintEqualToConstant(56),
        verifyCodeTextField->leadingAnchor().constraintEqualTo(column.leadingAnchor()),
        verifyCodeTextField->heightAnchor().constraintEqualToConstant(56),
        // The code field runs up to the button beside it.
        verifyCodeTextField->trailingAnchor().constraintEqualTo(sendCodeButton->leadingAnchor(), -12),
        sendCodeButton->centerYAnchor().constraintEqualTo(verifyCodeTextField->centerYAnchor()),
        sendCodeButton->trailingAnchor().constraintEqualTo(column.trailingAnchor()),
        sendCodeButton->widthAnchor().constraintEqualToConstant(110),
        sendCodeButton->heightAnchor().constraintEqualToConstant(40),
        passwordTextField->topAnchor().constraintEqualTo(verifyCodeTextField->bottomAnchor(), 16),
        passwordTextField->leadingAnchor().constraintEqualTo(column.leadingAnchor()),
        passwordTextField->trailingAnchor().constraintEqualTo(column.trailingAnchor()),
        passwordTextField->heightAnchor().constraintEqualToConstant(56),
        confirmPasswordTextField->topAnchor().constraintEqualTo(passwordTextField->bottomAnchor(), 16),
        confirmPasswordTextField->leadingAnchor().constraintEqualTo(column.leadingAnchor()),
        confirmPasswordTextField->trailingAnchor().constraintEqualTo(column.trailingAnchor()),
        confirmPasswordTextField->heightAnchor().constraintEqualToConstant(56),
    });

    // The target is weak because the controller owns the button. A shared pointer held by the
    // button's action would close a circle, and neither would ever be freed.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    sendCodeButton->addTarget(
        weakSelf, [this](ui::Control&) { sendVerifyCode(); }, ui::ControlEvent::TouchUpInside);
    // Gives the code row its top constraint, without which it and the rows below would have no
    // vertical place. fetchSystemSettings runs the same update again once the flags are set.
    updateInputFieldsVisibility();
}

void RegisterViewController::setupAgreement() {
    // Off at the start, so that consent is an act of the user; checkForm refuses the form until
    // the switch is on.
    agreementSwitch->setOn(false);
    agreementSwitch->setOnTintColor(AppColors::neonPurple());

    ui::AttributedString text;
    // Appends one piece of text in its own colour. The calls below run in reading order, and the
    // spaces inside the plain pieces are the only gaps around the two document names.
    const auto run = [&text](const char* words, const ui::Color& color) {
        ui::TextAttributes attributes;
        attributes.font = AppFonts::caption();
        attributes.foregroundColor = color;
        text.append(words, attributes);
    };
    run("我已阅读并同意 ", AppColors::textSecondary());
    run("《用户协议》", AppColors::neonPurple());
    run(" 和 ", AppColors::textSecondary());
    run("《隐私政策》", AppColors::neonPurple());
    agreementLabel->setAttributedText(text);

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(agreementSwitch), std::shared_ptr<ui::View>(agreementLabel)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // The label keeps its natural width and is only kept from passing the column's right edge,
    // hence the "less than or equal". The switch hangs below the confirmation field and in turn
    // carries the register button.
    ui::LayoutConstraint::activate({
        agreementSwitch->topAnchor().constraintEqualTo(confirmPasswordTextField->bottomAnchor(), 24),
        agreementSwitch->leadingAnchor().constraintEqualTo(confirmPasswordTextField->leadingAnchor()),
        agreementLabel->centerYAnchor().constraintEqualTo(agreementSwitch->centerYAnchor()),
        agreementLabel->leadingAnchor().constraintEqualTo(agreementSwitch->trailingAnchor(), 8),
        agreementLabel->trailingAnchor().constraintLessThanOrEqualTo(confirmPasswordTextField->trailingAnchor()),
    });
}

void RegisterViewController::setupButtons() {
    registerButton->setTitle("注 册");
    registerButton->titleLabel().setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));

    // A local, as nothing changes this label after setup; from here on the view tree holds it.
    auto promptLabel = std::make_shared<ui::Label>();
    promptLabel->setText("已有账号？");
    promptLabel->setFont(AppFonts::body());
    promptLabel->setTextColor(AppColors::textSecondary());

    loginButton->setTitle("立即登录");
    loginButton->setTitleColor(AppColors::neonPurple());
    loginButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(registerButton), std::shared_ptr<ui::View>(promptLabel),
          std::shared_ptr<ui::View>(loginButton)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // The prompt's bottom closes a chain of vertical constraints that starts at the title's top.
    // Together they give contentView its height, and so the scrolling range; a break anywhere in
    // the chain leaves that height open. The prompt sits 40 left of the centre to make room for
    // the login button, which starts 4 after it.
    ui::LayoutConstraint::activate({
        registerButton->topAnchor().constraintEqualTo(agreementSwitch->bottomAnchor(), 32),
        registerButton->leadingAnchor().constraintEqualTo(usernameTextField->leadingAnchor()),
        registerButton->trailingAnchor().constraintEqualTo(usernameTextField->trailingAnchor()),
        registerButton->heightAnchor().constraintEqualToConstant(56),
        promptLabel->topAnchor().constraintEqualTo(registerButton->bottomAnchor(), 24),
        promptLabel->centerXAnchor().constraintEqualTo(contentView->centerXAnchor(), -40),
        promptLabel->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -40),
        loginButton->centerYAnchor().constraintEqualTo(promptLabel->centerYAnchor()),
        loginButton->leadingAnchor().constraintEqualTo(promptLabel->trailingAnchor(), 4),
    });

    // Weak for the same reason as the code button's target.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    registerButton->addTarget(
        weakSelf, [this](ui::Control&) { registerTapped(); }, ui::ControlEvent::TouchUpInside);
    loginButton->addTarget(
        weakSelf, [this](ui::Control&) { showLoginTapped(); }, ui::ControlEvent::TouchUpInside);
}

void RegisterViewController::setupNavigation() {
    setTitle("注册");
    // The bar button is given a bare callback with no target beside it, so whileAlive guards the
    // captured this in case the controller goes first.
    auto back =
        std::make_shared<ui::BarButtonItem>(ui::Image::systemName("chevron.left"), ui::BarButtonItem::Style::Plain,
                                            whileAlive(*this, [this] { backTapped(); }));
    back->setTintColor(AppColors::textPrimary());
    navigationItem().setLeftBarButtonItem(back);
}

void RegisterViewController::setupKeyboard() {
    // Works on the scroll view that setupScrollView installed, so it has to run after setupUI.
    KeyboardAvoidance::insetContent(*this, scrollView);
    AuthForm::dismissKeyboardOnTap(*view());
}

// Registration is open, by phone; the e-mail row stays, empty, in the column.
void RegisterViewController::fetchSystemSettings() {
    registerEnabled = true;
    usePhoneVerify = true;
    useEmailVerify = false;
    // Must follow the assignments, as it reads the flags. With these values the phone field shows,
    // the e-mail field hides and the code row lies 16 below the phone field.
    updateInputFieldsVisibility();
}

void RegisterViewController::updateInputFieldsVisibility() {
    // With the phone flag alone the code row follows the phone field; with both flags off, the
    // user name field. If both are on, e-mail wins because it is the lower of the two. The
    // password rows hang from the code field and move with it.
    phoneTextField->setHidden(!usePhoneVerify);
    emailTextField->setHidden(!useEmailVerify);
    // A hidden contact field folds away: the code row follows the last field shown.
    NeonTextField& above = useEmailVerify ? *emailTextField : usePhoneVerify ? *phoneTextField : *usernameTextField;
    // The old constraint is switched off before the new one is switched on. With both active the
    // code row would have to lie below two different fields at once. The pointer is null on the
    // first call.
    if (verifyCodeTop) verifyCodeTop->setActive(false);
    verifyCodeTop = verifyCodeTextField->topAnchor().constraintEqualTo(above.bottomAnchor(), 16);
    verifyCodeTop->setActive(true);
}

// ---- the code countdown ----

void RegisterViewController::sendVerifyCode() {
    // Phone goes first when both flags are on, as it does in checkForm. With neither set a tap
    // does nothing.
    if (usePhoneVerify) sendSmsCode();
    else if (useEmailVerify) sendEmailCode();
}

void RegisterViewController::sendSmsCode() {
    // Only the number of characters is tested. checkForm has the same 11 in its phone rule, and
    // the two have to change together.
    if (core::Text::graphemeCount(phoneTextField->text()) != 11) {
        Toast::showError("请输入正确的手机号", *view());
        return;
    }
    startCountdown();
}

void RegisterViewController::sendEmailCode() {
    const std::string& email = emailTextField->text();
    // Both sides of the "@" need at least one character, so an empty text would fail the pattern
    // as well; testing for it first only spares the match.
    if (email.empty() || !isValidEmail(email)) {
        Toast::showError("请输入正确的邮箱", *view());
        return;
    }
    startCountdown();
}

// Nothing is sent anywhere: the button counts down and the user is told a code is on its way.
void RegisterViewController::startCountdown() {
    // Disabling the button keeps a second tap from restarting the count. The seconds are reset
    // before the title is written, so "60s" shows at once and not after the first tick.
    sendCodeButton->setEnabled(false);
    countdownSeconds = countdownStart;
    updateCountdownTitle();
    Toast::showSuccess("验证码已发送", *view());
    // An earlier timer is stopped before its pointer is replaced. Two repeating timers would both
    // call countdownTick and take two seconds off for each one that passes.
    if (countdownTimer) countdownTimer->invalidate();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    countdownTimer =
        core::Timer::scheduledTimer(1.0, true, weakSelf, whileAlive(*this, [this](core::Timer&) { countdownTick(); }));
}

void RegisterViewController::countdownTick() {
    // The first tick comes after one second and shows "59s"; the sixtieth reaches 0. That last
    // tick writes "0s" and puts the idle title in its place within the same call. Only the timer
    // calls this method, so countdownTimer is set whenever it runs.
    --countdownSeconds;
    updateCountdownTitle();
    if (countdownSeconds <= 0) {
        countdownTimer->invalidate();
        sendCodeButton->setEnabled(true);
        sendCodeButton->setTitle(sendCodeTitle);
    }
}

void RegisterViewController::updateCountdownTitle() {
    sendCodeButton->setTitle(std::to_string(countdownSeconds) + "s");
}

// ---- registration ----

bool RegisterViewController::checkForm() {
    // isError only picks the kind of toast, error or warning. Either kind stops the registration.
    struct Rule {
        bool holds;
        const char* message;
        bool isError;
    };
    // The rules below capture these references, which works because they all run before this
    // method returns.
    const std::string& username = usernameTextField->text();
    const std::string& password = passwordTextField->text();
    const std::string& confirmation = confirmPasswordTextField->text();
    const std::string& phone = phoneTextField->text();
    const std::string& email = emailTextField->text();
    // In order; the first rule broken is the one the user hears of. Each is worked out only when
    // the ones before it hold.
    const std::function<Rule()> rules[] = {
        [&] {
            // The contact fields are left out, since a hidden one may well be empty; each has a
            // rule of its own further down.
            const bool filled =
                !username.empty() && !password.empty() && !confirmation.empty() && !verifyCodeTextField->text().empty();
            return Rule{filled, "请填写完整信息", false};
        },
        [&] {
            return Rule{registerEnabled, "当前系统已关闭注册功能", true};
        },
        [&] {
            return Rule{lengthBetween(username, 3, 20), "用户名长度需在3-20位之间", false};
        },
        [&] {
            return Rule{lengthBetween(password, 8, 20), "密码长度需在8-20位之间", false};
        },
        [&] {
            return Rule{passwordRegex().matchesWhole(password), "密码需包含大小写字母和数字", false};
        },
        [&] {
            // Compares by canonical equivalence, not byte by byte: an "é" typed as one code point
            // equals an "e" followed by a combining accent, so the same password entered in two
            // ways still agrees.
            return Rule{core::Text::canonicallyEquivalent(password, confirmation), "两次密码输入不一致", true};
        },
        [&] {
            // Holds at once when phone is not in use; otherwise the length decides.
            return Rule{!usePhoneVerify || core::Text::graphemeCount(phone) == 11, "请输入正确的手机号", false};
        },
        [&] {
            // E-mail is tested only when phone is off. With both flags on, the phone rule alone
            // applies.
            const bool checksEmail = !usePhoneVerify && useEmailVerify;
            return Rule{!checksEmail || (!email.empty() && isValidEmail(email)), "请输入正确的邮箱", false};
        },
        [&] {
            return Rule{agreementSwitch->isOn(), "请阅读并同意用户协议和隐私政策", false};
        },
    };
    for (const auto& rule : rules) {
        // A rule is worked out here, one per turn of the loop. In a form otherwise filled in, the
        // name "ab" and the password "abc" break several rules, but the loop returns at the name's
        // length and shows a single toast.
        const Rule checked = rule();
        if (checked.holds) continue;
        if (checked.isError) Toast::showError(checked.message, *view());
        else Toast::showWarning(checked.message, *view());
        return false;
    }
    return true;
}

void RegisterViewController::registerTapped() {
    // The return key reaches here as well as the button: one registration at a time.
    if (registerButton->isLoading() || !checkForm()) return;
    // Comes after the check, so a form refused at the button leaves the keyboard up for the
    // correction.
    dismissKeyboard();
    // This is the state that isLoading reads at the top of the method. It stays on until the
    // callback clears it, and until then further taps are ignored.
    registerButton->setLoading(true);

    // A contact kind that is not in use goes out as an empty optional, not as an empty string, so
    // the receiver can tell it from a blank entry.
    std::optional<std::string> phone;
    if (usePhoneVerify) phone = phoneTextField->text();
    std::optional<std::string> email;
    if (useEmailVerify) email = emailTextField->text();

    // A screen that has gone shows nothing and goes nowhere.
    viewModel->registerUser(usernameTextField->text(), passwordTextField->text(), std::move(phone), std::move(email),
                            whileAlive(*this, [this](bool registered) {
                                // Cleared before the outcome is looked at, so that after a failure
                                // the user can try again.
                                registerButton->setLoading(false);
                                if (!registered) {
                                    Toast::showError("注册失败，请稍后重试", AuthForm::toastHost(*this));
                                    return;
                                }
                                // Shown on the host that AuthForm finds and not on this view,
                                // because the screen is left straight afterwards.
                                Toast::showSuccess("注册成功", AuthForm::toastHost(*this));
                                // Back to the sign-in screen, where the new account signs in.
                                if (ui::NavigationController* navigation = navigationController())
                                    navigation->popToRootViewController(true);
                                else dismiss(true);
                            }));
}

void RegisterViewController::showLoginTapped() {
    // Goes back by one screen, where a finished registration goes to the root of the stack.
    // Without a stack it does nothing.
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

void RegisterViewController::backTapped() { showLoginTapped(); }

// Asked of the whole view, so it works whichever field has the focus.
void RegisterViewController::dismissKeyboard() { view()->endEditing(true); }

bool RegisterViewController::shouldReturn(ui::TextField& field) {
    // Stays null for the confirmation field, which ends the chain. Fields are told apart by
    // address, and hidden contact fields are stepped over: with phone alone the order is user
    // name, phone, code, password, confirmation.
    NeonTextField* next = nullptr;
    if (&field == usernameTextField.get())
        next = usePhoneVerify   ? phoneTextField.get()
               : useEmailVerify ? emailTextField.get()
                                : verifyCodeTextField.get();
    else if (&field == phoneTextField.get()) next = useEmailVerify ? emailTextField.get() : verifyCodeTextField.get();
    else if (&field == emailTextField.get()) next = verifyCodeTextField.get();
    else if (&field == verifyCodeTextField.get()) next = passwordTextField.get();
    else if (&field == passwordTextField.get()) next = confirmPasswordTextField.get();

    if (next) {
        next->becomeFirstResponder();
    } else {
        // The focus is given up before the form is checked, so here the keyboard closes even when
        // a rule is broken.
        field.resignFirstResponder();
        registerTapped();
    }
    return true;
}
