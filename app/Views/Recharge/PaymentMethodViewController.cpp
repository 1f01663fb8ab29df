/*
 * Lets the user pick a payment method and opens the web page that pays for the package. Loaded
 * methods are kept in paymentMethods and drawn as one option view each; a tap or a reload settles
 * selectedMethod, and markChosenOption then redraws the marks from it. Options are tied to methods
 * by id, held as the view's accessibility identifier, so views and list entries need no pointers
 * to each other. payTapped reads the selection and the package, creates an order or reuses the
 * remembered one, and hands it to handlePayment.
 */
#include "Views/Recharge/PaymentMethodViewController.h"

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "Utils/WebURL.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/SafariViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

PaymentMethodViewController::PaymentMethodViewController()
    : paymentOptionsStack(std::make_shared<ui::StackView>()),
      noMethodsView(std::make_shared<EmptyStateView>()),
      methodsErrorView(std::make_shared<ErrorView>()),
      payButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

PaymentMethodViewController::~PaymentMethodViewController() = default;

void PaymentMethodViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadPaymentMethods();
}

// The pay button goes in first because the scroll view's bottom edge is tied to its top; tying
// them needs both views under the same root.
void PaymentMethodViewController::setupViews() {
    ui::View& root = *view();
    setTitle("选择支付方式");
    root.setBackgroundColor(ui::Color::systemBackground());

    payButton->setTitle(std::string("确认支付"));
    payButton->setTitleColor(ui::Color::white());
    payButton->setBackgroundColor(AppColors::primaryDark());
    payButton->layer().setCornerRadius(10);
    // Taken here rather than in the constructor: weak_from_this gives an empty pointer until a
    // shared_ptr owns the controller.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    payButton->addTarget(
        weakSelf, [this](ui::Control&) { payTapped(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(payButton);
    payButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview().inset(20);
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-20);
        make.height.equalTo(50);
    });

    auto scrollView = std::make_shared<ui::ScrollView>();
    root.addSubview(scrollView);
    scrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(payButton->snp().top).offset(-20);
    });
    paymentOptionsStack->setAxis(ui::LayoutAxis::Vertical);
    paymentOptionsStack->setSpacing(12);
    scrollView->addSubview(paymentOptionsStack);
    paymentOptionsStack->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.leading.equalToSuperview().offset(20);
        make.trailing.equalToSuperview().offset(-20);
        make.bottom.lessThanOrEqualToSuperview().offset(-20);
        // Fixing the width at the scroll view's less both 20 point margins leaves only vertical
        // scrolling: in a 390 point view the options are 350 wide.
        make.width.equalTo(scrollView->snp().width).offset(-40);
    });

    noMethodsView->useSystemColours();
    noMethodsView->configure(ui::Image::systemName("creditcard"), "暂无可用的支付方式", std::string("请稍后再来"));
    // Hidden until a reply has come back: an empty list before that means only that nothing was
    // read yet.
    noMethodsView->setHidden(true);
    methodsErrorView->useSystemColours();
    methodsErrorView->configure(EmptyStateStrings::loadingFailed);
    // Items shown earlier stay on a failure; without any, the failure and its retry take their place.
    // Shown again (the pay page closed), the methods are read again quietly.
    load.attach(
        *this, {.reload = [this] { loadPaymentMethods(); }, .hasContent = [this] { return !paymentMethods.empty(); }},
        {.errorView = methodsErrorView, .loadingOverlay = false, .failureToast = false, .readAgainWhenShown = true});
    PlaceholderStack::centreOver(root, *scrollView, {noMethodsView, methodsErrorView});
}

// A failure says so in place of the options, unless some show already.
void PaymentMethodViewController::loadPaymentMethods() {
    // A reply replaces the whole list and redraws it. A failure keeps the list, and takes away the
    // no-methods notice, which an earlier empty reply may have left where the error view goes.
    NetworkService::getWebPaymentMethods(load.read(
        "methods",
        [this](std::vector<PaymentMethod> methods) {
            paymentMethods = std::move(methods);
            renderPaymentMethods();
        },
        [this](const NetworkError&) { noMethodsView->setHidden(true); }));
}

void PaymentMethodViewController::renderPaymentMethods() {
    noMethodsView->setHidden(!paymentMethods.empty());
    // The loop runs over a copy, as removing an option changes the list being walked.
    for (const std::shared_ptr<ui::View>& option : std::vector(paymentOptionsStack->arrangedSubviews())) {
        paymentOptionsStack->removeArrangedSubview(*option);
        option->removeFromSuperview();
    }
    for (const PaymentMethod& method : paymentMethods)
        paymentOptionsStack->addArrangedSubview(createPaymentOption(method));
    // The method chosen before the list was read again stays chosen while it is still offered.
    if (selectedMethod) {
        // The selection is a copy, so it is looked up by id and taken afresh from the new list. If
        // the method is gone the selection is cleared, and the pay button does nothing until
        // another is tapped.
        const auto still = std::ranges::find(paymentMethods, selectedMethod->id, &PaymentMethod::id);
        selectedMethod = still == paymentMethods.end() ? std::nullopt : std::optional<PaymentMethod>(*still);
    }
    // createPaymentOption builds each option unchosen, so the mark has to be put back after the
    // selection is settled.
    markChosenOption();
}

std::shared_ptr<ui::View> PaymentMethodViewController::createPaymentOption(const PaymentMethod& method) {
    auto option = std::make_shared<ui::View>();
    option->setBackgroundColor(ui::Color::systemGray5());
    option->layer().setCornerRadius(12);
    option->setAccessibilityIdentifier(method.id);

    // The method's picture is not loaded: the place stays empty.
    auto icon = std::make_shared<ui::ImageView>();
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto name = std::make_shared<ui::Label>();
    name->setText(method.name);
    name->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    auto check = std::make_shared<ui::ImageView>(ui::Image::systemName("circle"));
    check->setTintColor(ui::Color::systemGray());
    check->setTag(checkTag);
    auto row = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{icon, name, check});
    row->setAxis(ui::LayoutAxis::Horizontal);
    row->setSpacing(12);
    row->setAlignment(ui::StackView::Alignment::Center);
    option->addSubview(row);
    row->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview().inset(16); });
    // A fixed size keeps the empty picture's place, so the names line up.
    icon->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{30, 30}); });
    check->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{24, 24}); });

    // The id is captured by value: method refers to an entry of paymentMethods, which the next
    // reload replaces.
    option->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        whileAlive(*this, [this, id = method.id](ui::GestureRecognizer&) { optionTapped(id); })));
    return option;
}

void PaymentMethodViewController::optionTapped(const std::string& methodId) {
    const auto found = std::ranges::find(paymentMethods, methodId, &PaymentMethod::id);
    selectedMethod = found == paymentMethods.end() ? std::nullopt : std::optional<PaymentMethod>(*found);
    markChosenOption();
}

void PaymentMethodViewController::markChosenOption() {
    for (const std::shared_ptr<ui::View>& option : paymentOptionsStack->arrangedSubviews()) {
        // Each option is set either way, so the one chosen before loses its mark in the same pass.
        const bool chosen = selectedMethod && option->accessibilityIdentifier() == selectedMethod->id;
        if (auto* check = dynamic_cast<ui::ImageView*>(option->viewWithTag(checkTag))) {
            check->setImage(ui::Image::systemName(chosen ? "checkmark.circle.fill" : "circle"));
            check->setTintColor(chosen ? ui::Color::systemBlue() : ui::Color::systemGray());
        }
        option->setBackgroundColor(chosen ? ui::Color::systemBlue().withAlphaComponent(0.1) : ui::Color::systemGray5());
    }
}

// One pay order a method: once one was created and its pay page opened, a press with the same
// method opens that page again rather than ordering the package twice.
void PaymentMethodViewController::payTapped() {
    // Without a method or a package there is nothing to order, and the flag stops a second press
    // from ordering again before the first reply.
    if (!selectedMethod || !package || isCreatingOrder) return;
    if (createdOrder && createdOrder->methodId == selectedMethod->id) {
        handlePayment(createdOrder->order);
        return;
    }
    // Set before the request goes out, and cleared first in the reply, so that a failure too
    // leaves the button working.
    isCreatingOrder = true;
    // The method's id is captured at the press: another option can be tapped while the order is
    // out, and the order must be remembered under the method it was made for.
    NetworkService::createPayOrder(package->id, selectedMethod->id, package->amount,
                                   load.write([this, methodId = selectedMethod->id](Result<OrderResponse> result) {
                                       isCreatingOrder = false;
                                       if (!result) {
                                           Toast::showError(result.error().localizedDescription(), *view());
                                           return;
                                       }
                                       // Remembered only if the page opened; an order whose
                                       // address can't open is not kept, and the next press
                                       // creates a new one.
                                       if (handlePayment(*result)) createdOrder = CreatedOrder{methodId, *result};
                                   }));
}

// Only an http or https page opens; any other address opens nothing, silently.
bool PaymentMethodViewController::handlePayment(const OrderResponse& order) {
    const std::optional<core::URL> url = webURL(order.payUrl);
    if (!url) return false;
    present(std::make_shared<ui::SafariViewController>(*url), true);
    return true;
}
