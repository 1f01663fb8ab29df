#pragma once

#include <memory>
#include <optional>

#include "Views/Vip/VipStatus.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Label;
class StackView;
} // namespace ui

// "我的会员": the member's level name, when the membership ends and the benefits the back end
// lists for the signed-in user, with "续费" to the renewal screen, in the system's colours. It
// asks "/vip/status" itself, once; a failure says so under the level (nothing more), and "续费"
// works always.
class MyVipStatusViewController : public ui::ViewController {
public:
    static constexpr const char* statusUnavailableText = "会员信息加载失败，请稍后再试";

    MyVipStatusViewController();
    ~MyVipStatusViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void loadStatus();
    void show(const MyVipStatus::VipStatus& status);
    void renewTapped();

    std::shared_ptr<ui::Label> levelLabel;
    std::shared_ptr<ui::Label> expiryLabel;
    std::shared_ptr<ui::StackView> benefitsStack;
    std::shared_ptr<ui::Button> renewButton;
    std::optional<MyVipStatus::VipStatus> vipStatus;
};
