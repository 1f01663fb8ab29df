/*
 * Builds a help page from fixed content and turns taps on it into an alert, a toast or a link
 * handed to the system. viewDidLoad lays out the header and the table first, then fills the
 * question and contact lists and reloads. From then on the table's callbacks read those two lists
 * by section and row, so the lists are the state that drawing and tapping share. A tapped question
 * opens its answer, while a tapped contact row is told apart by its title. Both lists are written
 * in one place and kept for the life of the page.
 */
#include "Views/CustomerService/CustomerServiceViewController.h"

#include <algorithm>
#include <cctype>

#include "Constants/AppColors.h"
#include "Views/Common/Toast.h"
#include "Views/CustomerService/CustomerServiceCells.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/system/Application.h"

using CustomerService::ContactMethod;
using CustomerService::CustomerServiceCell;
using CustomerService::FAQCell;
using CustomerService::FAQItem;
using CustomerService::Section;

namespace {

// Shared by the header's button and the online row of the table, so both ways in answer with the
// same words.
constexpr const char* onlineServiceMessage = "正在连接在线客服...";

// Keeps the digits in their order and drops everything else, a leading plus sign included: the 12
// characters of "400-860-2580" become the 10 of "4008602580". Text without a digit gives an empty
// string.
std::string digitsOf(const std::string& text) {
    std::string digits;
    // The predicate takes an unsigned char because std::isdigit is undefined for negative values,
    // which the bytes of non-ASCII text can be where char is signed.
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](unsigned char c) { return std::isdigit(c) != 0; });
    return digits;
}

} // namespace

// The views exist from construction on, but nothing is wired here: shared_from_this and
// weak_from_this work only once a shared_ptr owns the controller, so the wiring waits for
// viewDidLoad.
CustomerServiceViewController::CustomerServiceViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::InsetGrouped)),
      headerView(std::make_shared<ui::View>()),
      serviceTimeLabel(std::make_shared<ui::Label>()) {}

CustomerServiceViewController::~CustomerServiceViewController() = default;

void CustomerServiceViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The layout comes before the data because loadData ends with a reload, which needs the data
    // source and the cell classes that setupTableView registers.
    setupUI();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void CustomerServiceViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("客服帮助");
    // The header is filled and given its frame before setupTableView hands it to the table.
    setupHeaderView();
    setupTableView();
}

void CustomerServiceViewController::setupHeaderView() {
    headerView->setBackgroundColor(AppColors::surface());
    // The frame fixes the height. The constraints below take 20 + 8 + 20 + 44 + 20 = 112 of the
    // 160 points, which leaves 48 for the title and the line of hours; larger fonts or another
    // line need a taller frame.
    headerView->setFrame({0, 0, view()->bounds().width(), 160});

    auto titleLabel = std::make_shared<ui::Label>();
    titleLabel->setText("在线客服");
    titleLabel->setFont(ui::Font::boldSystemFont(18));
    titleLabel->setTextColor(AppColors::textPrimary());
    headerView->addSubview(titleLabel);
    titleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(20);
        make.leading.equalToSuperview().offset(16);
    });

    serviceTimeLabel->setText("服务时间：周一至周日 9:00-24:00");
    serviceTimeLabel->setFont(ui::Font::systemFont(14));
    serviceTimeLabel->setTextColor(AppColors::textSecondary());
    headerView->addSubview(serviceTimeLabel);
    serviceTimeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(8);
        make.leading.equalToSuperview().offset(16);
    });

    auto consultButton = std::make_shared<ui::Button>(ui::ButtonType::System);
    consultButton->setTitle("立即咨询");
    consultButton->setTitleColor(ui::Color::white());
    consultButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    consultButton->setBackgroundColor(AppColors::primaryDark());
    consultButton->layer().setCornerRadius(20);
    headerView->addSubview(consultButton);
    consultButton->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.top.equalTo(serviceTimeLabel->snp().bottom).offset(20);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
        make.height.equalTo(44);
        make.bottom.equalToSuperview().offset(-20);
    });
    // The button sits in a view this controller owns. A weak target and a bare this in the action
    // keep the button from owning the controller in return, which would be a cycle that never
    // frees either.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    consultButton->addTarget(
        weakSelf, [this](ui::Control&) { onlineServiceTapped(); }, ui::ControlEvent::TouchUpInside);
}

void CustomerServiceViewController::setupTableView() {
    tableView->setBackgroundColor(AppColors::background());
    // shared_from_this yields the base controller's pointer, so it is cast back to this class,
    // which implements both table interfaces. The controller must already be owned by a
    // shared_ptr. The table receives weak pointers, since the controller itself holds the table
    // strongly.
    auto self = std::static_pointer_cast<CustomerServiceViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // cellForRowAt casts the dequeued cells without a check, so each identifier has to stay
    // registered with the class it is cast to there.
    tableView->registerClass<FAQCell>(FAQCell::reuseIdentifier);
    tableView->registerClass<CustomerServiceCell>(CustomerServiceCell::reuseIdentifier);
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setTableHeaderView(headerView);
    view()->addSubview(tableView);
    tableView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

// Assigns both lists whole, so calling it again would replace the rows and not double them. A row
// is an item's position in its list; the ids take no part in finding it.
void CustomerServiceViewController::loadData() {
    commonQuestions = {
        {1, "如何修改密码？", "进入「我的-设置-账户安全-修改密码」进行修改。"},
        {2, "如何联系客服？", "您可以通过在线客服、电话或邮箱联系我们。"},
        {3, "积分如何获取？", "每日签到、完成任务、购买商品都可获得积分。"},
        {4, "如何成为认证用户？", "进入「认证中心」提交认证申请，通过审核后即可获得认证。"},
        {5, "订单如何退款？", "进入「我的订单」找到对应订单，点击退款申请即可。"},
    };
    // These titles are also the keys handleContact compares with. Rewording one here without the
    // same change there leaves its row visible but dead to taps.
    contactMethods = {
        {1, "在线客服", "bubble.left.fill", "工作日 9:00-24:00"},
        {2, "电话客服", "phone.fill", supportPhone},
        {3, "邮箱反馈", "envelope.fill", supportEmail},
    };
    // Comes after both lists are filled, so that the table counts and draws the new rows.
    tableView->reloadData();
}

// ---- Actions -----------------------------------------------------------------------------------

void CustomerServiceViewController::onlineServiceTapped() { Toast::showInfo(onlineServiceMessage, *view()); }

// The single action is made without a handler, as there is nothing to do once the answer has been
// read.
void CustomerServiceViewController::showFAQDetail(const FAQItem& item) {
    auto alert = ui::AlertController::make(item.question, item.answer, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("知道了", ui::AlertActionStyle::Default));
    present(alert, true);
}

// Matches the title exactly, and a title that fits no branch does nothing. The number and the mail
// address come from the class constants, not from the row's subtitle, so changing a subtitle alone
// does not change where the tap leads.
void CustomerServiceViewController::handleContact(const ContactMethod& method) {
    if (method.title == "在线客服") Toast::showInfo(onlineServiceMessage, *view());
    else if (method.title == "电话客服") openLink(std::string("tel://") + digitsOf(supportPhone));
    else if (method.title == "邮箱反馈") openLink(std::string("mailto:") + supportEmail);
}

void CustomerServiceViewController::openLink(const std::string& link) {
    // A link that does not parse is ignored; the system says nothing when it cannot call or mail.
    if (auto url = core::URL::parse(link)) ui::Application::shared().open(*url);
}

// ---- Table -------------------------------------------------------------------------------------

int CustomerServiceViewController::numberOfSections(ui::TableView&) { return 2; }

// Counts come from the same lists that cellForRowAt indexes, so both agree after a reload. Before
// loadData both sections have no rows, and a section number outside the enum has none either.
int CustomerServiceViewController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
    case static_cast<int>(Section::common): return static_cast<int>(commonQuestions.size());
    case static_cast<int>(Section::contact): return static_cast<int>(contactMethods.size());
    default: return 0;
    }
}

std::optional<std::string> CustomerServiceViewController::titleForHeaderInSection(ui::TableView&, int section) {
    switch (section) {
    case static_cast<int>(Section::common): return "常见问题";
    case static_cast<int>(Section::contact): return "联系客服";
    default: return std::nullopt;
    }
}

std::shared_ptr<ui::TableViewCell> CustomerServiceViewController::cellForRowAt(ui::TableView& table,
                                                                               ui::IndexPath indexPath) {
    // A negative row turns into a huge unsigned number here, which is why the signed row is tested
    // as well before the list is indexed.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == static_cast<int>(Section::common)) {
        auto cell = std::static_pointer_cast<FAQCell>(table.dequeueReusableCell(FAQCell::reuseIdentifier, indexPath));
        // A row past the end still returns a cell, left unconfigured, because the table needs a
        // cell back for any row it asks about.
        if (indexPath.row >= 0 && row < commonQuestions.size()) cell->configure(commonQuestions[row]);
        return cell;
    }
    // Whatever is not the question section lands here, so a third section would need its own
    // branch before this point.
    auto cell = std::static_pointer_cast<CustomerServiceCell>(
        table.dequeueReusableCell(CustomerServiceCell::reuseIdentifier, indexPath));
    if (indexPath.row >= 0 && row < contactMethods.size()) cell->configure(contactMethods[row]);
    return cell;
}

void CustomerServiceViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Clears the highlight first, so that the row does not stay selected behind the alert or the
    // toast, nor when the tap leads to nothing.
    table.deselectRow(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.row < 0) return;
    if (indexPath.section == static_cast<int>(Section::common) && row < commonQuestions.size())
        showFAQDetail(commonQuestions[row]);
    else if (indexPath.section == static_cast<int>(Section::contact) && row < contactMethods.size())
        handleContact(contactMethods[row]);
}
