#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class CyberTitleLabel;
class NeonButton;
class NeonTextField;
class ProfileViewModel;

namespace core {
class Timer;
}
namespace ui {
class Button;
class GradientLayer;
class Label;
class LayoutConstraint;
class ScrollView;
class ShapeLayer;
class Switch;
class View;
} // namespace ui

namespace RegisterScreen {

// What a back end may say about registration. The keys are spelled as the members, in camel case.
struct SystemSettingsData {
    std::optional<bool> registerOpen;
    std::optional<bool> phoneVerify;
    std::optional<bool> emailVerify;

    SystemSettingsData() = default;
    SystemSettingsData(std::optional<bool> registerOpen, std::optional<bool> phoneVerify,
                       std::optional<bool> emailVerify);
};

Decoded<SystemSettingsData> readSystemSettingsData(JsonObjectReader& r);
void writeSystemSettingsData(JsonObjectWriter& w, const SystemSettingsData& data);

// The settings reply: "code" and "msg" are required.
struct SystemSettingsResponse {
    int64_t code = 0;
    std::string msg;
    std::optional<SystemSettingsData> data;
};

Decoded<SystemSettingsResponse> readSystemSettingsResponse(JsonObjectReader& r);
void writeSystemSettingsResponse(JsonObjectWriter& w, const SystemSettingsResponse& response);

} // namespace RegisterScreen

// Creating an account: user name, phone (or e-mail), a verification code, the password twice and
// the agreement. Everything is checked here, rule by rule, and answered on the device: asking for
// a code only starts a 60 s countdown, and the code is required but compared with nothing. A
// successful registration leads back to the sign-in screen. The sign-in screen pushes it.
class RegisterViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr int countdownStart = 60;

    RegisterViewController();
    ~RegisterViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    bool shouldReturn(ui::TextField& field) override;

    // The address test of the e-mail field: the whole text is letters, digits and "+_.-", an "@",
    // then letters, digits and ".-".
    static bool isValidEmail(const std::string& text);

private:
    void setupUI();
    void setupBackground();
    void setupScrollView();
    void setupTitle();
    void setupInputFields();
    void setupAgreement();
    void setupButtons();
    void setupNavigation();
    void setupKeyboard();
    void fetchSystemSettings();
    void updateInputFieldsVisibility();
    void updateGridLayer();
    void sendVerifyCode();
    void sendSmsCode();
    void sendEmailCode();
    void startCountdown();
    void countdownTick();
    void updateCountdownTitle();
    void registerTapped();
    // The first rule the form breaks, shown as its toast; true when there is none.
    bool checkForm();
    void showLoginTapped();
    void backTapped();
    void dismissKeyboard();

    std::unique_ptr<ProfileViewModel> viewModel;
    bool registerEnabled = true;
    bool usePhoneVerify = true;
    bool useEmailVerify = false;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::ShapeLayer> gridLayer;
    std::shared_ptr<CyberTitleLabel> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<NeonTextField> usernameTextField;
    std::shared_ptr<NeonTextField> passwordTextField;
    std::shared_ptr<NeonTextField> confirmPasswordTextField;
    std::shared_ptr<NeonTextField> phoneTextField;
    std::shared_ptr<NeonTextField> emailTextField;
    std::shared_ptr<NeonTextField> verifyCodeTextField;
    // The code row hangs below the last contact field shown, so a hidden one leaves no gap.
    std::shared_ptr<ui::LayoutConstraint> verifyCodeTop;
    std::shared_ptr<NeonButton> sendCodeButton;
    std::shared_ptr<ui::Switch> agreementSwitch;
    std::shared_ptr<ui::Label> agreementLabel;
    std::shared_ptr<NeonButton> registerButton;
    std::shared_ptr<ui::Button> loginButton;
    std::shared_ptr<core::Timer> countdownTimer;
    int countdownSeconds = countdownStart;
};
