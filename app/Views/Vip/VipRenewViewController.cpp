#include "Views/Vip/VipRenewViewController.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Models/RechargePayModels.h"
#include "Services/NetworkService.h"
#include "Utils/NumberText.h"
#include "Utils/WebURL.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/SafariViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

constexpr const char* plansPath = "/vip/plans";
constexpr const char* purchasePath = "/vip/purchase";

std::shared_ptr<ui::Label> makePlanLabel(const std::string& text, ui::Font font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

} // namespace

VipRenewViewController::VipRenewViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      plansStack(std::make_shared<ui::StackView>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()),
      payButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

VipRenewViewController::~VipRenewViewController() = default;

void VipRenewViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadPlans();
}

void VipRenewViewController::setupViews() {
    ui::View& root = *view();
    setTitle("续费会员");
    root.setBackgroundColor(ui::Color::systemBackground());

    payButton->setTitle("立即开通");
    payButton->setTitleColor(ui::Color::white());
    payButton->setBackgroundColor(AppColors::primaryDark());
    payButton->layer().setCornerRadius(10);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    payButton->addTarget(
        weakSelf, [this](ui::Control&) { payTapped(); }, ui::ControlEvent::TouchUpInside);
    // Offered with plans to pay for: not over an empty list, nor one that could not be had.
    payButton->setHidden(true);
    root.addSubview(payButton);
    payButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview().inset(20);
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-20);
        make.height.equalTo(50);
    });

    root.addSubview(scrollView);
    scrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(payButton->snp().top).offset(-20);
    });

    plansStack->setAxis(ui::LayoutAxis::Vertical);
    plansStack->setSpacing(12);
    scrollView->addSubview(plansStack);
    plansStack->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(20);
        make.leading.trailing.equalToSuperview().inset(20);
        make.bottom.lessThanOrEqualToSuperview().offset(-20);
        make.width.equalTo(scrollView->snp().width).offset(-40);
    });

    emptyStateView->useSystemColours();
    emptyStateView->configure(ui::Image::systemName("crown"), "暂无可续费的套餐", std::string("敬请期待"));
    emptyStateView->setHidden(true);
    errorView->useSystemColours();
    errorView->configure(EmptyStateStrings::loadingFailed);
    // Items shown earlier stay on a failure; without any, the failure and its retry take their place.
    load.attach(*this, {.reload = [this] { loadPlans(); }, .hasContent = [this] { return !plans.empty(); }},
                {.errorView = errorView, .loadingOverlay = false, .failureToast = false, .readAgainWhenShown = true});
    PlaceholderStack::centreOver(root, *scrollView, {emptyStateView, errorView});
}

// ---- Plans -------------------------------------------------------------------------------------

// Bare or in the envelope; handled one turn after the reply. A failure says so in the column's
// place while no plan shows.
void VipRenewViewController::loadPlans() {
    NetworkService::request<std::vector<VipRenew::VipPlan>>(
        plansPath, "GET", std::nullopt, listOf(VipRenew::readVipPlan),
        [this, screen = weak_from_this(), answer = load.read([this](std::vector<VipRenew::VipPlan> read) {
            plans = std::move(read);
            renderPlans();
        })](Result<std::vector<VipRenew::VipPlan>> result) mutable {
            core::DispatchQueue::main().async(
                [this, screen, answer = std::move(answer), result = std::move(result)]() mutable {
                    // A failure is no empty list: the failure's placeholder alone stands in the column.
                    if (!result && screen.lock()) emptyStateView->setHidden(true);
                    answer(std::move(result));
                });
        });
}

// The plan picked is kept by its id: as the plans now describe it, or not at all once none has it.
void VipRenewViewController::renderPlans() {
    if (selectedPlan) {
        const auto picked = std::ranges::find(plans, selectedPlan->id, &VipRenew::VipPlan::id);
        if (picked == plans.end()) selectedPlan.reset();
        else selectedPlan = *picked;
    }
    emptyStateView->setHidden(!plans.empty());
    payButton->setHidden(plans.empty());
    // Removing a card changes the stack's list: the cards are walked from a copy of it.
    for (const std::shared_ptr<ui::View>& card : std::vector(plansStack->arrangedSubviews()))
        card->removeFromSuperview();
    for (const VipRenew::VipPlan& plan : plans) plansStack->addArrangedSubview(createPlanCard(plan));
    highlightSelection();
}

// The name over the duration and the price; the card answers to the plan's id, written in decimal.
std::shared_ptr<ui::View> VipRenewViewController::createPlanCard(const VipRenew::VipPlan& plan) {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(ui::Color::systemGray5());
    card->layer().setCornerRadius(12);
    card->setAccessibilityIdentifier(std::to_string(plan.id));

    // The price is the whole yuan, cut toward zero; one past the 64-bit range is written in full.
    auto price = makePlanLabel(priceText(plan.price), ui::Font::boldSystemFont(20), ui::Color::systemBlue());
    price->setAdjustsFontSizeToFitWidth(true);
    price->setMinimumScaleFactor(0.4);
    // The name has the card's width to itself and wraps; the duration and the price share the line
    // under it, neither of them cut.
    auto name = makePlanLabel(plan.name, ui::Font::boldSystemFont(18), ui::Color::label());
    name->setNumberOfLines(0);
    auto duration = makePlanLabel(plan.duration, ui::Font::systemFont(14), ui::Color::secondaryLabel());
    duration->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    auto terms = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{duration, price});
    terms->setAxis(ui::LayoutAxis::Horizontal);
    terms->setDistribution(ui::StackView::Distribution::EqualSpacing);
    terms->setAlignment(ui::StackView::Alignment::Center);
    terms->setSpacing(8);
    auto row = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{name, terms});
    row->setAxis(ui::LayoutAxis::Vertical);
    row->setSpacing(8);
    card->addSubview(row);
    row->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview().inset(16); });

    card->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        whileAlive(*this, [this](ui::GestureRecognizer& tap) { planTapped(tap); })));
    return card;
}

// The card's identifier names the plan: the first plan of that id is chosen, and every card of
// that id is highlighted.
void VipRenewViewController::planTapped(ui::GestureRecognizer& recognizer) {
    ui::View* card = recognizer.view();
    if (!card) return;
    const std::string& identifier = card->accessibilityIdentifier();
    int64_t id = 0;
    const auto [end, error] = std::from_chars(identifier.data(), identifier.data() + identifier.size(), id);
    if (error != std::errc() || end != identifier.data() + identifier.size() || identifier.empty()) return;
    selectedPlan.reset();
    for (const VipRenew::VipPlan& plan : plans)
        if (plan.id == id) {
            selectedPlan = plan;
            break;
        }
    highlightSelection();
}

void VipRenewViewController::highlightSelection() {
    const std::string chosen = selectedPlan ? std::to_string(selectedPlan->id) : std::string();
    for (const std::shared_ptr<ui::View>& view : plansStack->arrangedSubviews())
        view->setBackgroundColor(!chosen.empty() && view->accessibilityIdentifier() == chosen
                                     ? ui::Color::systemBlue().withAlphaComponent(0.1)
                                     : ui::Color::systemGray5());
}

// ---- Paying ------------------------------------------------------------------------------------

void VipRenewViewController::payTapped() {
    if (!selectedPlan || isPurchasing) return;
    isPurchasing = true;
    NetworkService::request<OrderResponse>(
        purchasePath, "POST", Params{{"plan_id", selectedPlan->id}}, readOrderResponse,
        whileAlive(*this, [this](Result<OrderResponse> result) {
            core::DispatchQueue::main().async(whileAlive(*this, [this, result = std::move(result)] {
                isPurchasing = false;
                if (!result) {
                    Toast::showError(result.error().localizedDescription(), *view());
                    return;
                }
                openPayPage(result->payUrl);
            }));
        }));
}

// Only an http or https page opens in the in-app browser; any other link is dropped quietly.
void VipRenewViewController::openPayPage(const std::string& payUrl) {
    const std::optional<core::URL> url = webURL(payUrl);
    if (!url) return;
    present(std::make_shared<ui::SafariViewController>(*url), true);
}
