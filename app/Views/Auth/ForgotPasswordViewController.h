#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"

class ForgotPasswordViewModel;
class LiquidGlassView;

namespace ui {
class Button;
class Label;
class ScrollView;
class TextField;
class View;
} // namespace ui

// Resetting a forgotten password on a frosted-glass card: the phone with a button that has a code
// texted to it (no countdown: each tap asks again once the last answer is in), the code, the new
// password twice. The view model checks the form; a successful reset leaves the screen 1.5 s
// later. It sits in a navigation stack.
class ForgotPasswordViewController : public ui::ViewController {
public:
    static constexpr double popDelay = 1.5;

    ForgotPasswordViewController();
    ~ForgotPasswordViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void setupTextField(ui::TextField& field, const std::string& placeholder, const std::string& imageName,
                        ui::View& line);
    void setupConstraints();
    void setupViewModel();
    void setupKeyboardObservers();
    void dismissKeyboard();
    void sendCodeTapped();
    void resetTapped();
    // A button waiting for its request's answer takes no taps.
    static void setWaiting(ui::Button& button, bool waiting);

    std::unique_ptr<ForgotPasswordViewModel> viewModel;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<LiquidGlassView> glassView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<ui::TextField> phoneTextField;
    std::shared_ptr<ui::TextField> codeTextField;
    std::shared_ptr<ui::TextField> newPasswordTextField;
    std::shared_ptr<ui::TextField> confirmPasswordTextField;
    std::shared_ptr<ui::Button> sendCodeButton;
    std::shared_ptr<ui::Button> resetButton;
    std::shared_ptr<ui::View> phoneLine;
    std::shared_ptr<ui::View> codeLine;
    std::shared_ptr<ui::View> newPasswordLine;
    std::shared_ptr<ui::View> confirmPasswordLine;
};
