#include "Views/Vip/MyVipStatusViewController.h"

#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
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
      renewButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      errorView(std::make_shared<ErrorView>()) {}

MyVipStatusViewController::~MyVipStatusViewController() = default;

void MyVipStatusViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadStatus();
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
    // Below required, so that the column can fold the button away under a failure.
    renewButton->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(50).priority(999); });

    // The failure takes the place of the status lines and of "续费": a renewal is offered only
    // for a membership the page knows.
    errorView->useSystemColours();
    auto column = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{levelLabel, expiryLabel, benefitsStack, errorView, renewButton});
    column->setAxis(ui::LayoutAxis::Vertical);
    column->setSpacing(20);
    column->setAlignment(ui::StackView::Alignment::Fill);
    root.addSubview(column);
    column->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(40);
        make.leading.trailing.equalToSuperview().inset(20);
    });
    load.attach(*this, {.reload = [this] { loadStatus(); }, .hasContent = [this] { return vipStatus.has_value(); }},
                {.errorView = errorView,
                 .content = {levelLabel, expiryLabel, benefitsStack, renewButton},
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

// Bare or in the envelope; handled one turn after the reply, and only while the page is there and
// the read is the latest. A status that could not be read leaves no blank page: its failure and a
// retry stand in its place; one shown already stays.
void MyVipStatusViewController::loadStatus() {
    NetworkService::request<MyVipStatus::VipStatus>(
        "/vip/status", "GET", std::nullopt, MyVipStatus::readVipStatus,
        [answer = load.read([this](MyVipStatus::VipStatus status) { show(status); })](
            Result<MyVipStatus::VipStatus> result) mutable {
            core::DispatchQueue::main().async(
                [answer = std::move(answer), result = std::move(result)]() mutable { answer(std::move(result)); });
        });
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
