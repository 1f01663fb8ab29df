/*
 * Lets the user choose a recharge amount, from the loaded packages or typed, and passes it on as a
 * RechargePackage. One source counts at a time: tapping a card sets selectedPackage and empties
 * the field, and typing resets selectedPackage. continueTapped therefore tries the card first and
 * reads the field only when there is none. renderPackages rebuilds the cards on each reply and
 * carries the selection over by id; markChosenCard then paints it. Each press that goes on opens a
 * new payment screen with its own copy of the package.
 */
#include "Views/Recharge/RechargeAmountViewController.h"

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "Utils/AmountInput.h"
#include "Utils/NumberText.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Recharge/CoinPackageCell.h"
#include "Views/Recharge/PaymentMethodViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace RechargeAmount {

namespace {

// renderPackages starts a new row at each multiple of this: seven packages make rows of 3, 3 and
// 1.
constexpr int cardsPerRow = 3;

} // namespace

// Text for which typedAmountFen returns nothing and amounts of zero or less give none. The coins
// are multiplied before the division because it is integer division: 1250 fen give 125000 / 100 =
// 1250 coins, while dividing first would give 12 * 100 = 1200.
std::optional<RechargePackage> customPackage(const std::string& text) {
    const std::optional<int64_t> fen = typedAmountFen(text);
    if (!fen || *fen <= 0) return std::nullopt;
    // The amount paid is the fen, and the coins are bought at the one rate of every coin figure.
    return RechargePackage{0, static_cast<double>(*fen) / 100.0, *fen * Recharge::coinsPerYuan / 100, 0};
}

} // namespace RechargeAmount

RechargeAmountViewController::RechargeAmountViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentStack(std::make_shared<ui::StackView>()),
      packagesGrid(std::make_shared<ui::StackView>()),
      noPackagesView(std::make_shared<EmptyStateView>()),
      packagesErrorView(std::make_shared<ErrorView>()),
      customAmountField(std::make_shared<ui::TextField>()),
      continueButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

RechargeAmountViewController::~RechargeAmountViewController() = default;

void RechargeAmountViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadPackages();
}

void RechargeAmountViewController::setupViews() {
    ui::View& root = *view();
    setTitle("选择充值金额");
    root.setBackgroundColor(ui::Color::systemBackground());
    root.addSubview(scrollView);
    scrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.bottom.equalToSuperview();
    });

    contentStack->setAxis(ui::LayoutAxis::Vertical);
    contentStack->setSpacing(20);
    packagesGrid->setAxis(ui::LayoutAxis::Vertical);
    packagesGrid->setSpacing(12);
    customAmountField->setPlaceholder("自定义金额");
    customAmountField->setKeyboardType(ui::KeyboardType::DecimalPad);
    customAmountField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    // weak_from_this works here but not in the constructor, where no shared_ptr owns the
    // controller yet.
    std::weak_ptr<ui::ViewController> weakField = weak_from_this();
    customAmountField->addTarget(
        weakField, [this](ui::Control&) { customAmountChanged(); }, ui::ControlEvent::EditingChanged);
    continueButton->setTitle(std::string("继续"));
    continueButton->setTitleColor(ui::Color::white());
    continueButton->setBackgroundColor(AppColors::primaryDark());
    continueButton->layer().setCornerRadius(10);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    continueButton->addTarget(
        weakSelf, [this](ui::Control&) { continueTapped(); }, ui::ControlEvent::TouchUpInside);
    noPackagesView->useSystemColours();
    noPackagesView->configure(ui::Image::systemName("tray"), "暂无可选套餐", std::string("可在下方输入自定义金额"));
    noPackagesView->setHidden(true);
    packagesErrorView->useSystemColours();
    packagesErrorView->configure("套餐加载失败，可重试或输入自定义金额");
    // Items shown earlier stay on a failure; without any, the failure and its retry take their place.
    // Shown again, the packages are read again quietly.
    load.attach(
        *this, {.reload = [this] { loadPackages(); }, .hasContent = [this] { return !packages.empty(); }},
        {.errorView = packagesErrorView, .loadingOverlay = false, .failureToast = false, .readAgainWhenShown = true});
    // Stack order is screen order: both notices come before the grid, so either one stands where
    // the cards go, above the amount field and the button.
    contentStack->addArrangedSubview(noPackagesView);
    contentStack->addArrangedSubview(packagesErrorView);
    contentStack->addArrangedSubview(packagesGrid);
    contentStack->addArrangedSubview(customAmountField);
    contentStack->addArrangedSubview(continueButton);
    // As wide as the page: the cards share its width.
    fillScrollColumn(*scrollView, *contentStack, {.top = 20, .left = 20, .bottom = 20, .right = 20});
    customAmountField->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(44); });
    continueButton->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(50); });
}

// A failure says so where the cards go; a typed amount still goes on.
void RechargeAmountViewController::loadPackages() {
    // The reply replaces the whole list, even with an empty one, and redraws. A failure leaves
    // packages as they were and hides the empty notice, so that it doesn't stand beside the error.
    NetworkService::getRechargePackages(load.read(
        "packages",
        [this](std::vector<RechargePackage> offered) {
            packages = std::move(offered);
            renderPackages();
        },
        [this](const NetworkError&) { noPackagesView->setHidden(true); }));
}

void RechargeAmountViewController::renderPackages() {
    noPackagesView->setHidden(!packages.empty());
    // Walks a copy, because removing a row changes the grid's own list. Rows are removed whole,
    // with the cards in them.
    for (const std::shared_ptr<ui::View>& row : std::vector(packagesGrid->arrangedSubviews())) {
        packagesGrid->removeArrangedSubview(*row);
        row->removeFromSuperview();
    }
    std::shared_ptr<ui::StackView> row;
    for (std::size_t index = 0; index < packages.size(); ++index) {
        // True for index 0, so row is set before the first card is added. A short last row divides
        // the full width among fewer cards: five packages give a row of three and a row of two
        // wider ones.
        if (index % RechargeAmount::cardsPerRow == 0) {
            row = std::make_shared<ui::StackView>();
            row->setAxis(ui::LayoutAxis::Horizontal);
            row->setSpacing(12);
            row->setDistribution(ui::StackView::Distribution::FillEqually);
            packagesGrid->addArrangedSubview(row);
        }
        row->addArrangedSubview(createPackageCard(packages[index]));
    }
    // The card chosen before the packages were read again stays chosen while it is still offered.
    if (selectedPackage) {
        // A package still offered replaces the old copy, so a changed price or coin count is the
        // one that goes on. If it is gone, the selection is cleared and the continue button falls
        // back to the field.
        const auto still = std::ranges::find(packages, selectedPackage->id, &RechargePackage::id);
        selectedPackage = still == packages.end() ? std::nullopt : std::optional<RechargePackage>(*still);
    }
    markChosenCard();
}

std::shared_ptr<ui::View> RechargeAmountViewController::createPackageCard(const RechargePackage& package) {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(ui::Color::systemGray5());
    card->layer().setCornerRadius(12);
    card->setUserInteractionEnabled(true);
    card->setAccessibilityIdentifier(std::to_string(package.id));

    auto price = std::make_shared<ui::Label>();
    price->setText(priceText(package.amount));
    price->setFont(ui::Font::boldSystemFont(20));
    auto coins = std::make_shared<ui::Label>();
    coins->setText(std::to_string(package.coins) + " 金币");
    coins->setFont(ui::Font::systemFont(12));
    coins->setTextColor(ui::Color::secondaryLabel());
    for (const auto& label : {price, coins}) {
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
    }
    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{price, coins});
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(8);
    card->addSubview(stack);
    stack->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(16);
        make.leading.trailing.equalToSuperview().inset(8);
    });

    // The id is copied into the handler because package refers to an entry that the next reload
    // replaces.
    card->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        whileAlive(*this, [this, id = package.id](ui::GestureRecognizer&) { packageTapped(id); })));
    return card;
}

// The last choice counts: a card replaces a typed amount (the field is emptied), and typing an
// amount replaces the card.
void RechargeAmountViewController::packageTapped(int64_t packageId) {
    const auto found = std::ranges::find(packages, packageId, &RechargePackage::id);
    selectedPackage = found == packages.end() ? std::nullopt : std::optional<RechargePackage>(*found);
    // The selection is set before the field is emptied, and customAmountChanged ignores an empty
    // field, so emptying it can't drop the card just chosen. If the id is no longer offered, the
    // typed text stays.
    if (selectedPackage) customAmountField->setText("");
    markChosenCard();
    continueButton->setEnabled(true);
}

void RechargeAmountViewController::customAmountChanged() {
    // Deleting the text doesn't bring an earlier card back, and without a chosen card there is no
    // mark to clear.
    if (customAmountField->text().empty() || !selectedPackage) return;
    selectedPackage.reset();
    markChosenCard();
}

void RechargeAmountViewController::markChosenCard() {
    const std::string chosen = selectedPackage ? std::to_string(selectedPackage->id) : std::string();
    for (const std::shared_ptr<ui::View>& row : packagesGrid->arrangedSubviews()) {
        // Cards sit one level down, inside the row stacks. Each is set either way, so an earlier
        // mark goes in the same pass.
        for (const std::shared_ptr<ui::View>& card : row->subviews()) {
            const bool marked = selectedPackage && card->accessibilityIdentifier() == chosen;
            card->setBackgroundColor(marked ? ui::Color::systemBlue().withAlphaComponent(0.1)
                                            : ui::Color::systemGray5());
            card->layer().setBorderWidth(marked ? 2 : 0);
            card->layer().setBorderColor(ui::Color::systemBlue());
        }
    }
}

void RechargeAmountViewController::continueTapped() {
    if (selectedPackage) {
        navigateToPayment(*selectedPackage);
        return;
    }
    const std::string typed = customAmountField->text();
    // The field is rewritten only past two decimals: in "12.345" the point is at 2 and 6 - 2 = 4
    // is over 3, while "12.34" gives 3 and stays as typed.
    std::optional<RechargePackage> custom = RechargeAmount::customPackage(typed);
    if (!custom) return;
    // An amount typed past the fen goes on rounded to it: the field shows what goes on.
    if (const std::size_t point = typed.find('.'); point != std::string::npos && typed.size() - point > 3)
        customAmountField->setText(centsText(custom->amount));
    navigateToPayment(*custom);
}

void RechargeAmountViewController::navigateToPayment(const RechargePackage& package) {
    ui::NavigationController* navigation = navigationController();
    if (!navigation) return;
    auto payment = std::make_shared<PaymentMethodViewController>();
    // Set before the push, as the payment screen's pay button needs it; being a copy, it is not
    // changed when packages are read again.
    payment->package = package;
    navigation->pushViewController(payment, true);
}
