#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class AddressViewModel;
class EmptyStateView;
class ErrorView;
struct AddressItem;

namespace ui {
class Button;
class RefreshControl;
} // namespace ui

namespace AddressList {

// What the add or edit form holds: the address being edited (none when adding) and the six texts
// in the order of the form's fields.
struct AddressForm {
    std::optional<int64_t> id;
    // The edited address's own flag, sent back unchanged.
    bool isDefault = false;
    std::array<std::string, 6> fields;

    static AddressForm editing(const AddressItem& address);
};

} // namespace AddressList

// The user's shipping addresses: one row per address with "设为默认", "编辑" and "删除",
// "+ 新增地址" below, and "暂无地址" when there are none (a first load that failed shows the error
// placeholder and its retry instead). Shown again, the list is read again quietly; a deleted
// address never comes back with a read that was out when it went. Adding and editing use a form of six
// fields; a form that fails its check or whose request fails opens again with what was typed.
// Opened to choose an address (from the order confirmation), a tap on a row hands that address
// back and closes the list.
class AddressListViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    AddressListViewController();
    explicit AddressListViewController(std::function<void(const AddressItem&)> onChoose);
    ~AddressListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double estimatedHeightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void loadData();
    void refreshData();
    void addAddress();
    void showAddressForm(const AddressList::AddressForm& form);
    void saveAddressForm(const AddressList::AddressForm& form);
    void deleteAddress(int64_t id);
    void setDefaultAddress(int64_t id);

    // Set when the list is opened to choose an address.
    std::function<void(const AddressItem&)> onChoose;
    std::unique_ptr<AddressViewModel> viewModel;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ui::Button> addButton;
    ListBinding list;
    // Addresses with a delete or a set-default out: further taps on their row are ignored.
    std::set<int64_t> pendingAddressIds;
};
