#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Models/GiftPackModels.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The gift centre's two lists, the packs on offer and those the user has claimed, and claiming a
// pack. Both lists are loaded whole and side by side; the loading state ends with the offered
// packs' reply. A load that a later one supersedes is dropped.
class GiftCenterViewModel : public BaseViewModel {
public:
    GiftCenterViewModel();
    ~GiftCenterViewModel() override;

    std::vector<GiftItem> availableGifts;
    std::vector<MyGiftItem> myGifts;
    // The last load of each list failed (it keeps what it held).
    bool availableGiftsFailed = false;
    bool myGiftsFailed = false;
    // Whether a claim worked, with the back end's text (the code) or the failure's message.
    std::function<void(bool success, const std::string& message)> onGiftClaimed;
    // After each list's reply, failed or not.
    std::function<void()> onDataUpdated;

    // Both lists again, whatever `refresh` says. A failed list keeps what it held and reports
    // through onError.
    void loadGifts(bool refresh = false);
    // On success onGiftClaimed, then both lists again; on failure onGiftClaimed only. A pack whose
    // claim is on its way is not claimed again until it is answered.
    void claimGift(int64_t giftId);

private:
    void dataUpdated();

    // Raised by every load: replies of an earlier one are dropped.
    LoadTicket load;
    std::set<int64_t> claimingGiftIds;
};
