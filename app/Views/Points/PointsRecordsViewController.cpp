/*
 * Shows the points ledger under a bar of filter buttons. A tap restyles the buttons, stores the
 * filter's value in currentType and goes through loadData, the same path the first load takes. The
 * rows live in the view model's pointsRecords alone: the binding, the row count and the cells read
 * them from there, so the controller keeps no copy that could fall behind.
 */
#include "Views/Points/PointsRecordsViewController.h"

#include <cstddef>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "ViewModels/PointsViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Points/PointsStoreRecordCell.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

using PointsHistory::PointsStoreRecordCell;

namespace {

constexpr double typeButtonWidth = 80;

// Sets weight and tint for both states, not just for the chosen one, so that a button losing the
// selection gets its plain look back from the same call.
void styleTypeButton(ui::Button& button, bool selected) {
    button.titleLabel().setFont(
        ui::Font::systemFont(14, selected ? ui::FontWeight::Semibold : ui::FontWeight::Regular));
    button.setTintColor(selected ? AppColors::cyberCyan() : AppColors::textSecondary());
}

} // namespace

// A button carries its position in this list as its tag, so the order here decides both the order
// on screen and the value a tap sends: tag 1 is "earn". The first entry has to match the initial
// "all" of currentType, because setupTypeBar highlights index 0 without looking at currentType.
const std::vector<PointsRecordsViewController::RecordType>& PointsRecordsViewController::types() {
    static const std::vector<RecordType> all{{"全部", "all"}, {"赚取", "earn"}, {"消费", "spend"}};
    return all;
}

PointsRecordsViewController::PointsRecordsViewController()
    : viewModel(std::make_unique<PointsViewModel>()),
      typeScrollView(std::make_shared<ui::ScrollView>()),
      typeStackView(std::make_shared<ui::StackView>()),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Plain)) {}

PointsRecordsViewController::~PointsRecordsViewController() = default;

// The order matters. setupViewModel hands the binding the placeholders that setupTableView
// creates, which are null before it, and loadData reloads through the list that setupViewModel has
// attached.
void PointsRecordsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

void PointsRecordsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("积分记录");
}

// ---- Layout ------------------------------------------------------------------------------------

void PointsRecordsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupTypeBar();
    setupTableView();
}

void PointsRecordsViewController::setupTypeBar() {
    ui::View& root = *view();
    typeScrollView->setShowsHorizontalScrollIndicator(false);
    typeScrollView->setBackgroundColor(AppColors::darkSurface());
    typeScrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(typeScrollView);

    typeStackView->setAxis(ui::LayoutAxis::Horizontal);
    typeStackView->setSpacing(0);
    typeStackView->setAlignment(ui::StackView::Alignment::Fill);
    typeStackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    typeScrollView->addSubview(typeStackView);

    for (std::size_t index = 0; index < types().size(); ++index) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
        button->setTitle(types()[index].title);
        button->setTag(static_cast<int>(index));
        styleTypeButton(*button, index == 0);
        // Neither the weak target nor the bare this owns the controller, so a button inside the
        // controller's own view makes no ownership cycle with it.
        button->addTarget(
            weak_from_this(), [this](ui::Control& control) { typeTapped(static_cast<ui::Button&>(control)); },
            ui::ControlEvent::TouchUpInside);
        button->widthAnchor().constraintEqualToConstant(typeButtonWidth)->setActive(true);
        typeStackView->addArrangedSubview(button);
    }

    // With its four edges pinned to the scroll view, the stack's size becomes the size of the
    // scrolled content: three buttons of 80 points without spacing make it 240 wide. Its height
    // equals the bar's 44, which leaves nothing to scroll vertically.
    ui::LayoutConstraint::activate({
        typeScrollView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        typeScrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        typeScrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        typeScrollView->heightAnchor().constraintEqualToConstant(44),
        typeStackView->topAnchor().constraintEqualTo(typeScrollView->topAnchor()),
        typeStackView->leadingAnchor().constraintEqualTo(typeScrollView->leadingAnchor()),
        typeStackView->trailingAnchor().constraintEqualTo(typeScrollView->trailingAnchor()),
        typeStackView->bottomAnchor().constraintEqualTo(typeScrollView->bottomAnchor()),
        typeStackView->heightAnchor().constraintEqualTo(typeScrollView->heightAnchor()),
    });
}

void PointsRecordsViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    tableView->setRowHeight(PointsStoreRecordCell::rowHeight);
    tableView->registerClass<PointsStoreRecordCell>(PointsStoreRecordCell::reuseIdentifier);
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor. The table gets weak pointers because the controller owns the table:
    // strong ones would keep both alive through each other.
    auto self = std::static_pointer_cast<PointsRecordsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(typeScrollView->bottomAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
    });

    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("list.bullet.rectangle"), "暂无积分记录",
                              std::string("签到、完成任务都能赚取积分"));
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});
}

// ---- View model --------------------------------------------------------------------------------

// A reply reloads the list and a failure shows its message; an empty list, or a failure with no
// row to show (with a retry), a placeholder. There is no spinner and no page beyond the first.
// Shown again, the filter's entries are read again quietly, staying until the answer replaces them.
void PointsRecordsViewController::setupViewModel() {
    // Both callbacks read their values when they are called, not when they are attached: rowCount
    // sees the rows held at that moment, and refresh asks for the filter chosen by then, not for
    // the one that stood at the start.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return viewModel->pointsRecords.size(); },
                 .refresh = [this] { viewModel->loadPointsRecords(currentType, PageLoad::refresh); }},
                {.emptyView = emptyStateView, .errorView = errorView, .readAgainWhenShown = true});
    list.bind(*viewModel);
}

void PointsRecordsViewController::loadData() {
    // This has to come before the reload: the restart is what takes the old filter's rows away,
    // and a list reloaded first would draw them again.
    viewModel->loadPointsRecords(currentType, PageLoad::restart);
    // The filter left behind has no rows any more: the list must not ask for them.
    list.reload();
}

// ---- Filters -----------------------------------------------------------------------------------

void PointsRecordsViewController::typeTapped(const ui::Button& tapped) {
    // Restyles the whole bar, so nobody has to remember which button was chosen before. Buttons
    // joined the stack in the order of their tags, so position and tag agree: a tap on tag 2 makes
    // the third button semibold and the other two regular.
    const std::vector<std::shared_ptr<ui::View>>& buttons = typeStackView->arrangedSubviews();
    for (std::size_t position = 0; position < buttons.size(); ++position)
        if (auto* button = dynamic_cast<ui::Button*>(buttons[position].get()))
            styleTypeButton(*button, static_cast<int>(position) == tapped.tag());
    // The tag is about to index types(), so one outside 0 to 2 ends here, before currentType
    // changes or a request goes out.
    if (tapped.tag() < 0 || static_cast<std::size_t>(tapped.tag()) >= types().size()) return;
    // Has to change before loadData, which sends it.
    currentType = types()[static_cast<std::size_t>(tapped.tag())].value;
    loadData();
}

// ---- List --------------------------------------------------------------------------------------

int PointsRecordsViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Counts the same vector as the binding's rowCount, so the table and the choice of a
    // placeholder rest on one number.
    return static_cast<int>(viewModel->pointsRecords.size());
}

std::shared_ptr<ui::TableViewCell> PointsRecordsViewController::cellForRowAt(ui::TableView& table,
                                                                             ui::IndexPath indexPath) {
    // The cast is unchecked. It relies on setupTableView having registered this very class under
    // this identifier.
    auto cell = std::static_pointer_cast<PointsStoreRecordCell>(
        table.dequeueReusableCell(PointsStoreRecordCell::reuseIdentifier, indexPath));
    // A null row means there is no record at that index. The table still needs a cell, so it gets
    // the dequeued one as it is.
    if (const PointsRecordItem* record = ListBinding::row(viewModel->pointsRecords, indexPath.row))
        cell->configure(*record);
    return cell;
}

double PointsRecordsViewController::heightForRowAt(ui::TableView&, ui::IndexPath) {
    // The constant that setupTableView also passes to setRowHeight, so the two answers agree.
    return PointsStoreRecordCell::rowHeight;
}
