#pragma once

#include <memory>
#include <optional>

#include "Views/Common/LoadBinding.h"
#include "Views/Vip/VipStatus.h"
#include "platform/ui/controllers/ViewController.h"

class ErrorView;

namespace ui {
class Button;
class Label;
class StackView;
} // namespace ui

// "我的会员": the member's level name, when the membership ends and the benefits the back end
// lists for the signed-in user, with "续费" to the renewal screen, in the system's colours. It
// asks "/vip/status" itself when it loads and again, quietly, whenever it shows again (back from a
// renewal paid above it), the latest answer winning; a failure while nothing shows says why with a
// retry in place of the status and of "续费". A user with no membership and no end reads "未开通",
// not a permanent membership.
class MyVipStatusViewController : public ui::ViewController {
public:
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
    std::shared_ptr<ErrorView> errorView;
    std::optional<MyVipStatus::VipStatus> vipStatus;
    LoadBinding load;
};
