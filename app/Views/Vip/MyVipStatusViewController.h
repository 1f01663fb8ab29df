#pragma once

#include <memory>
#include <optional>

#include "ViewModels/LoadTicket.h"
#include "Views/Vip/VipStatus.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Label;
class StackView;
} // namespace ui

// "我的会员": the member's level name, when the membership ends and the benefits the back end
// lists for the signed-in user, with "续费" to the renewal screen, in the system's colours. It
// asks "/vip/status" itself when it loads and again whenever it shows again (back from a renewal
// paid above it), the latest answer winning; a failure says so under the level while nothing
// shows (nothing more), and "续费" works always. A user with no membership and no end reads
// "未开通", not a permanent membership.
class MyVipStatusViewController : public ui::ViewController {
public:
    static constexpr const char* statusUnavailableText = "会员信息加载失败，请稍后再试";

    MyVipStatusViewController();
    ~MyVipStatusViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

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
    LoadTicket load;
    // The first appearance follows the load of viewDidLoad; every later one loads again.
    bool hasAppeared = false;
};
