/*
 * Runs the wallet page: a gradient card with balance and points, a row of action buttons and a
 * list of recent recharges, all in one scrolling column. viewDidLoad builds the views and then
 * starts two independent reads, whose answers are written straight into those views. The flags
 * balanceKnown and recordsKnown note which read has ever succeeded, and decide whether a failure
 * may replace the page or must leave it standing. Recharge records are turned into rows kept in
 * records, from which the table callbacks draw, and the list's height is set by hand to fit them.
 */
#include "Views/Wallet/WalletViewController.h"

#include <optional>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Coins.h"
#include "Navigation/Screens/Settings.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Utils/NumberText.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Wallet/WalletRecordCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using Wallet::WalletRecordCell;
using Wallet::WalletRecordItem;

namespace {

// A balance not read yet, or that could not be read, is unknown, not zero.
constexpr const char* unknownBalanceText = "--";
constexpr const char* unknownPointsText = "-- 积分";
// The first notice is for a read that succeeded and brought no rows, the second for a read that
// failed before any had succeeded.
constexpr const char* noRecordsText = "暂无交易记录";
constexpr const char* recordsFailedText = "交易记录加载失败，下拉刷新重试";
// The room the notice takes in the list's place.
constexpr double noticeHeight = 44;

// The labels lie on the gradient, so they are white and differ in opacity: 1 for the figures, a
// little less for the captions.
std::shared_ptr<ui::Label> makeCardLabel(const char* text, double size, ui::FontWeight weight, double whiteAlpha) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(ui::Color::white().withAlphaComponent(whiteAlpha));
    return label;
}

// Ends in the same unit as unknownPointsText, so that just the "--" gives way to a number when the
// points arrive.
std::string pointsText(int64_t points) { return std::to_string(points) + " 积分"; }

} // namespace

// Creates the objects and no more. The wiring that needs shared_from_this or weak_from_this waits
// for viewDidLoad, because no shared_ptr owns the controller yet while its constructor runs.
WalletViewController::WalletViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      balanceCard(std::make_shared<ui::View>()),
      gradientLayer(ui::GradientLayer::make()),
      balanceLabel(makeCardLabel(unknownBalanceText, 40, ui::FontWeight::Bold, 1)),
      pointsLabel(makeCardLabel(unknownPointsText, 18, ui::FontWeight::Semibold, 1)),
      actionsStackView(std::make_shared<ui::StackView>()),
      recordsTableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      recordsNoticeLabel(std::make_shared<ui::Label>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      errorView(std::make_shared<ErrorView>()) {}

WalletViewController::~WalletViewController() = default;

void WalletViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Has to come before loadData, whose handlers write to the labels and to the recordsHeight
    // constraint, and whose reads go through the loader attached in setupLoading.
    setupUI();
    loadData();
}

// The card's gradient follows the card, whatever size the page gives it.
void WalletViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // A sublayer is not resized by the layout constraints, so its frame is set after each layout
    // pass. It takes the card's bounds, not its frame, because it is placed in the card's own
    // coordinates.
    gradientLayer->setFrame(balanceCard->bounds());
}

// ---- Layout ------------------------------------------------------------------------------------

void WalletViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("我的钱包");
    // The order counts: the buttons are constrained to the card and the records section to the
    // buttons, so each part must already be in the column when the next is set up. The loader
    // comes last, as it is given the scroll view and the refresh control.
    setupScrollView();
    setupBalanceCard();
    setupActionButtons();
    setupRecordsSection();
    setupLoading();
}

void WalletViewController::setupScrollView() {
    ui::View& root = *view();
    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *contentView);
    // Lets the page be pulled even when its content is shorter than the screen; otherwise a wallet
    // with few rows could not be refreshed by hand.
    scrollView->setAlwaysBounceVertical(true);
    scrollView->snp().makeConstraints(
        [&](ui::ConstraintMaker& make) { make.edges.equalTo(root.safeAreaLayoutGuide()); });
    // The whole page is pulled to load again (see setupLoading).
    refreshControl->setTintColor(AppColors::primary());
    scrollView->setRefreshControl(refreshControl);
}

void WalletViewController::setupBalanceCard() {
    contentView->addSubview(balanceCard);
    balanceCard->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(180);
    });
    gradientLayer->setColors({AppColors::primaryDark(), AppColors::accentPurple()}); // a fill under white text
    // The points are fractions of the layer's size, so the colours run from the top left corner to
    // the bottom right at any card size.
    gradientLayer->setStartPoint({0, 0});
    gradientLayer->setEndPoint({1, 1});
    // The gradient rounds its own corners, since the card is not set to clip what lies within it.
    gradientLayer->setCornerRadius(20);
    // Index 0 puts the gradient beneath the layers of the labels and the button.
    balanceCard->layer().insertSublayer(gradientLayer, 0);

    // Strong enough to read across the whole gradient (0.8 and 0.7 faded into its middle).
    auto balanceCaption = makeCardLabel("账户余额", 14, ui::FontWeight::Regular, 0.9);
    auto pointsCaption = makeCardLabel("积分余额", 12, ui::FontWeight::Regular, 0.85);
    // A balance too long for the card shrinks rather than running under the button.
    balanceLabel->setAdjustsFontSizeToFitWidth(true);
    // At a scale of 0.4 the 40 point figure goes no lower than 16 points.
    balanceLabel->setMinimumScaleFactor(0.4);
    auto rechargeButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    rechargeButton->setTitle("充值");
    rechargeButton->setBackgroundColor(ui::Color::white());
    rechargeButton->setTitleColor(AppColors::primaryDark());
    rechargeButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Semibold));
    // Half the button's height of 40, which rounds its ends fully.
    rechargeButton->layer().setCornerRadius(20);
    // The page holds the button through its views, so a strong pointer to the page as target would
    // form a cycle and keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    rechargeButton->addTarget(
        weakSelf, [this](ui::Control&) { rechargeTapped(); }, ui::ControlEvent::TouchUpInside);
    // Labels and a button are mixed, so the list names their common view type. Adding them all
    // first lets the constraints below refer to any of them.
    for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
             balanceCaption, balanceLabel, pointsCaption, pointsLabel, rechargeButton})
        balanceCard->addSubview(part);

    balanceCaption->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.top.leading.equalToSuperview().offset(20); });
    balanceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(balanceCaption->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(20);
        // This limit gives the balance an edge to shrink against; without it a long figure would
        // simply grow past the card.
        make.trailing.lessThanOrEqualToSuperview().offset(-20);
    });
    pointsCaption->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(balanceLabel->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(20);
    });
    pointsLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(pointsCaption->snp().bottom).offset(4);
        make.leading.equalToSuperview().offset(20);
        // The button sits on the same line as the points, so the points have to end 12 points
        // before it.
        make.trailing.lessThanOrEqualTo(rechargeButton->snp().leading).offset(-12);
    });
    rechargeButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-20);
        make.centerY.equalTo(pointsLabel->snp().centerY);
        make.size.equalTo(core::Size{80, 40});
    });
}

void WalletViewController::setupActionButtons() {
    actionsStackView->setAxis(ui::LayoutAxis::Horizontal);
    // The buttons share the width left after the gaps. On a page 375 points wide the row has 375 -
    // 32 = 343, less three gaps of 12 leaves 307, so each of the four is 76.75 wide.
    actionsStackView->setDistribution(ui::StackView::Distribution::FillEqually);
    actionsStackView->setSpacing(12);
    contentView->addSubview(actionsStackView);
    actionsStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(balanceCard->snp().bottom).offset(20);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(80);
    });
    // Ties a symbol and a title to the method a tap runs. Another button needs just another entry,
    // and the equal distribution makes room for it.
    struct Action {
        const char* icon;
        const char* title;
        void (WalletViewController::*action)();
    };
    const Action actions[] = {
        {"arrow.down.circle.fill", "充值", &WalletViewController::rechargeTapped},
        {"arrow.up.circle.fill", "提现", &WalletViewController::withdrawTapped},
        {"doc.text.fill", "账单", &WalletViewController::billsTapped},
        {"creditcard.fill", "银行卡", &WalletViewController::bankCardsTapped},
    };
    for (const Action& action : actions)
        actionsStackView->addArrangedSubview(createActionButton(action.icon, action.title, action.action));
}

// Builds a button from a symbol over a caption, laid out as subviews in place of the button's own
// title, and ties its tap to the given member function.
std::shared_ptr<ui::Button> WalletViewController::createActionButton(const std::string& icon, const std::string& title,
                                                                     void (WalletViewController::*action)()) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setBackgroundColor(AppColors::surface());
    button->layer().setCornerRadius(12);
    auto iconView = std::make_shared<ui::ImageView>(ui::Image::systemName(icon));
    iconView->setTintColor(AppColors::primary());
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto label = std::make_shared<ui::Label>();
    label->setText(title);
    label->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    label->setTextColor(AppColors::textPrimary());
    button->addSubview(iconView);
    button->addSubview(label);
    iconView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.centerX.equalToSuperview();
        make.size.equalTo(core::Size{24, 24});
    });
    label->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(iconView->snp().bottom).offset(6);
        make.centerX.equalToSuperview();
    });
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The member pointer is captured by value, because the table it came from is local to
    // setupActionButtons and gone by the time of a tap.
    button->addTarget(
        weakSelf, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

void WalletViewController::setupRecordsSection() {
    auto sectionTitle = std::make_shared<ui::Label>();
    sectionTitle->setText("近期交易");
    sectionTitle->setFont(ui::Font::boldSystemFont(18));
    sectionTitle->setTextColor(AppColors::textPrimary());
    contentView->addSubview(sectionTitle);
    sectionTitle->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(actionsStackView->snp().bottom).offset(24);
        make.leading.equalToSuperview().offset(16);
    });

    // shared_from_this needs a shared_ptr that already owns the page, which is why this is not
    // done in the constructor. The table is given weak pointers, so it does not keep the page that
    // holds it alive.
    auto self = std::static_pointer_cast<WalletViewController>(shared_from_this());
    recordsTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    recordsTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // cellForRowAt casts the cells it dequeues under this identifier to WalletRecordCell, so the
    // class registered here and the cast there must stay the same.
    recordsTableView->registerClass<WalletRecordCell>(WalletRecordCell::reuseIdentifier);
    recordsTableView->setBackgroundColor(ui::Color::clear());
    recordsTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // showRecords multiplies this same constant by the number of rows to size the list, so the
    // rows must not be given another height here alone.
    recordsTableView->setRowHeight(rowHeight);
    // The page scrolls; the list within it does not.
    recordsTableView->setScrollEnabled(false);
    contentView->addSubview(recordsTableView);
    recordsTableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(sectionTitle->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview();
        // The list closes the chain of constraints from the top of the column to its bottom, and
        // so gives the column the height the page scrolls over.
        make.bottom.equalToSuperview().offset(-20);
    });
    // A list that does not scroll has to be as tall as its rows. It starts at zero, taking no room
    // until the first answer or failure sets the height, and the constraint is kept in
    // recordsHeight for that purpose.
    recordsHeight = recordsTableView->heightAnchor().constraintEqualToConstant(0);
    recordsHeight->setActive(true);

    recordsNoticeLabel->setFont(ui::Font::systemFont(14));
    recordsNoticeLabel->setTextColor(AppColors::textSecondary());
    recordsNoticeLabel->setTextAlignment(ui::TextAlignment::Center);
    recordsNoticeLabel->setNumberOfLines(0);
    recordsNoticeLabel->setHidden(true);
    contentView->addSubview(recordsNoticeLabel);
    recordsNoticeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // The notice lies over the top of the list rather than below it. That works because it is
        // shown just when there are no rows, with the list's height set to noticeHeight to make
        // room.
        make.top.equalTo(recordsTableView->snp().top);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(noticeHeight);
    });
}

// A load that brought neither the balance nor a row leaves nothing the page could show: the
// failure and its retry take the page's place. Back from a screen above (a recharge made, the
// records read), the card and the rows are read again, quietly: what shows stays until the answers
// replace it.
void WalletViewController::setupLoading() {
    errorView->configure("钱包数据加载失败");
    PlaceholderStack::centreOver(*view(), *view(), {errorView});
    // Either flag counts as content, so when the balance arrives and the records fail, the card
    // stays and the failure is told in the list's place. The loader's own toast is off because
    // tellFailure words the message and sees to it that two failed reads do not give two toasts.
    load.attach(*this,
                {.reload = [this] { refreshData(); }, .hasContent = [this] { return balanceKnown || recordsKnown; }},
                {.errorView = errorView,
                 .content = {scrollView},
                 .failureToast = false,
                 .readAgainWhenShown = true,
                 .refreshControl = refreshControl});
}

// ---- Actions -----------------------------------------------------------------------------------

void WalletViewController::rechargeTapped() {
    // The page may not be in a navigation stack, in which case the pointer is null and the tap
    // does nothing.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(Screens::makeRecharge(), true);
}

void WalletViewController::billsTapped() {
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(Screens::makeRechargeRecords(), true);
}

void WalletViewController::withdrawTapped() {
    // Withdrawal has no screen of its own here: the alert explains what is required and offers the
    // way to customer service.
    presentContactAlert("钱包提现", "提现需要完成实名认证并绑定收款账户。请联系客服开通。", "取消");
}

void WalletViewController::bankCardsTapped() {
    presentContactAlert("银行卡管理", "首次绑定需完成实名认证并进行短信校验。请联系客服指导绑卡流程。", "知道了");
}

// An explanation with a way to the help page; the wallet may be gone by the time it is chosen.
void WalletViewController::presentContactAlert(const std::string& title, const std::string& message,
                                               const std::string& cancelTitle) {
    auto alert = ui::AlertController::make(title, message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make(cancelTitle, ui::AlertActionStyle::Cancel));
    alert->addAction(
        ui::AlertAction::make("联系客服", ui::AlertActionStyle::Default, whileAlive(*this, [this](ui::AlertAction&) {
                                  // The navigation controller is looked up when the action is
                                  // chosen, not when the alert is made, so a page that has left
                                  // its stack meanwhile is handled by the null test.
                                  if (ui::NavigationController* navigation = navigationController())
                                      navigation->pushViewController(Screens::makeCustomerService(), true);
                              })));
    present(alert, true);
}

void WalletViewController::refreshData() { loadData(); }

// ---- Loading -----------------------------------------------------------------------------------

// The balance and page 1 of the records, side by side, each shown as it comes. A later load
// supersedes the reads of an earlier one still out; the overlay (or the pull) ends once no read is
// out. A failure keeps what was shown: a balance never read stays unknown, and rows never read say
// that they could not be.
void WalletViewController::loadData() {
    // Cleared before the reads go out, because their failure handlers test it. Each load can thus
    // tell of a failure once, even if an earlier load has already done so.
    failureTold = false;
    NetworkService::getBalance(load.read(
        "balance",
        [this](BalanceInfoItem balance) {
            // Set on success alone and not reset by a later failure, so a balance once shown stays
            // on the card when a refresh fails.
            balanceKnown = true;
            balanceLabel->setText(priceText(balance.balance));
            pointsLabel->setText(pointsText(balance.points));
        },
        [this](const NetworkError& error, bool quiet) { tellFailure(error, quiet); }));

    // Asks for the first 20 records at most, and no further page is read here; billsTapped opens
    // the records screen.
    NetworkService::getRechargeRecords(1, 20,
                                       load.read(
                                           "records",
                                           [this](std::vector<RechargeRecordItem> read) {
                                               // Records are turned into rows in the order they
                                               // arrived, before anything on the page changes.
                                               // showRecords then swaps in the whole list, so rows
                                               // from two answers are never mixed.
                                               std::vector<WalletRecordItem> rows;
                                               rows.reserve(read.size());
                                               for (const RechargeRecordItem& record : read)
                                                   rows.push_back(Wallet::walletRecord(record));
                                               // An empty answer counts as known too. If a later
                                               // refresh fails, the page goes on saying that there
                                               // are no records rather than that they could not be
                                               // read.
                                               recordsKnown = true;
                                               showRecords(std::move(rows));
                                           },
                                           [this](const NetworkError& error, bool quiet) {
                                               // Before any success the table has no rows, so its
                                               // place can be given to the failure notice. After
                                               // one, the rows or the empty notice stay as they
                                               // are. The notice is set even when the failure is
                                               // quiet, since quiet only holds back the toast.
                                               if (!recordsKnown) {
                                                   recordsNoticeLabel->setText(recordsFailedText);
                                                   recordsNoticeLabel->setHidden(false);
                                                   recordsHeight->setConstant(noticeHeight);
                                               }
                                               tellFailure(error, quiet);
                                           }));
}

void WalletViewController::tellFailure(const NetworkError& error, bool quiet) {
    // A quiet failure returns before the flag is set, so it does not use up the one message of
    // this load. When both reads of an ordinary load fail, the first to fail raises the toast and
    // the second stops here.
    if (quiet || failureTold) return;
    failureTold = true;
    load.toastFailure(messageAfter("钱包数据加载失败:", error));
}

void WalletViewController::showRecords(std::vector<WalletRecordItem> rows) {
    // The rows are replaced before reloadData, because the table asks numberOfRowsInSection and
    // cellForRowAt, which both read records.
    records = std::move(rows);
    recordsTableView->reloadData();
    // The text is set even when the notice is about to be hidden, so the words of an earlier
    // failed read cannot come back with an empty list.
    recordsNoticeLabel->setText(noRecordsText);
    recordsNoticeLabel->setHidden(!records.empty());
    // With no rows the height is the notice's 44 points; with three it is 3 * rowHeight. Since the
    // list itself does not scroll, a height left too small would cut off the last rows.
    recordsHeight->setConstant(records.empty() ? noticeHeight : rowHeight * static_cast<double>(records.size()));
}

// ---- Table -------------------------------------------------------------------------------------

int WalletViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(records.size()); }

std::shared_ptr<ui::TableViewCell> WalletViewController::cellForRowAt(ui::TableView& tableView,
                                                                      ui::IndexPath indexPath) {
    // The downcast is unchecked and rests on the class registered for this identifier in
    // setupRecordsSection.
    auto cell = std::static_pointer_cast<WalletRecordCell>(
        tableView.dequeueReusableCell(WalletRecordCell::reuseIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // An index outside the rows held now is not read: the cell is returned without being
    // configured. The sign is tested as well because a negative index turns into a huge number
    // when cast to size_t.
    if (indexPath.row >= 0 && row < records.size()) cell->configure(records[row]);
    return cell;
}

void WalletViewController::didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    // A row leads nowhere, so a tap just has its selection taken back.
    tableView.deselectRow(indexPath, true);
}
