/*
 * Runs the coin purchase page from reading its data to seeing the order finished. Balance, amounts
 * and payment methods are read side by side and drawn as they arrive; the chosen amount and method
 * are kept as copies in selectedAmount and selectedPayment, which together decide the confirm
 * button. A confirmed choice creates an order on the server, then a StoreKit purchase carrying
 * that order's id, then a timer that asks for the order's state until it is completed, cancelled
 * or given up on. The views must be set up before the first load, because setupLoading attaches
 * the loader that all three reads go through.
 */
#include "Views/Recharge/RechargeViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Constants/AppColors.h"
#include "Models/OrderStatus.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Services/StoreKitIAPService.h"
#include "Utils/NumberText.h"
#include "Utils/ServerRoot.h"
#include "Utils/WebURL.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/FigureFit.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Recharge/CoinPackageCell.h"
#include "platform/core/NumberFormatter.h"
#include "platform/core/Text.h"
#include "platform/core/Timer.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using Recharge::CoinPackage;
using Recharge::CoinPackageCell;

namespace {

constexpr const char* waitingTitle = "请先选择金额与支付方式";
// A balance not read yet, or that could not be read.
constexpr const char* unknownBalance = "--";

// The coin grid: three packages a row, each this tall, with these gaps and side insets.
constexpr int coinColumns = 3;
constexpr double coinCellHeight = 90;
constexpr double coinSpacing = 12;
constexpr double coinSideInset = 16;
// Under the confirm button, when a choice brings it into view.
constexpr double confirmButtonGap = 16;

// The insets put 12 above and below the rows and 16 at the sides. gridHeight and sizeForItemAt
// work out their sizes from the same constants, so a gap changed here alone would cut off rows or
// break the three columns.
std::shared_ptr<ui::CollectionViewFlowLayout> makeCoinLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumLineSpacing(coinSpacing);
    layout->setMinimumInteritemSpacing(coinSpacing);
    layout->setSectionInset({coinSpacing, coinSideInset, coinSpacing, coinSideInset});
    return layout;
}

std::shared_ptr<ui::Label> makeRechargeHeading(const char* text) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::boldSystemFont(18));
    label->setTextColor(AppColors::textPrimary());
    return label;
}

// Method names are matched in lower case, so "Apple Pay" and "APPLE PAY" count alike.
std::string lowercasedName(const PaymentMethodItem& method) { return core::Text::lowercased(method.name); }

// The system symbol of a method row, by the method's name (in either language).
std::string paymentSymbol(const PaymentMethodItem& method) {
    // The first match wins, and a name that matches nothing gets the plain card symbol.
    const std::string name = lowercasedName(method);
    if (name.find("alipay") != std::string::npos || name.find("支付宝") != std::string::npos) return "c.circle";
    if (name.find("wechat") != std::string::npos || name.find("微信") != std::string::npos) return "message.circle";
    if (name.find("apple") != std::string::npos) return "applelogo";
    return "creditcard";
}

} // namespace

RechargeViewController::RechargeViewController()
    : errorView(std::make_shared<ErrorView>()),
      scrollView(std::make_shared<ui::ScrollView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      contentView(std::make_shared<ui::View>()),
      balanceCard(std::make_shared<ui::View>()),
      balanceLabel(std::make_shared<ui::Label>()),
      amountHeading(makeRechargeHeading("选择充值金额")),
      amountsNoticeLabel(std::make_shared<ui::Label>()),
      coinCollectionView(std::make_shared<ui::CollectionView>(makeCoinLayout())),
      paymentHeading(makeRechargeHeading("支付方式")),
      paymentMethodsView(std::make_shared<ui::View>()),
      paymentStackView(std::make_shared<ui::StackView>()),
      confirmButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// The timer repeats, so it is invalidated here too, for a screen destroyed without
// viewWillDisappear having run.
RechargeViewController::~RechargeViewController() {
    if (pollingTimer) pollingTimer->invalidate();
}

// Decides by name alone whether a method can be paid inside the app; the row's look, the tap, the
// preselection and confirmTapped all rely on it. "Alipay" does not match by accident: in lower
// case it contains "ipa", not "iap".
bool RechargeViewController::isStoreMethod(const PaymentMethodItem& method) {
    const std::string name = lowercasedName(method);
    return name.find("apple") != std::string::npos || name.find("iap") != std::string::npos;
}

std::string RechargeViewController::externalRechargeAddress(const std::string& baseURL) {
    // The path is added to what serverRoot makes of the base URL, not to the base URL itself.
    return serverRoot(baseURL) + "/cs/recharge";
}

void RechargeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Must come before loadRemoteData, which reads through the loader attached in setupLoading and
    // fills views placed here.
    setupUI();
    loadRemoteData();
}

void RechargeViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Ends the poll when the screen is left, whether it is closed or covered. Coming back reads
    // the page again, so a credit that arrived meanwhile still shows in the balance.
    stopPolling();
}

LoadingView& RechargeViewController::loadingView() {
    // Made at first use because it needs the view, then kept, so that show and hide act on the
    // same overlay.
    if (!loadingOverlay) loadingOverlay = std::make_shared<LoadingView>(*view());
    return *loadingOverlay;
}

// ---- Layout ------------------------------------------------------------------------------------

void RechargeViewController::setupUI() {
    // The order of the sections matters: each one pins its top to the bottom of the one before,
    // which must already be in contentView.
    view()->setBackgroundColor(AppColors::background());
    setTitle("充值中心");
    setupScrollView();
    setupBalanceCard();
    setupCoinPackages();
    setupPaymentMethods();
    setupConfirmButton();
    setupLoading();
}

void RechargeViewController::setupScrollView() {
    ui::View& root = *view();
    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *contentView);
    scrollView->snp().makeConstraints(
        [&](ui::ConstraintMaker& make) { make.edges.equalTo(root.safeAreaLayoutGuide()); });
    // Lets a page shorter than the window be pulled as well; otherwise the refresh control could
    // not be reached there.
    scrollView->setAlwaysBounceVertical(true);
    // The whole page is pulled to load again (see setupLoading).
    refreshControl->setTintColor(AppColors::primary());
    scrollView->setRefreshControl(refreshControl);
}

void RechargeViewController::setupBalanceCard() {
    balanceCard->setBackgroundColor(AppColors::surface());
    balanceCard->layer().setCornerRadius(16);
    contentView->addSubview(balanceCard);
    balanceCard->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(100);
    });

    auto caption = std::make_shared<ui::Label>();
    caption->setText("我的金币");
    caption->setFont(ui::Font::systemFont(14));
    caption->setTextColor(AppColors::textSecondary());
    auto coinIcon = std::make_shared<ui::ImageView>(ui::Image::systemName("bitcoinsign.circle.fill"));
    coinIcon->setTintColor(AppColors::accentGold());
    balanceLabel->setFont(ui::Font::boldSystemFont(32));
    balanceLabel->setTextColor(AppColors::textPrimary());
    balanceLabel->setText(unknownBalance);
    // A long balance shrinks from 32 points down to 16 at the least. The trailing limit set below
    // is what makes it shrink instead of running out of the card.
    balanceLabel->setAdjustsFontSizeToFitWidth(true);
    balanceLabel->setMinimumScaleFactor(0.5);
    balanceCard->addSubview(caption);
    balanceCard->addSubview(coinIcon);
    balanceCard->addSubview(balanceLabel);
    caption->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.equalToSuperview().offset(20);
    });
    coinIcon->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(20);
        make.bottom.equalToSuperview().offset(-20);
        make.size.equalTo(core::Size{36, 36});
    });
    balanceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(coinIcon->snp().trailing).offset(12);
        make.centerY.equalTo(coinIcon->snp().centerY);
        make.trailing.lessThanOrEqualToSuperview().offset(-20);
    });
}

void RechargeViewController::setupCoinPackages() {
    contentView->addSubview(amountHeading);
    amountHeading->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(balanceCard->snp().bottom).offset(24);
        make.leading.equalToSuperview().offset(16);
    });
    coinCollectionView->setBackgroundColor(ui::Color::clear());
    // cellForItemAt dequeues by this identifier and casts to CoinPackageCell, so the class
    // registered here must match that cast.
    coinCollectionView->registerClass<CoinPackageCell>(CoinPackageCell::reuseIdentifier);
    // shared_from_this yields the base class, hence the cast before the two interfaces can be
    // taken from it. It throws if no shared_ptr owns the controller, so this cannot move into the
    // constructor. The grid is given weak pointers only, so it does not own its owner.
    auto self = std::static_pointer_cast<RechargeViewController>(shared_from_this());
    coinCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    coinCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // The grid is as tall as its rows and the page scrolls, so no amount is cut off at its foot.
    coinCollectionView->setScrollEnabled(false);
    contentView->addSubview(coinCollectionView);
    coinCollectionView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(amountHeading->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview();
    });
    // Kept in a member because showAmounts changes its constant with each new list. Until then the
    // grid takes the room of one row, 114.
    coinGridHeight = coinCollectionView->heightAnchor().constraintEqualToConstant(gridHeight(0));
    coinGridHeight->setActive(true);

    amountsNoticeLabel->setFont(ui::Font::systemFont(14));
    amountsNoticeLabel->setTextColor(AppColors::textSecondary());
    amountsNoticeLabel->setTextAlignment(ui::TextAlignment::Center);
    amountsNoticeLabel->setNumberOfLines(0);
    // Stays hidden until an answer has come, so a page still loading does not claim that there are
    // no amounts. It is centred on the one empty row the grid keeps.
    amountsNoticeLabel->setHidden(true);
    contentView->addSubview(amountsNoticeLabel);
    amountsNoticeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY.equalTo(coinCollectionView->snp().centerY);
        make.leading.trailing.equalToSuperview().inset(16);
    });
}

double RechargeViewController::gridHeight(std::size_t amountCount) {
    // Adding coinColumns - 1 before the integer division rounds up: 7 amounts give 9 / 3 = 3 rows,
    // 6 give 8 / 3 = 2. No amounts give 0, raised to 1 so that the notice has a place.
    const double rows = static_cast<double>(std::max<std::size_t>(1, (amountCount + coinColumns - 1) / coinColumns));
    // Top inset, rows, the gaps between them and bottom inset: 3 rows make 12 + 270 + 24 + 12 =
    // 318. The grid does not scroll, so a sum that is too small would hide the last row.
    return coinSpacing + rows * coinCellHeight + (rows - 1) * coinSpacing + coinSpacing;
}

void RechargeViewController::setupPaymentMethods() {
    contentView->addSubview(paymentHeading);
    paymentHeading->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(coinCollectionView->snp().bottom).offset(24);
        make.leading.equalToSuperview().offset(16);
    });
    paymentMethodsView->setBackgroundColor(AppColors::surface());
    paymentMethodsView->layer().setCornerRadius(12);
    // The last row's divider ends inside the rounded corner.
    paymentMethodsView->setClipsToBounds(true);
    contentView->addSubview(paymentMethodsView);
    paymentMethodsView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(paymentHeading->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    paymentStackView->setAxis(ui::LayoutAxis::Vertical);
    paymentStackView->setSpacing(0);
    paymentStackView->setAlignment(ui::StackView::Alignment::Fill);
    paymentStackView->setDistribution(ui::StackView::Distribution::FillEqually);
    paymentMethodsView->addSubview(paymentStackView);
    paymentStackView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.edges.equalToSuperview();
        // The box keeps its place while no method is shown; one or two rows keep their own height.
        make.height.greaterThanOrEqualTo(120).priority(ui::ConstraintPriority::low);
    });
}

void RechargeViewController::setupConfirmButton() {
    confirmButton->setTitleColor(ui::Color::white());
    // Dimmed by its background while nothing can be paid; its title stays white, so it still reads.
    confirmButton->setTitleColor(ui::Color::white(), ui::ControlState::Disabled);
    confirmButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    // A long way to pay gives way at its end, inside the button's rounded edges: the amount before
    // it is never cut.
    confirmButton->titleLabel().setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    shrinkText(confirmButton->titleLabel());
    confirmButton->setContentEdgeInsets({0, 16, 0, 16});
    confirmButton->layer().setCornerRadius(12);
    confirmButton->setEnabled(false);
    confirmButton->setTitle(std::string(waitingTitle));
    confirmButton->setBackgroundColor(AppColors::primary().withAlphaComponent(0.5));
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    confirmButton->addTarget(
        weakSelf, [this](ui::Control&) { confirmTapped(); }, ui::ControlEvent::TouchUpInside);
    contentView->addSubview(confirmButton);
    confirmButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(paymentMethodsView->snp().bottom).offset(30);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(50);
        // The only bottom edge tied to contentView. With the chain of tops running down from the
        // balance card it gives the column its height, and so the distance the page can scroll. A
        // section added below the button has to take this constraint over.
        make.bottom.equalToSuperview().offset(-40);
    });
}

// Without the amounts the page has nothing to buy: the failure and its retry take its place. Shown
// again (back from the web recharge centre, or a screen above), the page is read again quietly.
void RechargeViewController::setupLoading() {
    errorView->configure("充值功能暂时不可用");
    PlaceholderStack::centreOver(*view(), *view(), {errorView});
    // Once amountsKnown is set the page counts as having content. The loader's own failure toast
    // is turned off because tellFailures picks one message for the three reads.
    load.attach(*this, {.reload = [this] { loadRemoteData(); }, .hasContent = [this] { return amountsKnown; }},
                {.errorView = errorView,
                 .content = {scrollView},
                 .failureToast = false,
                 .readAgainWhenShown = true,
                 .refreshControl = refreshControl});
}

// ---- Payment methods ---------------------------------------------------------------------------

void RechargeViewController::renderPaymentMethods() {
    // Loops over a copy of the list, since removing a row changes the stack's own list during the
    // loop.
    for (const std::shared_ptr<ui::View>& row : std::vector(paymentStackView->arrangedSubviews())) {
        paymentStackView->removeArrangedSubview(*row);
        // Taking a view out of the arranged list leaves it a subview, so it has to be removed from
        // its parent as well, or old rows would stay on screen under the new ones.
        row->removeFromSuperview();
    }
    for (const PaymentMethodItem& method : paymentMethods) {
        std::shared_ptr<ui::Control> row = createPaymentRow(method);
        paymentStackView->addArrangedSubview(row);
        // The 44 is required, while the stack's 120 has low priority: two rows make 88 and are not
        // stretched, three make 132 and satisfy both.
        row->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(44); });
    }
}

std::shared_ptr<ui::Control> RechargeViewController::createPaymentRow(const PaymentMethodItem& method) {
    // There are three kinds of row. A store method that is enabled can be chosen; any other
    // enabled method can still be tapped, but leads to the web page; a disabled one is dimmed and
    // takes no taps.
    const bool usable = isStoreMethod(method) && method.isEnabled;
    // Compared by id, because selectedPayment is a copy and not a reference into the list.
    const bool marked = usable && selectedPayment && selectedPayment->id == method.id;

    auto row = std::make_shared<ui::Control>();
    row->setBackgroundColor(ui::Color::clear());
    row->setAlpha(method.isEnabled ? 1.0 : 0.4);
    row->setUserInteractionEnabled(method.isEnabled);
    row->setEnabled(method.isEnabled);
    row->setAccessibilityIdentifier("recharge.method." + std::to_string(method.id));
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The id is captured by value and not the method by reference: a reload replaces
    // paymentMethods, and a reference into the old list would dangle.
    row->addTarget(
        weakSelf, [this, id = method.id](ui::Control&) { paymentRowTapped(id); }, ui::ControlEvent::TouchUpInside);

    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(paymentSymbol(method)));
    icon->setTintColor(usable ? AppColors::primary() : AppColors::textTertiary());
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto name = std::make_shared<ui::Label>();
    name->setFont(ui::Font::systemFont(14));
    if (usable) name->setText(method.name);
    else name->setText(method.name + (method.isEnabled ? "(请前往网页端充值)" : "(暂不可用)"));
    // A way to pay that is turned off is drawn at 0.4 as a whole: its name in the plain text colour
    // still reads then (3:1); one for the web only stays whole, its name in the faint grey.
    name->setTextColor(usable || !method.isEnabled ? AppColors::textPrimary() : AppColors::textTertiary());
    auto mark = std::make_shared<ui::ImageView>(ui::Image::systemName(marked ? "checkmark.circle.fill" : "circle"));
    mark->setTintColor(marked ? AppColors::primary() : AppColors::textTertiary());
    auto divider = std::make_shared<ui::View>();
    divider->setBackgroundColor(AppColors::divider());
    // The parts have different pointer types, so the list's type is spelled out to convert them to
    // views. They must all be in the row before the constraints below tie one to another.
    for (const std::shared_ptr<ui::View>& part :
         std::initializer_list<std::shared_ptr<ui::View>>{icon, name, mark, divider})
        row->addSubview(part);

    icon->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{24, 24});
    });
    name->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(icon->snp().trailing).offset(12);
        make.centerY.equalToSuperview();
        // Keeps a long name, with its suffix, 8 clear of the mark.
        make.trailing.lessThanOrEqualTo(mark->snp().leading).offset(-8);
    });
    mark->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{20, 20});
    });
    divider->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(name->snp().leading);
        make.trailing.bottom.equalToSuperview();
        make.height.equalTo(0.5);
    });
    return row;
}

void RechargeViewController::paymentRowTapped(int64_t methodId) {
    // Looks the id up in the current list; a row whose method has gone since it was drawn does
    // nothing.
    const auto method = std::ranges::find(paymentMethods, methodId, &PaymentMethodItem::id);
    if (method == paymentMethods.end()) return;
    // Does not check isEnabled, as a disabled row takes no taps. Other methods leave the current
    // choice as it was and only offer the web page.
    if (isStoreMethod(*method)) {
        selectedPayment = *method;
        // A row's mark is fixed when the row is built, so moving it from the old choice to the new
        // one means building the rows again.
        renderPaymentMethods();
        updateConfirmButton();
        revealConfirmButton();
        return;
    }
    auto alert = ui::AlertController::make(
        "提示", "根据 App Store 规则,iOS App 内仅支持 Apple Pay。\n如需使用其他支付渠道,请前往网页端充值中心操作。",
        ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("知道了", ui::AlertActionStyle::Cancel));
    // The button runs later with a bare this, so the action goes through whileAlive, as do the
    // network, purchase and timer callbacks below.
    alert->addAction(
        ui::AlertAction::make("打开网页", ui::AlertActionStyle::Default,
                              whileAlive(*this, [this](ui::AlertAction&) { openExternalRechargePage(); })));
    present(alert, true);
}

void RechargeViewController::openExternalRechargePage() {
    // The base URL is read at the moment of the tap. If the link cannot be opened the user is
    // told, and stays on this page.
    if (!openWebLink(externalRechargeAddress(NetworkService::baseURL()))) Toast::showError("无法打开充值网页", *view());
}

void RechargeViewController::updateConfirmButton() {
    // The button is ready only when both choices exist. Whatever changes either of them must call
    // this afterwards, as the two show functions and the two tap handlers do; otherwise the title
    // could name a price or method other than the one confirmTapped will use.
    if (selectedAmount && selectedPayment) {
        confirmButton->setEnabled(true);
        confirmButton->setAlpha(1.0);
        confirmButton->setBackgroundColor(AppColors::primaryDark());
        confirmButton->setTitle("确认支付 " + priceText(selectedAmount->amount) + "(" + selectedPayment->name + ")");
        return;
    }
    confirmButton->setEnabled(false);
    confirmButton->setAlpha(0.5);
    confirmButton->setBackgroundColor(AppColors::primary().withAlphaComponent(0.5));
    confirmButton->setTitle(std::string(waitingTitle));
}

// The button closes the page, below the amounts and the methods: on a window shorter than the page
// it lies out of sight, and nothing else says where to pay. A choice of the user's that readies it
// brings it into view, with a gap under it (the page stays where it is when they are in view
// already); a load does not move the page.
void RechargeViewController::revealConfirmButton() {
    if (!confirmButton->isEnabled()) return;
    // A choice may just have rebuilt the method rows, which sets constraints but not yet frames.
    // Without this layout pass the button's old position would be used.
    view()->layoutIfNeeded();
    // scrollRectToVisible expects the scroll view's own coordinates, so the bounds are converted
    // first. The height then grows by 16: a button 50 tall asks for 66 to be visible.
    core::Rect shown = confirmButton->convertRectTo(confirmButton->bounds(), scrollView.get());
    shown.size.height += confirmButtonGap;
    scrollView->scrollRectToVisible(shown, true);
}

// ---- Loading -----------------------------------------------------------------------------------

// The three requests run side by side, each shown as it comes; a later load supersedes the reads
// of an earlier one still out, and the overlay (or the pull) ends once none is out. A failure keeps
// what was shown (a balance never read stays unknown); once the last answer is in, the load's
// failures are told in one toast (a quiet load's say nothing).
void RechargeViewController::loadRemoteData() {
    // Forgets what an earlier load noted, so a replaced load's failures are not told along with
    // this one's.
    loadFailures = {};
    NetworkService::getBalance(load.read(
        "balance",
        [this](BalanceInfoItem balance) {
            showBalance(balance.balance);
            // Every answer, good or bad, ends in tellFailures, because any of the three can be the
            // last to arrive.
            tellFailures();
        },
        [this](const NetworkError& error, bool quiet) { noteFailure(loadFailures.balance, error, quiet); }));
    NetworkService::getRechargeAmounts(load.read(
        "amounts",
        [this](std::vector<RechargeAmountItem> offered) {
            // Set for an empty list too: an answer without amounts is still an answer, and shows
            // the notice in the grid instead of the error page.
            amountsKnown = true;
            showAmounts(std::move(offered));
            tellFailures();
        },
        [this](const NetworkError& error, bool quiet) { noteFailure(loadFailures.amounts, error, quiet); }));
    NetworkService::getPaymentMethods(load.read(
        "methods",
        [this](std::vector<PaymentMethodItem> methods) {
            showPaymentMethods(std::move(methods));
            tellFailures();
        },
        [this](const NetworkError& error, bool quiet) { noteFailure(loadFailures.methods, error, quiet); }));
}

void RechargeViewController::noteFailure(std::optional<NetworkError>& slot, const NetworkError& error, bool quiet) {
    // A quiet failure is not stored but still reaches tellFailures. The field first keeps the
    // earliest failure: if the methods fail and then the amounts, it holds the methods' error, and
    // that is the reason shown when there are no amounts.
    if (!quiet) {
        slot = error;
        if (!loadFailures.first) loadFailures.first = error;
    }
    tellFailures();
}

// Without an amount the centre cannot be used, whatever failed first; else a balance that could
// not be read, or methods that could not and left none to choose.
void RechargeViewController::tellFailures() {
    if (load.isReading()) return;
    // Emptied as it is taken, so that a failure is told once.
    const LoadFailures failures = std::exchange(loadFailures, {});
    if (failures.first && amounts.empty()) load.toastFailure(messageAfter("充值功能暂时不可用:", *failures.first));
    else if (failures.balance) load.toastFailure(messageAfter("金币余额加载失败:", *failures.balance));
    else if (failures.methods && paymentMethods.empty())
        load.toastFailure(messageAfter("支付方式加载失败:", *failures.methods));
}

void RechargeViewController::showAmounts(std::vector<RechargeAmountItem> offered) {
    // Amounts of zero or less are dropped unless nothing else is offered: 0, 30, 50 becomes 30,
    // 50, while a lone 0 stays. The filter copies, so offered is still whole when it is needed as
    // the fallback.
    std::vector<RechargeAmountItem> positive;
    std::ranges::copy_if(offered, std::back_inserter(positive), [](const auto& a) { return a.amount > 0; });
    amounts = positive.empty() ? std::move(offered) : std::move(positive);
    // A choice made before a pull stands while its amount is still on offer.
    if (selectedAmount) {
        // The choice is replaced by the new item with the same id, not just kept, so a changed
        // price or bonus reaches the button and the order. If the id is gone the choice is
        // cleared, and the button is disabled below.
        const auto still = std::ranges::find(amounts, selectedAmount->id, &RechargeAmountItem::id);
        selectedAmount = still == amounts.end() ? std::nullopt : std::optional<RechargeAmountItem>(*still);
    }
    coinCollectionView->reloadData();
    // The height has to follow the number of amounts at once, since the grid cannot scroll to rows
    // that do not fit.
    coinGridHeight->setConstant(gridHeight(amounts.size()));
    amountsNoticeLabel->setText("暂无可选的充值金额");
    amountsNoticeLabel->setHidden(!amounts.empty());
    updateConfirmButton();
}

void RechargeViewController::showPaymentMethods(std::vector<PaymentMethodItem> methods) {
    // A successful but empty answer is treated as offering Apple Pay alone, so the page still has
    // a method to show.
    if (methods.empty()) methods.push_back(PaymentMethodItem::make(1, "Apple Pay", true, 0));
    paymentMethods = std::move(methods);
    // Picks in three steps: the method chosen before, if it is still enabled and a store method;
    // else the first enabled store method; else the first enabled one. With WeChat and Apple Pay
    // both enabled and nothing chosen, Apple Pay is taken even if WeChat comes first. The
    // iterators point into paymentMethods, so the new list must be in place before the search.
    const auto chosen = selectedPayment ? std::ranges::find_if(paymentMethods,
                                                               [&](const auto& m) {
                                                                   return m.id == selectedPayment->id && m.isEnabled &&
                                                                          isStoreMethod(m);
                                                               })
                                        : paymentMethods.end();
    auto preferred = chosen;
    if (preferred == paymentMethods.end())
        preferred = std::ranges::find_if(paymentMethods, [](const auto& m) { return m.isEnabled && isStoreMethod(m); });
    if (preferred == paymentMethods.end())
        preferred = std::ranges::find_if(paymentMethods, &PaymentMethodItem::isEnabled);
    // Copies the item from the new list, so a renamed method also shows its new name on the
    // button.
    if (preferred != paymentMethods.end()) selectedPayment = *preferred;
    renderPaymentMethods();
    updateConfirmButton();
}

void RechargeViewController::showBalance(double balance) {
    // NaN or infinity is not converted to coins; wholeNumberText writes it instead.
    if (!std::isfinite(balance)) {
        balanceLabel->setText(wholeNumberText(balance));
        return;
    }
    // The balance is money; the card counts it in the coins the grid sells.
    core::NumberFormatter formatter;
    formatter.setNumberStyle(core::NumberFormatter::Style::decimal);
    // Coins are shown whole, without decimals.
    formatter.setMaximumFractionDigits(0);
    balanceLabel->setText(formatter.format(Recharge::coinsInBalance(balance)));
}

// ---- Amount grid -------------------------------------------------------------------------------

int RechargeViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(amounts.size());
}

std::shared_ptr<ui::CollectionViewCell> RechargeViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                              ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<CoinPackageCell>(
        collectionView.dequeueReusableCell(CoinPackageCell::reuseIdentifier, indexPath));
    const auto item = static_cast<std::size_t>(indexPath.item());
    // A cell must be returned even for an index outside the list, so one is dequeued first and
    // left unconfigured. The sign is tested on the original index, because a negative value
    // becomes a huge one in the unsigned cast.
    if (indexPath.item() < 0 || item >= amounts.size()) return cell;
    const RechargeAmountItem& amount = amounts[item];
    // The cell gets coins as well as the price: both the coins and the bonus are worked out from
    // the server's item by the Recharge helpers.
    const CoinPackage package{amount.id, Recharge::coinsForAmount(amount.amount), amount.amount,
                              Recharge::bonusCoins(amount.bonus)};
    cell->configure(package, selectedAmount && selectedAmount->id == amount.id);
    return cell;
}

ui::Size RechargeViewController::sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout&,
                                               ui::IndexPath) {
    // Two side insets and two gaps make 32 + 24 = 56. A grid 375 wide leaves 319, about 106.3 for
    // each of the three cells. Before the first layout the width is 0 and the result would be
    // negative, so it is held at 0.
    const double gaps = 2 * coinSideInset + (coinColumns - 1) * coinSpacing;
    return {std::max(0.0, (collectionView.bounds().size.width - gaps) / coinColumns), coinCellHeight};
}

void RechargeViewController::didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    const auto item = static_cast<std::size_t>(indexPath.item());
    if (indexPath.item() < 0 || item >= amounts.size()) return;
    // A copy, so the choice outlives a reload of the list; showAmounts then matches it again by
    // id.
    selectedAmount = amounts[item];
    // Redraws the cells, so the old choice loses its highlight as the new one gains it.
    collectionView.reloadData();
    updateConfirmButton();
    revealConfirmButton();
}

// ---- Order, purchase and polling ---------------------------------------------------------------

void RechargeViewController::confirmTapped() {
    if (!selectedAmount || !selectedPayment) return;
    // The choices are copied at the tap, because a reload can change the members while the order
    // is being created. The purchase must use the same amount and method as the order.
    const RechargeAmountItem amount = *selectedAmount;
    const PaymentMethodItem method = *selectedPayment;
    // Checked before anything is sent, so no order is created for a method that cannot be paid
    // here.
    if (!isStoreMethod(method)) {
        Toast::showWarning("该支付方式不支持 App 内使用", *view());
        return;
    }
    // The overlay and the disabled button last through both the order request and the purchase,
    // which keeps a second tap from creating another order. Both ways out, a failed order here and
    // purchaseReported, must undo the two together.
    loadingView().show();
    confirmButton->setEnabled(false);
    NetworkService::createRechargeOrder(
        amount.id, method.id, whileAlive(*this, [this, amount, method](Result<RechargeOrderItem> result) {
            if (!result) {
                loadingView().hide();
                confirmButton->setEnabled(true);
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            const RechargeOrderItem order = *result;
            Toast::showInfo("订单创建成功,正在调起 Apple Pay…", *view());
            // The order comes first because its id goes along with the purchase. The product
            // identifier is made from the amount and method copied at the tap.
            StoreKitIAPService::shared().purchase(
                PaymentMethodItem::iapProductIdentifier(amount.amount, method.name), amount.amount, order.id,
                whileAlive(*this, [this, order](IAPPurchaseResult purchase) { purchaseReported(order, purchase); }));
        }));
}

void RechargeViewController::purchaseReported(const RechargeOrderItem& order, const IAPPurchaseResult& result) {
    // Comes before the switch, so the page can be used again whatever the outcome was.
    loadingView().hide();
    confirmButton->setEnabled(true);
    switch (result.outcome) {
    case IAPPurchaseResult::Outcome::success:
        Toast::showSuccess("支付成功,正在到账…", *view());
        // A successful payment is not yet a credited one: the message says the coins are on their
        // way, and only a completed order found by the poll reports the recharge as done.
        pollOrderUntilFinish(order.id);
        break;
    case IAPPurchaseResult::Outcome::failed: Toast::showError("支付失败:" + result.message, *view()); break;
    case IAPPurchaseResult::Outcome::userCancelled: Toast::showInfo("已取消支付", *view()); break;
    case IAPPurchaseResult::Outcome::deferred:
        Toast::showInfo("支付待审批(如家人共享),完成后会自动到账", *view());
        // A purchase awaiting approval is polled the same way. If approval takes longer than the
        // poll lasts, pollTick ends it with a hint to look in the order list.
        pollOrderUntilFinish(order.id);
        break;
    }
}

void RechargeViewController::pollOrderUntilFinish(int64_t orderId) {
    // Comes before poll.begin, because stopPolling cancels the current ticket and would end the
    // new poll as well. It also keeps a single timer running when a second purchase follows the
    // first.
    stopPolling();
    pollTicks = 0;
    const uint64_t ticket = poll.begin();
    // Noted at the start, so each tick can tell whether the same session is still signed in.
    const uint64_t session = CacheService::shared().sessionGeneration();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    pollingTimer = core::Timer::scheduledTimer(
        pollInterval, true, weakSelf,
        whileAlive(*this, [this, orderId, ticket, session](core::Timer&) { pollTick(orderId, ticket, session); }));
}

void RechargeViewController::pollTick(int64_t orderId, uint64_t ticket, uint64_t session) {
    // The ticket tells this poll from a later one, which has a timer of its own; the null timer
    // shows that polling has stopped altogether.
    if (!poll.isCurrent(ticket) || !pollingTimer) return;
    // The order is the session's that bought it: once that session has ended, nothing more is
    // asked of it, least of all with the next session's token.
    if (session != CacheService::shared().sessionGeneration()) {
        stopPolling();
        return;
    }
    // Counts before comparing, so the last tick gives up and does not ask: with a limit of 3,
    // ticks 1 and 2 send a request and tick 3 shows the warning. The first request goes out one
    // interval after the poll starts.
    if (++pollTicks >= pollTickLimit) {
        stopPolling();
        Toast::showWarning("支付结果未返回,请到订单列表查看状态", *view());
        return;
    }
    NetworkService::getRechargeOrderStatus(orderId,
                                           whileAlive(*this, [this, ticket, orderId](Result<RechargeOrderItem> result) {
                                               // A failed request is passed over without a message;
                                               // the next tick asks again, and the tick limit
                                               // bounds how long that goes on.
                                               if (result) statusArrived(ticket, orderId, *result);
                                           }));
}

// A reply of a poll that has ended or been replaced changes nothing, and neither does one that
// names another order: only this order's own state counts.
void RechargeViewController::statusArrived(uint64_t ticket, int64_t orderId, const RechargeOrderItem& order) {
    // Ticks do not wait for earlier replies, so several may be out at once. The first that finds
    // the order finished stops the poll, and the rest are dropped here, so the user sees one
    // result.
    if (!poll.isCurrent(ticket) || !pollingTimer || order.id != orderId) return;
    // Any state other than completed or cancelled leaves the timer running.
    if (order.status == RechargeStatus::completed) {
        stopPolling();
        Toast::showSuccess("充值成功", *view());
        // Newer than any read still out, whose replies are dropped: the credited balance shows.
        load.readAgain();
    } else if (order.status == RechargeStatus::cancelled) {
        stopPolling();
        Toast::showError("支付失败", *view());
    }
}

// Can be called with no poll running, as it is before each new one. Invalidating stops further
// ticks, while clearing the timer and cancelling the ticket make pollTick and statusArrived ignore
// whatever is still on its way.
void RechargeViewController::stopPolling() {
    if (pollingTimer) pollingTimer->invalidate();
    pollingTimer.reset();
    poll.cancel();
}
