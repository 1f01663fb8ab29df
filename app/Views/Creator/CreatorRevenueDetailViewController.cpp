/*
 * Shows the rows of the view model's revenueDetailData in a plain table. The row count, the cell
 * builder and the list binding read that vector directly, so no second copy has to be kept in
 * step. The views are built and the binding is attached before the first load is asked for, so the
 * reply finds its handlers in place. Later loads come through the binding's refresh callback,
 * which runs the same loadDetail.
 */
#include "Views/Creator/CreatorRevenueDetailViewController.h"

#include "Utils/DashboardText.h"
#include "Utils/NumberText.h"
#include "ViewModels/DataDashboardViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/TableViewCell.h"

CreatorRevenueDetailViewController::CreatorRevenueDetailViewController()
    : viewModel(std::make_unique<DataDashboardViewModel>()),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

// Defaulted here rather than in the header, where DataDashboardViewModel is only forward-declared:
// the unique_ptr needs the complete type to delete it.
CreatorRevenueDetailViewController::~CreatorRevenueDetailViewController() = default;

void CreatorRevenueDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadDetail();
}

void CreatorRevenueDetailViewController::setupViews() {
    ui::View& root = *view();
    setTitle("收益明细");
    root.setBackgroundColor(ui::Color::systemBackground());

    // shared_from_this needs a shared_ptr to own the controller already, so this cannot move into
    // the constructor. The table gets weak pointers because the controller owns the table, and
    // strong ones back would keep both alive.
    auto self = std::static_pointer_cast<CreatorRevenueDetailViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    root.addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.bottom.equalToSuperview();
    });

    emptyStateView->useSystemColours();
    emptyStateView->configure(ui::Image::systemName("doc.text.magnifyingglass"), "暂无收益明细");
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});

    // The reply answers with onSuccess and then onUpdate, or onError: the binding takes the last two.
    list.attach(
        *this, tableView, nullptr,
        {.rowCount = [this] { return viewModel->revenueDetailData.size(); }, .refresh = [this] { loadDetail(); }},
        {.emptyView = emptyStateView,
         .errorView = errorView,
         .loadingOverlay = true,
         .failureToast = false,
         .errorSaysWhy = true,
         .readAgainWhenShown = true});
    // The callbacks capture this without owning it. The list is the last member declared, so it is
    // destroyed first, before the view model and views it works with.
    list.bind(*viewModel);
}

void CreatorRevenueDetailViewController::loadDetail() { viewModel->loadRevenueDetail(detailType); }

// ---- Table -------------------------------------------------------------------------------------

int CreatorRevenueDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Counts the same vector as the binding's rowCount, so the table and the placeholder agree on
    // what empty means.
    return static_cast<int>(viewModel->revenueDetailData.size());
}

std::shared_ptr<ui::TableViewCell> CreatorRevenueDetailViewController::cellForRowAt(ui::TableView&,
                                                                                    ui::IndexPath indexPath) {
    // Built afresh on each call, so no text from another row has to be cleared.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const RevenueDataItem* day = ListBinding::row(viewModel->revenueDetailData, indexPath.row);
    // The table must still be given a cell when there is no item for the row, so a blank one goes
    // back.
    if (!day) return cell;
    // An empty date leaves "--" in its place, so the line then starts "--  收益 " and the revenue
    // still shows.
    cell->textLabel()->setText((day->date.empty() ? std::string("--") : day->date) + "  收益 " +
                               priceText(day->revenue));
    cell->detailTextLabel()->setText("订单数 " + dashboardCount(day->orders) + " · 客单价 " +
                                     priceText(day->avgOrderValue) + " · 退款率 " + percentText(day->refundRate));
    // Long figures wrap rather than being cut: a cut figure reads as another.
    cell->textLabel()->setNumberOfLines(0);
    cell->detailTextLabel()->setNumberOfLines(0);
    return cell;
}
