#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// "支付成功": a green check mark, the amount recharged and the balance after it, to the cent, and
// "返回首页", which goes back to the first screen of the navigation stack. The opener sets the two
// figures before the screen is shown; they are written once, when the view loads.
class RechargeSuccessViewController : public ui::ViewController {
public:
    RechargeSuccessViewController();
    ~RechargeSuccessViewController() override;

    void viewDidLoad() override;

    // Yuan.
    double amount = 0;
    double balance = 0;

private:
    void setupViews();
    void backTapped();

    std::shared_ptr<ui::ImageView> checkmarkView;
    std::shared_ptr<ui::Label> amountLabel;
    std::shared_ptr<ui::Label> balanceLabel;
    std::shared_ptr<ui::Button> backButton;
};
