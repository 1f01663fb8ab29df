/*
 * Lists the user's shipping addresses from the view model and lets the user add, edit, delete or
 * choose one. Loading starts only after the views are built and the list binding is attached, so
 * the first answer has somewhere to go. Adding and editing share one form value that travels from
 * the alert through the check to the request, and back into a new alert when either turns it down.
 * Deletes and default changes share one set of busy ids, which keeps a row to one such request at
 * a time.
 */
#include "Views/Trade/AddressListViewController.h"

#include "Constants/AppColors.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/AddressViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Trade/TradeAddressCell.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using AddressList::AddressForm;
using AddressList::TradeAddressCell;

namespace AddressList {

// The six texts go in by position, in the order of Field below; two swapped here would show under
// the wrong placeholder and be saved as each other.
AddressForm AddressForm::editing(const AddressItem& address) {
    return {address.id,
            address.isDefault,
            {address.name, address.phone, address.province, address.city, address.district, address.detail}};
}

} // namespace AddressList

namespace {

// These values, 0 to 5, index both AddressForm::fields and fieldSpecs. A new or moved field has to
// change here, in fieldSpecs, in editing() and in the size of the form's array together.
enum Field { nameField, phoneField, provinceField, cityField, districtField, detailField };

struct FieldSpec {
    const char* placeholder;
    ui::KeyboardType keyboard;
};

// One entry per Field, in the same order: phoneField is 1, so the second entry brings the phone
// pad. showAddressForm reads an entry for each of the form's texts without a bounds check, so
// there must be no fewer entries than texts.
constexpr FieldSpec fieldSpecs[] = {
    {"收件人", ui::KeyboardType::Default}, {"手机号", ui::KeyboardType::PhonePad},
    {"省份", ui::KeyboardType::Default},   {"城市", ui::KeyboardType::Default},
    {"区/县", ui::KeyboardType::Default},  {"详细地址", ui::KeyboardType::Default},
};

} // namespace

AddressListViewController::AddressListViewController()
    : viewModel(std::make_unique<AddressViewModel>()),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      addButton(Trade::makeFilledButton("+ 新增地址", 15, 22)) {}

// The plain constructor runs first and makes the members; setting onChoose afterwards is all that
// turns a row tap into a choice.
AddressListViewController::AddressListViewController(std::function<void(const AddressItem&)> choose)
    : AddressListViewController() {
    onChoose = std::move(choose);
}

// Defined here because the header only declares AddressViewModel, and the unique_ptr needs the
// complete type to delete it.
AddressListViewController::~AddressListViewController() = default;

void AddressListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

void AddressListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("收货地址");
}

void AddressListViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<TradeAddressCell>(TradeAddressCell::reuseIdentifier);
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor. The table gets weak pointers because the controller owns the table,
    // and strong ones could keep both alive for good.
    auto self = std::static_pointer_cast<AddressListViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    addButton->addTarget(
        weakSelf, [this](ui::Control&) { addAddress(); }, ui::ControlEvent::TouchUpInside);

    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("location.circle"), "暂无地址", "添加一个收货地址吧");
    // Hidden until an answer is in, so the page does not claim there are no addresses while the
    // first load is still out.
    emptyStateView->setHidden(true);

    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{tableView, addButton, emptyStateView}) {
        // Without this, constraints made from the view's frame would conflict with those below.
        // The views must also be in the root before activation, since a constraint needs a common
        // ancestor.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(view);
    }
    // The table stops 16 pt above the button instead of running to the bottom edge, so the button
    // does not cover the last row.
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(addButton->topAnchor(), -16),
        addButton->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 24),
        addButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -24),
        addButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -16),
        addButton->heightAnchor().constraintEqualToConstant(44),
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
    });

    // Where the empty placeholder shows: a list that could not be had says so, with a retry.
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, root, {errorView});
}

// Every answer ends the pull and every failure says why. Before any list has arrived there is
// nothing to show but the failure, with its retry; later failures (a refresh, a write) leave what is
// shown. Shown again (back from the order confirmation or a screen above), the list is read again
// quietly.
void AddressListViewController::setupViewModel() {
    // The row count is passed as a function, so the binding reads the current list at each call
    // and not a number from set-up time. Both placeholders must exist by now, which is why setupUI
    // runs first.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return viewModel->addresses.size(); }, .refresh = [this] { refreshData(); }},
                {.emptyView = emptyStateView, .errorView = errorView, .readAgainWhenShown = true});
    list.bind(*viewModel);
}

void AddressListViewController::loadData() { viewModel->loadAddresses(); }

void AddressListViewController::refreshData() { loadData(); }

// An empty form has no id, and the missing id is what marks it as an addition, both for the
// alert's title and for the choice of request.
void AddressListViewController::addAddress() { showAddressForm(AddressForm{}); }

void AddressListViewController::showAddressForm(const AddressForm& form) {
    auto alert = ui::AlertController::make(form.id ? "编辑地址" : "新增地址", std::nullopt);
    // The text fields are added in index order, and the save action reads them back by the same
    // index.
    for (std::size_t index = 0; index < form.fields.size(); ++index) {
        const FieldSpec& spec = fieldSpecs[index];
        const std::string& text = form.fields[index];
        alert->addTextField([&spec, &text](ui::TextField& field) {
            field.setPlaceholder(spec.placeholder);
            field.setText(text);
            field.setKeyboardType(spec.keyboard);
        });
    }
    // The alert keeps the action and the action needs the alert; a strong pointer in the closure
    // would tie them into a cycle that is never released.
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    alert->addAction(ui::AlertAction::make(
        "保存", ui::AlertActionStyle::Default, whileAlive(*this, [weakAlert, this, form](ui::AlertAction&) {
            auto shown = weakAlert.lock();
            if (!shown) return;
            // Starting from a copy carries over the id and the default flag, which the alert does
            // not show. Only the texts are then replaced.
            AddressForm typed = form;
            const auto& fields = shown->textFields();
            for (std::size_t i = 0; i < typed.fields.size() && i < fields.size(); ++i)
                typed.fields[i] = fields[i]->text();
            saveAddressForm(typed);
        })));
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(alert, true);
}

void AddressListViewController::saveAddressForm(const AddressForm& form) {
    const auto& f = form.fields;
    // Province, city and district may stay empty; only name, phone and detail are required. A form
    // that stops here sends no request and opens again with its texts.
    if (f[nameField].empty() || f[phoneField].empty() || f[detailField].empty()) {
        Toast::showError("请填写完整信息", *view());
        showAddressForm(form);
        return;
    }
    // The form is captured by copy because the reference may point at the save action's local
    // value, which is gone when the answer comes.
    auto reopenOnFailure = whileAlive(*this, [this, form](bool saved) {
        if (!saved) showAddressForm(form);
    });
    // The presence of an id decides, not its value, so an id of 0 would still be an update. An
    // update sends the address's own default flag back, while a new address goes out as not
    // default.
    if (form.id)
        viewModel->updateAddress(*form.id, f[nameField], f[phoneField], f[provinceField], f[cityField],
                                 f[districtField], f[detailField], form.isDefault, reopenOnFailure);
    else
        viewModel->createAddress(f[nameField], f[phoneField], f[provinceField], f[cityField], f[districtField],
                                 f[detailField], false, reopenOnFailure);
}

void AddressListViewController::deleteAddress(int64_t id) {
    // insert reports false when the id is already in the set. Tap delete on address 7 and then
    // set-default on 7 before the answer: the second tap ends here. The id is released on success
    // and failure alike, so a refused delete can be tried again.
    if (!pendingAddressIds.insert(id).second) return;
    viewModel->deleteAddress(id, whileAlive(*this, [this, id](bool) { pendingAddressIds.erase(id); }));
}

void AddressListViewController::setDefaultAddress(int64_t id) {
    // The same set as for deletes, so the two requests also shut each other out for one address.
    if (!pendingAddressIds.insert(id).second) return;
    viewModel->setDefault(id, whileAlive(*this, [this, id](bool) { pendingAddressIds.erase(id); }));
}

// ---- Table ---------------------------------------------------------------------------------------

int AddressListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(viewModel->addresses.size());
}

std::shared_ptr<ui::TableViewCell> AddressListViewController::cellForRowAt(ui::TableView& table,
                                                                           ui::IndexPath indexPath) {
    // The cast relies on setupUI having registered TradeAddressCell under this identifier.
    auto cell = std::static_pointer_cast<TradeAddressCell>(
        table.dequeueReusableCell(TradeAddressCell::reuseIdentifier, indexPath));
    const auto& addresses = viewModel->addresses;
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= addresses.size()) return cell;
    cell->configure(addresses[static_cast<std::size_t>(indexPath.row)]);
    // The cell hands its address or id to these callbacks, so they still act on the address shown
    // after other rows have moved.
    cell->onEdit =
        whileAlive(*this, [this](const AddressItem& address) { showAddressForm(AddressForm::editing(address)); });
    cell->onDelete = whileAlive(*this, [this](int64_t id) { deleteAddress(id); });
    cell->onSetDefault = whileAlive(*this, [this](int64_t id) { setDefaultAddress(id); });
    return cell;
}

// As tall as the card: at 120 pt the address line was cut, and a long address takes two lines.
double AddressListViewController::heightForRowAt(ui::TableView&, ui::IndexPath) {
    return ui::TableView::automaticDimension;
}

// Only a first guess for the scroll extent; the real height comes from each cell's layout.
double AddressListViewController::estimatedHeightForRowAt(ui::TableView&, ui::IndexPath) { return 120; }

void AddressListViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    const auto& addresses = viewModel->addresses;
    // Without onChoose the tap only clears the row's highlight.
    if (!onChoose || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= addresses.size()) return;
    // Copied, because the callback runs outside code and a reference would dangle if the list were
    // replaced meanwhile.
    const AddressItem chosen = addresses[static_cast<std::size_t>(indexPath.row)];
    // The address is handed over before the pop, so the opener has it by the time its screen
    // returns.
    onChoose(chosen);
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}
