#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/RechargePayModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class Button;
class StackView;
} // namespace ui

// The second screen of the web recharge, "选择支付方式": the payment methods as options, one of
// which is marked when tapped; "确认支付" creates a pay order for the package and opens its web
// pay page in the in-app browser. Nothing follows the pay page: the screen shows again as it was,
// its methods read again quietly. A pay order being created ignores further presses; its failure
// is shown and can be tried again, and once created a press with the same method opens its pay page
// again instead of ordering twice. No methods, or a load that failed (with a retry), show a
// placeholder where the options go.
class PaymentMethodViewController : public ui::ViewController {
public:
    // The tag of an option's check mark.
    static constexpr int checkTag = 100;

    PaymentMethodViewController();
    ~PaymentMethodViewController() override;

    void viewDidLoad() override;

    // Set by the opener before the screen is shown; without one the pay button does nothing.
    std::optional<RechargePackage> package;

private:
    void setupViews();
    void loadPaymentMethods();
    void renderPaymentMethods();
    std::shared_ptr<ui::View> createPaymentOption(const PaymentMethod& method);
    void optionTapped(const std::string& methodId);
    void markChosenOption();
    void payTapped();
    // Opens the order's pay page; false when it has none that can open.
    bool handlePayment(const OrderResponse& order);

    // The pay order created for the package, and the method it pays with.
    struct CreatedOrder {
        std::string methodId;
        OrderResponse order;
    };

    std::shared_ptr<ui::StackView> paymentOptionsStack;
    std::shared_ptr<EmptyStateView> noMethodsView;
    std::shared_ptr<ErrorView> methodsErrorView;
    LoadBinding load;
    std::shared_ptr<ui::Button> payButton;
    std::vector<PaymentMethod> paymentMethods;
    std::optional<PaymentMethod> selectedMethod;
    bool isCreatingOrder = false;
    std::optional<CreatedOrder> createdOrder;
};
