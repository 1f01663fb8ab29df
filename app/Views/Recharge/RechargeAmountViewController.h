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
class ScrollView;
class StackView;
class TextField;
} // namespace ui

namespace RechargeAmount {

// The package of an amount typed in yuan: id 0, the amount rounded to the fen as typedAmountFen
// reads it, 100 coins a yuan as every package (a coin a fen), no bonus. None for text that is no
// such amount, or one that rounds to nothing.
std::optional<RechargePackage> customPackage(const std::string& text);

} // namespace RechargeAmount

// The first screen of the web recharge, "选择充值金额": the packages as cards in rows of three and
// a field for an amount of one's own; "继续" hands what the user chose last, the card (marked in
// blue) or the typed amount, to the payment-method screen. Input it cannot take is refused
// silently. Without packages (none offered, or a load that failed, with a retry) a notice takes the
// cards' place and a typed amount still goes on.
class RechargeAmountViewController : public ui::ViewController {
public:
    RechargeAmountViewController();
    ~RechargeAmountViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void loadPackages();
    void renderPackages();
    std::shared_ptr<ui::View> createPackageCard(const RechargePackage& package);
    void packageTapped(int64_t packageId);
    void customAmountChanged();
    void markChosenCard();
    void continueTapped();
    void navigateToPayment(const RechargePackage& package);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::StackView> packagesGrid;
    std::shared_ptr<EmptyStateView> noPackagesView;
    std::shared_ptr<ErrorView> packagesErrorView;
    LoadBinding load;
    std::shared_ptr<ui::TextField> customAmountField;
    std::shared_ptr<ui::Button> continueButton;
    std::vector<RechargePackage> packages;
    std::optional<RechargePackage> selectedPackage;
};
