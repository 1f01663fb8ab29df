/*
 * Builds the payment result page once, when its view loads. setupViews turns the public amount and
 * balance into label text and stacks the check mark, the two labels and the back button in the
 * middle of the page. Nothing observes the two figures, so a value set after loading does not
 * reach the labels. The button's tap leads to backTapped, which unwinds the navigation stack.
 */
#include "Views/Recharge/RechargeSuccessViewController.h"

#include "Constants/AppColors.h"
#include "Utils/NumberText.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"

RechargeSuccessViewController::RechargeSuccessViewController()
    : checkmarkView(std::make_shared<ui::ImageView>()),
      amountLabel(std::make_shared<ui::Label>()),
      balanceLabel(std::make_shared<ui::Label>()),
      backButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

RechargeSuccessViewController::~RechargeSuccessViewController() = default;

void RechargeSuccessViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void RechargeSuccessViewController::setupViews() {
    ui::View& root = *view();
    setTitle("支付成功");
    root.setBackgroundColor(ui::Color::systemBackground());

    checkmarkView->setImage(ui::Image::systemName("checkmark.circle.fill"));
    checkmarkView->setTintColor(ui::Color::systemGreen());
    checkmarkView->setContentMode(ui::ContentMode::ScaleAspectFit);
    amountLabel->setText("充值成功 " + priceText(amount));
    amountLabel->setFont(ui::Font::boldSystemFont(24));
    balanceLabel->setText("当前余额: " + priceText(balance));
    balanceLabel->setFont(ui::Font::systemFont(16));
    balanceLabel->setTextColor(ui::Color::secondaryLabel());
    for (const auto& label : {amountLabel, balanceLabel}) {
        label->setTextAlignment(ui::TextAlignment::Center);
        // A figure too long for the page wraps rather than running off it.
        label->setNumberOfLines(0);
    }
    backButton->setTitle(std::string("返回首页"));
    backButton->setTitleColor(ui::Color::white());
    backButton->setBackgroundColor(AppColors::primaryDark());
    backButton->layer().setCornerRadius(10);
    // weak_from_this gives an empty pointer until a shared_ptr owns the controller, so the button
    // is wired here and not in the constructor. Being weak, it adds no owning cycle between the
    // screen and its button.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    backButton->addTarget(
        weakSelf, [this](ui::Control&) { backTapped(); }, ui::ControlEvent::TouchUpInside);

    auto stack = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{checkmarkView, amountLabel, balanceLabel, backButton});
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(20);
    stack->setAlignment(ui::StackView::Alignment::Center);
    root.addSubview(stack);
    // The stack is centred and as wide as its widest child, but at most the page less 20 on either
    // side. That limit is what makes a long figure wrap.
    stack->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.leading.greaterThanOrEqualToSuperview().offset(20);
        make.trailing.lessThanOrEqualToSuperview().offset(-20);
    });
    checkmarkView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{80, 80}); });
    backButton->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{200, 50}); });
}

void RechargeSuccessViewController::backTapped() {
    // Without a navigation controller around this screen the tap does nothing.
    if (ui::NavigationController* navigation = navigationController()) navigation->popToRootViewController(true);
}
