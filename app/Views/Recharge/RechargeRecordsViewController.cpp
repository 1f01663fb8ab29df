#include "Views/Recharge/RechargeRecordsViewController.h"

#include <string>

#include "Constants/EmptyStateStrings.h"
#include "Models/RechargeModels.h"
#include "Models/RechargeState.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "Utils/NumberText.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/RechargeStateLook.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/TableViewCell.h"

RechargeRecordsViewController::RechargeRecordsViewController()
    : tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

RechargeRecordsViewController::~RechargeRecordsViewController() = default;

void RechargeRecordsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadRecords(PageLoad::next);
}

void RechargeRecordsViewController::setupViews() {
    ui::View& root = *view();
    setTitle("充值记录");
    root.setBackgroundColor(ui::Color::systemBackground());

    auto self = std::static_pointer_cast<RechargeRecordsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    root.addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.bottom.equalToSuperview();
    });

    // No records yet, or a first page that failed, says so in place of the list; the failure's
    // retry asks for page 1 again. Later failures stay silent: a further scroll asks again. Shown
    // again, page 1 is read again quietly, the rows staying until it replaces them.
    emptyStateView->useSystemColours();
    emptyStateView->configure(ui::Image::systemName("creditcard"), "暂无充值记录");
    emptyStateView->setHidden(true);
    errorView->useSystemColours();
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});

    list.attach(
        *this, tableView, nullptr,
        {.rowCount = [this] { return records.size(); },
         .refresh = [this] { loadRecords(PageLoad::refresh); },
         .loadMore = [this] { loadRecords(PageLoad::next); },
         .hasMore = [this] { return hasMore; },
         .appendedFrom = [this] { return paging.appendedFrom(); }},
        {.emptyView = emptyStateView, .errorView = errorView, .failureToast = false, .readAgainWhenShown = true});
}

// A load at a time: a refresh (the pages shown, read again) supersedes a next page still out (its
// reply is dropped).
void RechargeRecordsViewController::loadRecords(PageLoad load) {
    if (load == PageLoad::next && !hasMore) return;
    const std::optional<PageTicket> ticket = paging.begin(load);
    if (!ticket) return;
    paging.readPages(
        *ticket, [](int page, auto reply) { NetworkService::getRechargeRecordPage(page, std::move(reply)); },
        list.read(
            ScreenReads::pageChannel,
            [this, ticket = *ticket](std::vector<RechargeRecord> page) {
                if (paging.accept(ticket)) paging.arrived(ticket, std::move(page));
            },
            [this, ticket = *ticket](const NetworkError&) { paging.accept(ticket); }));
}

// ---- Table -------------------------------------------------------------------------------------

int RechargeRecordsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(records.size());
}

std::shared_ptr<ui::TableViewCell> RechargeRecordsViewController::cellForRowAt(ui::TableView&,
                                                                               ui::IndexPath indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle);
    const RechargeRecord* record = ListBinding::row(records, indexPath.row);
    if (!record) return cell;
    // The state's word reads as the wallet reads the same recharge: a dot in its colour, and its
    // words too when no coins were credited.
    const RechargeState& state = rechargeState(record->status);
    std::string detail = paymentMethodDisplayName(record->paymentMethod) + " · " + record->createdAt;
    if (!state.movedMoney()) detail += " · " + std::string(state.text);
    cell->textLabel()->setText(priceText(record->amount));
    cell->detailTextLabel()->setText(detail);
    auto dot = std::make_shared<ui::View>(ui::Rect{0, 0, dotSize, dotSize});
    dot->layer().setCornerRadius(dotSize / 2);
    dot->setBackgroundColor(rechargeStateColor(state.outcome));
    cell->setAccessoryView(dot);
    return cell;
}

void RechargeRecordsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { list.didScroll(scrollView); }
