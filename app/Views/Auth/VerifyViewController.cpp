/*
 * Runs the real-name check: a form for a name and an ID number, with an icon and a hint card above
 * and two buttons below, in a scrolling column. Loading the view builds the column from top to
 * bottom, each part anchored to the one before it. Submitting tests the input here, passes it to
 * the view model and takes the answer in a guarded callback, which shows either an error or a
 * short success animation before the screen closes. The submit button's loading state marks a
 * check under way and blocks a second one. The screen closes by dismissing itself, not by popping
 * a navigation stack.
 */
#include "Views/Auth/VerifyViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "ViewModels/ProfileViewModel.h"
#include "Views/Auth/AuthForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

constexpr const char* incompleteMessage = "请填写完整信息";

} // namespace

// Makes the pieces but does not join them: the delegate and the button targets need a controller
// that a shared_ptr already owns. gradientLayer stays null until setupBackground.
VerifyViewController::VerifyViewController()
    : viewModel(std::make_unique<ProfileViewModel>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      iconImageView(std::make_shared<ui::ImageView>()),
      statusLabel(std::make_shared<ui::Label>()),
      hintCard(std::make_shared<TechCardView>(TechCardView::Style::highlighted)),
      hintLabel(std::make_shared<ui::Label>()),
      realNameTextField(std::make_shared<NeonTextField>()),
      idCardTextField(std::make_shared<NeonTextField>()),
      verifyButton(std::make_shared<NeonButton>(NeonButton::Style::success)),
      cancelButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// Defaulted in this file, where ProfileViewModel is a complete type, as deleting the view model
// requires.
VerifyViewController::~VerifyViewController() = default;

void VerifyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Goes before setupKeyboard, which works on the scroll view installed here.
    setupUI();
    setupNavigation();
    setupKeyboard();
}

void VerifyViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Repeated at each appearance; without a navigation controller there is no bar to style.
    if (ui::NavigationController* navigation = navigationController()) AuthForm::applyDarkNavigationBar(*navigation);
}

void VerifyViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The layer is not placed by the constraints, so it is fitted to the view after each layout
    // pass. setupBackground must have made it by then.
    gradientLayer->setFrame(view()->bounds());
}

// ---- building the view ----

void VerifyViewController::setupUI() {
    // The steps follow the screen from top to bottom and cannot be swapped freely: the hint card
    // hangs from the status label, the fields from the card and the buttons from the ID field.
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupBackground();
    setupScrollView();
    setupIcon();
    setupHint();
    setupInputFields();
    setupButtons();
}

void VerifyViewController::setupBackground() { gradientLayer = AuthForm::makeGradientLayer(*view()); }

void VerifyViewController::setupScrollView() { AuthForm::installScrollColumn(*view(), scrollView, contentView); }

void VerifyViewController::setupIcon() {
    iconImageView->setImage(ui::Image::systemName("checkmark.shield.fill"));
    iconImageView->setTintColor(AppColors::neonGreen());
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // A shadow in the icon's own green with no offset spreads evenly to all sides and reads as a
    // glow, not as a drop shadow.
    iconImageView->layer().setShadowColor(AppColors::neonGreen());
    iconImageView->layer().setShadowRadius(20);
    iconImageView->layer().setShadowOpacity(0.6);
    iconImageView->layer().setShadowOffset({0, 0});

    statusLabel->setText("实名认证");
    statusLabel->setFont(ui::Font::systemFont(24, ui::FontWeight::Bold));
    statusLabel->setTextColor(AppColors::neonGreen());
    statusLabel->setTextAlignment(ui::TextAlignment::Center);

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(iconImageView), std::shared_ptr<ui::View>(statusLabel)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // The icon has a fixed square of 80, and its aspect-fit mode keeps the symbol's proportions
    // inside it. The label takes its size from its text.
    ui::LayoutConstraint::activate({
        iconImageView->topAnchor().constraintEqualTo(contentView->topAnchor(), 48),
        iconImageView->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        iconImageView->widthAnchor().constraintEqualToConstant(80),
        iconImageView->heightAnchor().constraintEqualToConstant(80),
        statusLabel->topAnchor().constraintEqualTo(iconImageView->bottomAnchor(), 16),
        statusLabel->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
    });
}

void VerifyViewController::setupHint() {
    hintCard->layer().setCornerRadius(12);
    auto warningIcon = std::make_shared<ui::ImageView>(ui::Image::systemName("exclamationmark.triangle.fill"));
    warningIcon->setTintColor(AppColors::warning());
    warningIcon->setContentMode(ui::ContentMode::ScaleAspectFit);

    hintLabel->setText("完成实名认证后，您可以解锁更多社区功能，包括：发布帖子、参与组队、领取礼包等");
    hintLabel->setFont(AppFonts::body());
    hintLabel->setTextColor(AppColors::textSecondary());
    // Zero lifts the limit on lines, so the hint wraps as far as it needs.
    hintLabel->setNumberOfLines(0);

    hintCard->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(hintCard);
    // These two go into the card and not into contentView, so they move with it and their insets
    // count from its edges.
    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(warningIcon), std::shared_ptr<ui::View>(hintLabel)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        hintCard->addSubview(item);
    }
    // The card has no height of its own: the label is pinned 16 from its top and bottom, so the
    // card grows with the wrapped text. In a content view 375 wide the card is 375 - 48 = 327,
    // which leaves the text 327 - 16 - 20 - 12 - 16 = 263.
    ui::LayoutConstraint::activate({
        hintCard->topAnchor().constraintEqualTo(statusLabel->bottomAnchor(), 32),
        hintCard->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 24),
        hintCard->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -24),
        warningIcon->topAnchor().constraintEqualTo(hintCard->topAnchor(), 16),
        warningIcon->leadingAnchor().constraintEqualTo(hintCard->leadingAnchor(), 16),
        warningIcon->widthAnchor().constraintEqualToConstant(20),
        warningIcon->heightAnchor().constraintEqualToConstant(20),
        hintLabel->topAnchor().constraintEqualTo(hintCard->topAnchor(), 16),
        hintLabel->leadingAnchor().constraintEqualTo(warningIcon->trailingAnchor(), 12),
        hintLabel->trailingAnchor().constraintEqualTo(hintCard->trailingAnchor(), -16),
        hintLabel->bottomAnchor().constraintEqualTo(hintCard->bottomAnchor(), -16),
    });
}

void VerifyViewController::setupInputFields() {
    // The cast brings the base pointer back to this class, which acts as the fields' delegate. It
    // needs a shared owner, so it cannot run in the constructor.
    auto delegate = std::static_pointer_cast<VerifyViewController>(shared_from_this());
    realNameTextField->setPlaceholder("真实姓名");
    realNameTextField->setReturnKeyType(ui::ReturnKeyType::Next);
    realNameTextField->setDelegate(delegate);

    idCardTextField->setPlaceholder("身份证号");
    // An 18-character ID number may end in the letter X, which a pad with digits alone could not
    // enter.
    idCardTextField->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
    idCardTextField->setReturnKeyType(ui::ReturnKeyType::Done);
    idCardTextField->setDelegate(delegate);

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(realNameTextField), std::shared_ptr<ui::View>(idCardTextField)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // The ID field takes its side edges from the name field, as the submit button does later, so
    // the inset of 24 is set once for all three.
    ui::LayoutConstraint::activate({
        realNameTextField->topAnchor().constraintEqualTo(hintCard->bottomAnchor(), 32),
        realNameTextField->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 24),
        realNameTextField->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -24),
        realNameTextField->heightAnchor().constraintEqualToConstant(56),
        idCardTextField->topAnchor().constraintEqualTo(realNameTextField->bottomAnchor(), 16),
        idCardTextField->leadingAnchor().constraintEqualTo(realNameTextField->leadingAnchor()),
        idCardTextField->trailingAnchor().constraintEqualTo(realNameTextField->trailingAnchor()),
        idCardTextField->heightAnchor().constraintEqualToConstant(56),
    });
}

void VerifyViewController::setupButtons() {
    verifyButton->setTitle("提交认证");
    verifyButton->titleLabel().setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));

    cancelButton->setTitle("稍后再说");
    cancelButton->setTitleColor(AppColors::textSecondary());
    cancelButton->titleLabel().setFont(AppFonts::body());

    for (const std::shared_ptr<ui::View>& item :
         {std::shared_ptr<ui::View>(verifyButton), std::shared_ptr<ui::View>(cancelButton)}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView->addSubview(item);
    }
    // The cancel button's bottom closes the vertical chain that begins at the icon's top. That
    // chain gives contentView its height and lets the column scroll.
    ui::LayoutConstraint::activate({
        verifyButton->topAnchor().constraintEqualTo(idCardTextField->bottomAnchor(), 32),
        verifyButton->leadingAnchor().constraintEqualTo(realNameTextField->leadingAnchor()),
        verifyButton->trailingAnchor().constraintEqualTo(realNameTextField->trailingAnchor()),
        verifyButton->heightAnchor().constraintEqualToConstant(56),
        cancelButton->topAnchor().constraintEqualTo(verifyButton->bottomAnchor(), 16),
        cancelButton->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        cancelButton->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -40),
    });

    // Weak, because the controller owns the buttons; a shared pointer in their actions would keep
    // both sides alive for good.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    verifyButton->addTarget(
        weakSelf, [this](ui::Control&) { verifyTapped(); }, ui::ControlEvent::TouchUpInside);
    cancelButton->addTarget(
        weakSelf, [this](ui::Control&) { cancelTapped(); }, ui::ControlEvent::TouchUpInside);
}

void VerifyViewController::setupNavigation() {
    setTitle("实名认证");
    // The callback comes with no target beside it, so whileAlive guards the captured this.
    auto close = std::make_shared<ui::BarButtonItem>(ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain,
                                                     whileAlive(*this, [this] { closeTapped(); }));
    close->setTintColor(AppColors::textPrimary());
    navigationItem().setLeftBarButtonItem(close);
}

void VerifyViewController::setupKeyboard() {
    KeyboardAvoidance::insetContent(*this, scrollView);
    AuthForm::dismissKeyboardOnTap(*view());
}

// ---- actions ----

void VerifyViewController::closeTapped() { dismiss(true); }

// Leaves as the close button does, without submitting. It does not call off a check already under
// way; the guard on that callback deals with a late answer.
void VerifyViewController::cancelTapped() { dismiss(true); }

void VerifyViewController::verifyTapped() {
    // The return key reaches here as well as the button: one check at a time.
    if (verifyButton->isLoading()) return;
    // Copies, so what is tested below is also what is submitted, whatever happens to the fields in
    // between.
    const std::string realName = realNameTextField->text();
    const std::string idCard = idCardTextField->text();
    if (realName.empty() || idCard.empty()) {
        Toast::showWarning(incompleteMessage, *view());
        return;
    }
    const std::size_t idLength = core::Text::graphemeCount(idCard);
    // Only lengths of 15 and 18 pass, so 17 characters are refused. The characters themselves are
    // not looked at here.
    if (idLength != 15 && idLength != 18) {
        Toast::showError("请输入正确的身份证号", *view());
        return;
    }
    // Follows the tests, so an entry refused at the button leaves the keyboard open for the
    // correction.
    dismissKeyboard();
    // Sets the state tested at the top of the method; the callback has to clear it, or the button
    // would accept no further tap.
    verifyButton->setLoading(true);

    // A screen closed meanwhile shows nothing.
    viewModel->verifyRealName(realName, idCard, whileAlive(*this, [this](bool verified) {
                                  // Cleared for both outcomes, so a failed check can be tried
                                  // again.
                                  verifyButton->setLoading(false);
                                  if (verified) showSuccessAndDismiss();
                                  else Toast::showError("认证失败，请稍后重试", *view());
                              }));
}

void VerifyViewController::showSuccessAndDismiss() {
    // Drops animations still attached to the icon, so that they do not mix with the pulse started
    // below.
    iconImageView->layer().removeAllAnimations();
    // The completion runs later, perhaps after the screen has gone, so it holds the icon weakly
    // and does not touch the controller.
    std::weak_ptr<ui::ImageView> icon = iconImageView;
    ui::View::animate(
        0.3, [this] { iconImageView->setTransform(ui::AffineTransform::makeScale(1.2, 1.2)); },
        [icon](bool) {
            // Started from the completion, so the icon shrinks only once it has grown: 80 to 96
            // points and back, in about 0.6 seconds altogether. A transform leaves the layout
            // alone, so the label below does not shift.
            ui::View::animate(0.3, [icon] {
                if (auto view = icon.lock()) view->setTransform(ui::AffineTransform::identity());
            });
        });
    // Shown by the window: the screen closes before the toast has had its time.
    Toast::showSuccess("认证成功", AuthForm::toastHost(*this));

    // The delay leaves the icon and the toast some time to be seen. The user may close the screen
    // within it, and the guard then keeps the dismissal from running on a controller that no
    // longer exists.
    core::DispatchQueue::main().asyncAfter(closeDelay, whileAlive(*this, [this] { dismiss(true); }));
}

// Asked of the whole view, so it need not know which field has the focus.
void VerifyViewController::dismissKeyboard() { view()->endEditing(true); }

bool VerifyViewController::shouldReturn(ui::TextField& field) {
    // The two fields are told apart by address: the name passes the focus on, and the ID number
    // ends the input.
    if (&field == realNameTextField.get()) {
        idCardTextField->becomeFirstResponder();
    } else {
        // The focus goes before the check, so from the return key the keyboard closes even if the
        // input is then refused.
        field.resignFirstResponder();
        verifyTapped();
    }
    return true;
}
