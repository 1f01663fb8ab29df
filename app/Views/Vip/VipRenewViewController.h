#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "Views/Vip/VipPlan.h"
#include "platform/ui/controllers/ViewController.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class Button;
class GestureRecognizer;
class ScrollView;
class StackView;
} // namespace ui

// "续费会员": the renewal plans as cards in a column, one to pick, and "立即开通", which asks the
// back end for a pay order and opens its pay page in the in-app browser. Plans load when the view
// loads and again, quietly, whenever the screen shows again, a later read dropping the answer of
// one before; the plan picked stays picked by its id (or goes with a plan no longer offered). No
// plans, or a failure (with a retry), show a placeholder in the column's place. One order is asked
// for at a time. A pay link that is not an http or https page opens nothing.
class VipRenewViewController : public ui::ViewController {
public:
    VipRenewViewController();
    ~VipRenewViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void loadPlans();
    void renderPlans();
    std::shared_ptr<ui::View> createPlanCard(const VipRenew::VipPlan& plan);
    void planTapped(ui::GestureRecognizer& recognizer);
    // Marks the card of the plan picked, if any.
    void highlightSelection();
    void payTapped();
    void openPayPage(const std::string& payUrl);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> plansStack;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    std::shared_ptr<ui::Button> payButton;
    std::vector<VipRenew::VipPlan> plans;
    std::optional<VipRenew::VipPlan> selectedPlan;
    // A pay order being asked for: further taps on "立即开通" send nothing until it is answered.
    bool isPurchasing = false;
};
