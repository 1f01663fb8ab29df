#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/CartModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The user's shipping addresses for the address list: loading, adding, editing, deleting and
// choosing the default one.
class AddressViewModel : public BaseViewModel {
public:
    AddressViewModel();
    ~AddressViewModel() override;

    // The server's list in its order, replaced by each load, shortened here by a delete.
    std::vector<AddressItem> addresses;

    // The first address marked default, else the first one; none for an empty list.
    std::optional<AddressItem> defaultAddress() const;

    // onLoading around it; replaced on success (onSuccess), kept on failure (onError). A later load,
    // or a delete's answer, drops the reply of one still out.
    void loadAddresses();
    // onLoading around it; on success the list is loaded again. The completion gets the outcome
    // (onWriteError before it on failure: a write not taken is no failed load of the list).
    void createAddress(std::string name, std::string phone, std::string province, std::string city,
                       std::string district, std::string detail, bool isDefault = false,
                       std::function<void(bool success)> completion = nullptr);
    void updateAddress(int64_t id, std::string name, std::string phone, std::string province, std::string city,
                       std::string district, std::string detail, bool isDefault,
                       std::function<void(bool success)> completion = nullptr);
    // The address leaves the list on success without a reload (onUpdate), else onWriteError. A load out
    // then could bring it back: it is dropped and the list loaded again.
    void deleteAddress(int64_t id, std::function<void(bool success)> completion = nullptr);
    // On success the list is loaded again, else onWriteError.
    void setDefault(int64_t id, std::function<void(bool success)> completion = nullptr);

private:
    LoadTicket addressesLoad;
    // The reply of a create or an edit.
    template <class Reply>
    void finishWrite(const Result<Reply>& result, const std::function<void(bool)>& completion);
};
