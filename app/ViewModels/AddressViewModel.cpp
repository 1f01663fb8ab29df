/*
 * Keeps the address list in step with the server. Creating, editing and choosing a default load
 * the whole list again after success, whereas a delete edits the local copy. Loads go through one
 * ticket, so a newer load outdates an older one. Failed writes take a separate error path from
 * failed loads, and completions run after the outcome has been handled.
 */
#include "ViewModels/AddressViewModel.h"

#include <algorithm>
#include <utility>

#include "Services/Endpoints/MallEndpoints.h"

AddressViewModel::AddressViewModel() = default;

AddressViewModel::~AddressViewModel() = default;

std::optional<AddressItem> AddressViewModel::defaultAddress() const {
    // Needed before front(), which is undefined on an empty vector.
    if (addresses.empty()) return std::nullopt;
    auto marked = std::ranges::find_if(addresses, &AddressItem::isDefault);
    return marked != addresses.end() ? *marked : addresses.front();
}

void AddressViewModel::loadAddresses() {
    setLoading(true);
    NetworkService::getAddresses(whileAlive<AddressViewModel>(
        addressesLoad.begin([](AddressViewModel& self, Result<std::vector<AddressItem>> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.addresses = std::move(*result);
            self.notifySuccess();
        })));
}

// A template because a create answers with an address and an edit with a bool; only success or
// failure is read from either.
template <class Reply>
void AddressViewModel::finishWrite(const Result<Reply>& result, const std::function<void(bool)>& completion) {
    // Must come before the reload, which turns the flag on again; the other way round, the reload
    // would run with loading shown as finished.
    setLoading(false);
    if (result) loadAddresses();
    else handleWriteError(result.error());
    // On success the reload has only been started, so the completion should not count on the list
    // showing the change yet.
    if (completion) completion(result.has_value());
}

void AddressViewModel::createAddress(std::string name, std::string phone, std::string province, std::string city,
                                     std::string district, std::string detail, bool isDefault,
                                     std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::createAddress(std::move(name), std::move(phone), std::move(province), std::move(city),
                                  std::move(district), std::move(detail), isDefault,
                                  whileAlive<AddressViewModel>([completion = std::move(completion)](
                                                                   AddressViewModel& self, Result<AddressItem> result) {
                                      self.finishWrite(result, completion);
                                  }));
}

void AddressViewModel::updateAddress(int64_t id, std::string name, std::string phone, std::string province,
                                     std::string city, std::string district, std::string detail, bool isDefault,
                                     std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::updateAddress(
        id, std::move(name), std::move(phone), std::move(province), std::move(city), std::move(district),
        std::move(detail), isDefault,
        whileAlive<AddressViewModel>([completion = std::move(completion)](AddressViewModel& self, Result<bool> result) {
            self.finishWrite(result, completion);
        }));
}

void AddressViewModel::deleteAddress(int64_t id, std::function<void(bool)> completion) {
    NetworkService::deleteAddress(
        id, whileAlive<AddressViewModel>(
                [id, completion = std::move(completion)](AddressViewModel& self, Result<bool> result) {
                    if (result) {
                        // The id is captured by value because the reply comes after the call has
                        // returned. If no row has it, the list stays as it is.
                        std::erase_if(self.addresses, [id](const AddressItem& address) { return address.id == id; });
                        self.notifyUpdate();
                        // Say a load is out that read rows 1, 2 and 3 before row 2 was deleted:
                        // its reply would put row 2 back. Starting a new load makes that reply
                        // stale. With no load out, the local removal is enough and no request is
                        // sent.
                        if (self.addressesLoad.isLoading()) self.loadAddresses();
                    } else {
                        self.handleWriteError(result.error());
                    }
                    if (completion) completion(result.has_value());
                }));
}

void AddressViewModel::setDefault(int64_t id, std::function<void(bool)> completion) {
    NetworkService::setDefaultAddress(
        id,
        whileAlive<AddressViewModel>([completion = std::move(completion)](AddressViewModel& self, Result<bool> result) {
            // Moving the default can change the mark on more than one row, so the list is read
            // again instead of being patched here.
            if (result) self.loadAddresses();
            else self.handleWriteError(result.error());
            if (completion) completion(result.has_value());
        }));
}
