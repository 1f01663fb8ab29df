#include "Views/Vip/MyVipStatusViewController.h"

#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Vip/VipRenewViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

MyVipStatusViewController::MyVipStatusViewController()
    : levelLabel(std::make_shared<ui::Label>()),
      expiryLabel(std::make_shared<ui::Label>()),
      benefitsStack(std::make_shared<ui::StackView>()),
      renewButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

MyVipStatusViewController::~MyVipStatusViewController() = default;

void MyVipStatusViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadStatus();
}

void MyVipStatusViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (hasAppeared) loadStatus();
    hasAppeared = true;
}

void MyVipStatusViewController::setupViews() {
    ui::View& root = *view();
    setTitle("我的会员");
    root.setBackgroundColor(ui::Color::systemBackground());

    levelLabel->setFont(ui::Font::boldSystemFont(28));
    levelLabel->setTextAlignment(ui::TextAlignment::Center);
    expiryLabel->setFont(ui::Font::systemFont(14));
    expiryLabel->setTextColor(ui::Color::secondaryLabel());
    expiryLabel->setTextAlignment(ui::TextAlignment::Center);
    benefitsStack->setAxis(ui::LayoutAxis::Vertical);
    benefitsStack->setSpacing(8);

    renewButton->setTitle("续费");
    renewButton->setTitleColor(ui::Color::white());
    renewButton->setBackgroundColor(AppColors::primaryDark());
    renewButton->layer().setCornerRadius(10);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    renewButton->addTarget(
        weakSelf, [this](ui::Control&) { renewTapped(); }, ui::ControlEvent::TouchUpInside);
    renewButton->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(50); });

    auto column = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{levelLabel, expiryLabel, benefitsStack, renewButton});
    column->setAxis(ui::LayoutAxis::Vertical);
    column->setSpacing(20);
    column->setAlignment(ui::StackView::Alignment::Fill);
    root.addSubview(column);
    column->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(40);
        make.leading.trailing.equalToSuperview().inset(20);
    });
}

// Bare or in the envelope; handled one turn after the reply, and only while the page is there and
// the load is the latest.
void MyVipStatusViewController::loadStatus() {
    const uint64_t ticket = load.begin();
    NetworkService::request<MyVipStatus::VipStatus>(
        "/vip/status", "GET", std::nullopt, MyVipStatus::readVipStatus,
        whileAlive(*this, [this, ticket](Result<MyVipStatus::VipStatus> result) {
            core::DispatchQueue::main().async(whileAlive(*this, [this, ticket, result = std::move(result)] {
                if (!load.accept(ticket)) return;
                // A status that could not be read leaves no blank page: the line under the level
                // says so, and renewing still works. One shown already stays.
                if (!result) {
                    if (!vipStatus) expiryLabel->setText(statusUnavailableText);
                    return;
                }
                show(*result);
            }));
        }));
}

// The end as the back end wrote it; without one, a membership that never ends, unless there is no
// membership at all (level 0).
void MyVipStatusViewController::show(const MyVipStatus::VipStatus& status) {
    vipStatus = status;
    levelLabel->setText(status.levelName);
    if (status.expireAt) expiryLabel->setText("到期时间: " + *status.expireAt);
    else expiryLabel->setText(status.level > 0 ? "永久会员" : "未开通");
    for (const std::shared_ptr<ui::View>& line : std::vector(benefitsStack->arrangedSubviews())) {
        benefitsStack->removeArrangedSubview(*line);
        line->removeFromSuperview();
    }
    for (const std::string& benefit : status.benefits) {
        auto line = std::make_shared<ui::Label>();
        line->setText("✓ " + benefit);
        line->setFont(ui::Font::systemFont(14));
        benefitsStack->addArrangedSubview(line);
    }
}

void MyVipStatusViewController::renewTapped() {
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<VipRenewViewController>(), true);
}
