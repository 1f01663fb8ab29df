#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/GiftPackModels.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The Tools tab's gift packs, the user's claimed codes, and claiming a pack. Lists are loaded whole;
// a load that a later one of the same list supersedes is dropped.
class ToolsViewModel : public BaseViewModel {
public:
    // Whether a claim went through, with the redemption code when it did (an empty code counts).
    using ClaimCompletion = std::function<void(bool success, std::optional<std::string> code)>;

    ToolsViewModel();
    ~ToolsViewModel() override;

    std::vector<GiftItem> gifts;
    // Kept for whoever wants the user's codes; the tab shows none.
    std::vector<MyGiftItem> myGifts;

    // onLoading(true); on the reply onLoading(false), then onSuccess and onUpdate with the packs
    // stored, or onError with what was held kept.
    void loadGifts();
    void loadMyGifts();
    // onLoading around the request; on success onUpdate, on failure onError. `completion` runs
    // within the reply's handling, before those callbacks; neither runs once this view model is gone.
    void claimGift(int64_t giftId, ClaimCompletion completion = nullptr);

private:
    LoadTicket giftsLoad;
    LoadTicket myGiftsLoad;
};
