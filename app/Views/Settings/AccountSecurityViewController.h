#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

class LiquidGlassView;
class NeonButton;
class SecurityTextField;

namespace ui {
class Button;
class Color;
class Label;
class ScrollView;
class View;
} // namespace ui

// "账号安全": the password change, the phone, e-mail and Steam bindings and the way to the desktop
// sign-in scanner. The profile is read once, the Steam binding each time the screen comes into
// view; replies go straight into the rows. A binding not known yet reads "--" and offers no
// button; one that could not be read says so and offers a retry instead of a bind, since it may be
// bound. Phone and e-mail binding answer on the device only.
class AccountSecurityViewController : public ui::ViewController {
public:
    AccountSecurityViewController();
    ~AccountSecurityViewController() override;

    void viewDidLoad() override;

    // The first failing check of a password change, or none when it may be sent.
    static std::optional<std::string> passwordProblem(const std::string& oldPassword, const std::string& newPassword,
                                                      const std::string& confirmation);

private:
    void setupUI();
    std::shared_ptr<ui::Label> addHeading(const std::string& text, ui::View* panelAbove);
    void setupPasswordSection(ui::Label& heading);
    void setupBindingSection(ui::Label& heading);
    void setupPcLoginSection(ui::Label& heading);
    std::shared_ptr<ui::View> addBindingRow(const char* symbol, const ui::Color& color, ui::Label& nameLabel,
                                            ui::Label& valueLabel, ui::Button& button, ui::View* separatorAbove,
                                            bool limitsValue);
    std::shared_ptr<ui::View> addSeparator(ui::View& iconAbove);

    void loadCurrentInfo();
    void refreshSteamBindRow();
    void showProfileRows(const std::optional<std::string>& phone, const std::optional<std::string>& email);
    void showSteamRow(const std::string& value, bool bound);
    void changePasswordTapped();
    void bindPhoneTapped();
    void bindEmailTapped();
    void presentBindingDialog(const char* title, const char* message, const char* placeholder, bool phone,
                              const char* notice);
    void bindSteamTapped();
    void scanPcLoginTapped();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<LiquidGlassView> changePasswordSection;
    std::shared_ptr<SecurityTextField> oldPasswordField;
    std::shared_ptr<SecurityTextField> newPasswordField;
    std::shared_ptr<SecurityTextField> confirmPasswordField;
    std::shared_ptr<NeonButton> changePasswordButton;
    std::shared_ptr<LiquidGlassView> bindingSection;
    std::shared_ptr<ui::Label> phoneLabel;
    std::shared_ptr<ui::Label> phoneValueLabel;
    std::shared_ptr<ui::Button> bindPhoneButton;
    std::shared_ptr<ui::Label> emailLabel;
    std::shared_ptr<ui::Label> emailValueLabel;
    std::shared_ptr<ui::Button> bindEmailButton;
    std::shared_ptr<ui::Label> steamLabel;
    std::shared_ptr<ui::Label> steamValueLabel;
    std::shared_ptr<ui::Button> bindSteamButton;
    std::shared_ptr<LiquidGlassView> pcLoginSection;
    std::shared_ptr<ui::Button> scanPcLoginButton;

    bool isChangingPassword = false;
    // The latest read of each wins; the phone and e-mail rows are known once a profile came, the
    // Steam row once a binding did.
    LoadBinding load;
    bool profileKnown = false;
    bool steamKnown = false;
};
