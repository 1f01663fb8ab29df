/*
 * Builds a password reset form on a glass card and runs its two requests, one that sends the code
 * and one that sets the new password. viewDidLoad wires everything once: the views, their
 * constraints, the view model's error callback and the tap that closes the keyboard. From then on
 * each button handler reads the text fields at the moment of the tap, switches its own button off,
 * hands the text to the view model and shows the answer as a toast. A failed answer gives the
 * button back, while a successful reset leaves it off and pops the screen after popDelay.
 */
#include "Views/Auth/ForgotPasswordViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/ForgotPasswordViewModel.h"
#include "Views/Auth/AuthForm.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"

// Only creates the objects; attaching and wiring wait for viewDidLoad. The wiring uses
// weak_from_this and shared_from_this, which work only once a shared_ptr owns the screen, and
// inside a constructor none does yet.
ForgotPasswordViewController::ForgotPasswordViewController()
    : viewModel(std::make_unique<ForgotPasswordViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()),
      phoneTextField(std::make_shared<ui::TextField>()),
      codeTextField(std::make_shared<ui::TextField>()),
      newPasswordTextField(std::make_shared<ui::TextField>()),
      confirmPasswordTextField(std::make_shared<ui::TextField>()),
      sendCodeButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      resetButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      phoneLine(std::make_shared<ui::View>()),
      codeLine(std::make_shared<ui::View>()),
      newPasswordLine(std::make_shared<ui::View>()),
      confirmPasswordLine(std::make_shared<ui::View>()) {}

// Defined here because the header only forward-declares ForgotPasswordViewModel: unique_ptr needs
// the complete type to delete it.
ForgotPasswordViewController::~ForgotPasswordViewController() = default;

void ForgotPasswordViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Must come before setupConstraints, which ties together views that have to sit in one tree
    // already.
    setupUI();
    setupConstraints();
    setupViewModel();
    setupKeyboardObservers();
}

// ---- building the view ----

void ForgotPasswordViewController::setupUI() {
    setTitle("重置密码");
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    AuthForm::installScrollColumn(*view(), scrollView, contentView);
    scrollView->setShowsVerticalScrollIndicator(true);
    // Dragging the column leaves the keyboard up; closing it is left to the tap added in
    // setupKeyboardObservers.
    scrollView->setKeyboardDismissMode(ui::ScrollView::KeyboardDismissMode::None);

    glassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(glassView);

    titleLabel->setText("重置密码");
    titleLabel->setFont(AppFonts::largeTitle());
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);

    subtitleLabel->setText("请输入您的手机号，我们将发送验证码");
    subtitleLabel->setFont(AppFonts::body());
    subtitleLabel->setTextColor(AppColors::textSecondary());
    subtitleLabel->setTextAlignment(ui::TextAlignment::Center);

    for (const std::shared_ptr<ui::View>& label :
         {std::shared_ptr<ui::View>(titleLabel), std::shared_ptr<ui::View>(subtitleLabel)}) {
        // With this flag left on, the view's frame would be turned into constraints of its own,
        // which would clash with those from setupConstraints.
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        glassView->addSubview(label);
    }

    // Each call also adds the field and its line to the card. The settings between the calls are
    // those the four fields don't share: a number pad for the code and hidden text for both
    // passwords.
    setupTextField(*phoneTextField, "手机号", "phone.fill", *phoneLine);
    setupTextField(*codeTextField, "验证码", "lock.shield.fill", *codeLine);
    codeTextField->setKeyboardType(ui::KeyboardType::NumberPad);
    setupTextField(*newPasswordTextField, "新密码", "lock.fill", *newPasswordLine);
    newPasswordTextField->setSecureTextEntry(true);
    setupTextField(*confirmPasswordTextField, "确认新密码", "lock.fill", *confirmPasswordLine);
    confirmPasswordTextField->setSecureTextEntry(true);

    sendCodeButton->setTitle("发送验证码");
    sendCodeButton->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    sendCodeButton->setTintColor(AppColors::cyberCyan());
    sendCodeButton->setTitleColor(AppColors::cyberCyan());
    sendCodeButton->layer().setCornerRadius(8);
    sendCodeButton->titleLabel().setFont(AppFonts::subtitle());

    resetButton->setTitle("重置密码");
    resetButton->setBackgroundColor(AppColors::cyberCyan());
    resetButton->setTintColor(AppColors::deepSpaceBlack());
    resetButton->setTitleColor(AppColors::deepSpaceBlack());
    resetButton->layer().setCornerRadius(12);
    resetButton->titleLabel().setFont(AppFonts::subtitle());

    for (const std::shared_ptr<ui::View>& button :
         {std::shared_ptr<ui::View>(sendCodeButton), std::shared_ptr<ui::View>(resetButton)}) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        glassView->addSubview(button);
    }
    // The screen owns the buttons and the buttons own their handlers, so a shared_ptr captured in
    // a handler would close a cycle and the screen would never be freed. The handlers capture a
    // plain pointer instead and the owner is passed as a weak one.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    sendCodeButton->addTarget(
        weakSelf, [this](ui::Control&) { sendCodeTapped(); }, ui::ControlEvent::TouchUpInside);
    resetButton->addTarget(
        weakSelf, [this](ui::Control&) { resetTapped(); }, ui::ControlEvent::TouchUpInside);
}

// The symbol sits at the start of the field, in the placeholder's colour.
void ForgotPasswordViewController::setupTextField(ui::TextField& field, const std::string& placeholder,
                                                  const std::string& imageName, ui::View& line) {
    ui::TextAttributes placeholderLook;
    placeholderLook.foregroundColor = AppColors::textTertiary();
    placeholderLook.font = AppFonts::body();
    field.setPlaceholder(placeholder);
    // The attributed text is what carries the placeholder's own colour and font; the field's font
    // and text colour below are for what the user types.
    field.setAttributedPlaceholder(ui::AttributedString(placeholder, placeholderLook));
    field.setFont(AppFonts::body());
    field.setTextColor(AppColors::textPrimary());
    field.setTintColor(AppColors::cyberCyan());
    field.setBorderStyle(ui::TextBorderStyle::None);

    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(imageName));
    icon->setTintColor(AppColors::textTertiary());
    icon->setContentMode(ui::ContentMode::Left);
    // The image is drawn unscaled at the left of a box 28 points wide, so the width it doesn't use
    // becomes the gap before the text.
    icon->setFrame({0, 0, 28, 20});
    field.setLeftView(icon);
    field.setLeftViewMode(ui::TextFieldViewMode::Always);

    line.setBackgroundColor(AppColors::border().withAlphaComponent(0.5));
    field.setTranslatesAutoresizingMaskIntoConstraints(false);
    line.setTranslatesAutoresizingMaskIntoConstraints(false);
    // Turns the references back into owning pointers for addSubview. This works because the
    // constructor makes every field and line with make_shared; an object no shared_ptr owns would
    // throw std::bad_weak_ptr here.
    glassView->addSubview(field.shared_from_this());
    glassView->addSubview(line.shared_from_this());
}

// The card has no height of its own: an unbroken chain from its top through each row to the reset
// button gives it one. Below the subtitle that is 32 to the first field, four rows of 44 plus a
// 1-point line with three gaps of 16 between them (228), 32, the 48-point button and 32 at the
// end, 372 points in all. A new row must be linked in at both ends, or the chain breaks.
void ForgotPasswordViewController::setupConstraints() {
    LiquidGlassView& glass = *glassView;
    // Insets an item 24 points from both card edges. The trailing constant is negative because
    // offsets grow to the right: on a card 343 wide the item runs from 24 to 319.
    const auto row = [&glass](ui::View& item) {
        return std::vector{item.leadingAnchor().constraintEqualTo(glass.leadingAnchor(), 24),
                           item.trailingAnchor().constraintEqualTo(glass.trailingAnchor(), -24)};
    };
    // Hangs a 1-point line directly under a field. Its sides follow the card and not the field, so
    // the line under the code also runs beneath the send button.
    const auto underline = [&glass](ui::View& line, ui::View& field) {
        return std::vector{line.topAnchor().constraintEqualTo(field.bottomAnchor()),
                           line.leadingAnchor().constraintEqualTo(glass.leadingAnchor(), 24),
                           line.trailingAnchor().constraintEqualTo(glass.trailingAnchor(), -24),
                           line.heightAnchor().constraintEqualToConstant(1)};
    };

    // The code row is the one that is split. On a card 343 wide the button takes 219 to 319, and
    // the field ends 12 before it, at 207. With a height of 40 centred on a 44-point field, the
    // button stays 2 points clear of the line below.
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints = {
        glass.topAnchor().constraintEqualTo(contentView->topAnchor(), 60),
        glass.leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        glass.trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        glass.bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -20),
        titleLabel->topAnchor().constraintEqualTo(glass.topAnchor(), 32),
        subtitleLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        phoneTextField->topAnchor().constraintEqualTo(subtitleLabel->bottomAnchor(), 32),
        phoneTextField->heightAnchor().constraintEqualToConstant(44),
        codeTextField->topAnchor().constraintEqualTo(phoneLine->bottomAnchor(), 16),
        codeTextField->leadingAnchor().constraintEqualTo(glass.leadingAnchor(), 24),
        codeTextField->trailingAnchor().constraintEqualTo(sendCodeButton->leadingAnchor(), -12),
        codeTextField->heightAnchor().constraintEqualToConstant(44),
        sendCodeButton->centerYAnchor().constraintEqualTo(codeTextField->centerYAnchor()),
        sendCodeButton->trailingAnchor().constraintEqualTo(glass.trailingAnchor(), -24),
        sendCodeButton->widthAnchor().constraintEqualToConstant(100),
        sendCodeButton->heightAnchor().constraintEqualToConstant(40),
        newPasswordTextField->topAnchor().constraintEqualTo(codeLine->bottomAnchor(), 16),
        newPasswordTextField->heightAnchor().constraintEqualToConstant(44),
        confirmPasswordTextField->topAnchor().constraintEqualTo(newPasswordLine->bottomAnchor(), 16),
        confirmPasswordTextField->heightAnchor().constraintEqualToConstant(44),
        resetButton->topAnchor().constraintEqualTo(confirmPasswordLine->bottomAnchor(), 32),
        resetButton->heightAnchor().constraintEqualToConstant(48),
        glass.bottomAnchor().constraintEqualTo(resetButton->bottomAnchor(), 32),
    };
    // The code field and the send button are left out on purpose: they share a row and have their
    // side constraints above, and a second set would conflict. The casts give the braced list a
    // single element type.
    for (ui::View* item :
         {static_cast<ui::View*>(titleLabel.get()), static_cast<ui::View*>(subtitleLabel.get()),
          static_cast<ui::View*>(phoneTextField.get()), static_cast<ui::View*>(newPasswordTextField.get()),
          static_cast<ui::View*>(confirmPasswordTextField.get()), static_cast<ui::View*>(resetButton.get())})
        for (auto& constraint : row(*item)) constraints.push_back(constraint);
    for (auto [line, field] :
         {std::pair{phoneLine.get(), static_cast<ui::View*>(phoneTextField.get())},
          std::pair{codeLine.get(), static_cast<ui::View*>(codeTextField.get())},
          std::pair{newPasswordLine.get(), static_cast<ui::View*>(newPasswordTextField.get())},
          std::pair{confirmPasswordLine.get(), static_cast<ui::View*>(confirmPasswordTextField.get())}})
        for (auto& constraint : underline(*line, *field)) constraints.push_back(constraint);
    ui::LayoutConstraint::activate(constraints);
}

void ForgotPasswordViewController::setupViewModel() {
    // The view model belongs to the screen and keeps this callback, so capturing a shared_ptr to
    // the screen would make a cycle. whileAlive ties the callback to the screen without one.
    viewModel->onError =
        whileAlive(*this, [this](const NetworkError& error) { Toast::showError(error.errorDescription(), *view()); });
}

// Only a tap that ends editing; the screen makes no room for the keyboard.
void ForgotPasswordViewController::setupKeyboardObservers() {
    // Works on the view the recognizer is attached to, so the handler needs no pointer to the
    // screen.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& recognizer) {
        if (ui::View* view = recognizer.view()) view->endEditing(true);
    });
    // Lets the touch go on to whatever lies under the finger; otherwise recognising the tap would
    // cancel the touch for the view beneath.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
}

// ---- actions ----

void ForgotPasswordViewController::dismissKeyboard() { view()->endEditing(true); }

// Callers use it in pairs, true before the request and false when the answer arrives. A path that
// skips the second call leaves the button dimmed and dead.
void ForgotPasswordViewController::setWaiting(ui::Button& button, bool waiting) {
    button.setEnabled(!waiting);
    button.setAlpha(waiting ? 0.5 : 1.0);
}

void ForgotPasswordViewController::sendCodeTapped() {
    const std::string phone = phoneTextField->text();
    // Only an empty field is stopped here; any other text goes to the view model as typed.
    if (phone.empty()) {
        Toast::showWarning("请输入手机号", *view());
        return;
    }
    setWaiting(*sendCodeButton, true);
    // The answer holds the screen until it has been shown.
    auto self = std::static_pointer_cast<ForgotPasswordViewController>(shared_from_this());
    viewModel->sendResetCode(phone, [self](bool success, std::optional<std::string> message) {
        // Comes before the split on success, so that a new code can be asked for after either
        // outcome.
        setWaiting(*self->sendCodeButton, false);
        // A message from the view model takes precedence; the fixed text stands in when it gives
        // none.
        if (success) Toast::showSuccess(message.value_or("验证码已发送"), *self->view());
        else Toast::showError(message.value_or("发送失败"), *self->view());
    });
}

void ForgotPasswordViewController::resetTapped() {
    dismissKeyboard();
    setWaiting(*resetButton, true);
    auto self = std::static_pointer_cast<ForgotPasswordViewController>(shared_from_this());
    // The fields are passed on without a check here, even when empty, so a rejected form comes
    // back through the same callback as a failed request.
    viewModel->resetPassword(phoneTextField->text(), codeTextField->text(), newPasswordTextField->text(),
                             confirmPasswordTextField->text(),
                             [self](bool success, std::optional<std::string> message) {
                                 if (!success) {
                                     // Needed on this path alone: the user stays on the screen and
                                     // must be able to try again.
                                     setWaiting(*self->resetButton, false);
                                     Toast::showError(message.value_or("重置失败"), *self->view());
                                     return;
                                 }
                                 // A failure is shown on this screen's own view, which stays; the
                                 // success toast goes to the host AuthForm picks, since this view
                                 // leaves 1.5 s later.
                                 Toast::showSuccess(message.value_or("密码重置成功"), AuthForm::toastHost(*self));
                                 // The button stays off: the screen is about to go.
                                 core::DispatchQueue::main().asyncAfter(popDelay, [self] {
                                     ui::NavigationController* navigation = self->navigationController();
                                     // Pops only while this screen is still on top. If the user
                                     // left within the 1.5 s, or another screen was pushed over
                                     // it, an unchecked pop would remove the wrong one.
                                     if (navigation && navigation->topViewController() == self.get())
                                         navigation->popViewController(true);
                                 });
                             });
}
