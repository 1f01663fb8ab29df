#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class NeonButton;
class NeonTextField;
class ProfileViewModel;
class TechCardView;

namespace ui {
class Button;
class GradientLayer;
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace ui

// Real-name verification: the user's name and identity-card number, checked here (the number has
// 15 or 18 characters) and answered on the device a second later. Nothing is stored. A success
// pulses the shield and closes the screen 1.5 s later. Gates present it in a navigation stack of
// its own.
class VerifyViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr double closeDelay = 1.5;

    VerifyViewController();
    ~VerifyViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    bool shouldReturn(ui::TextField& field) override;

private:
    void setupUI();
    void setupBackground();
    void setupScrollView();
    void setupIcon();
    void setupHint();
    void setupInputFields();
    void setupButtons();
    void setupNavigation();
    void setupKeyboard();
    void closeTapped();
    void verifyTapped();
    void showSuccessAndDismiss();
    void cancelTapped();
    void dismissKeyboard();

    std::unique_ptr<ProfileViewModel> viewModel;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<TechCardView> hintCard;
    std::shared_ptr<ui::Label> hintLabel;
    std::shared_ptr<NeonTextField> realNameTextField;
    std::shared_ptr<NeonTextField> idCardTextField;
    std::shared_ptr<NeonButton> verifyButton;
    std::shared_ptr<ui::Button> cancelButton;
};
