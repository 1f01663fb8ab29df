/*
 * Loads two lists with two requests under one ticket, and claims packs with at most one request
 * out per pack. Each list's reply sets its failed flag and, on success, its content before a
 * callback runs, so listeners read the two in step. A successful claim leads back into a full
 * load, which supersedes one still out.
 */
#include "ViewModels/GiftCenterViewModel.h"

#include <utility>

#include "Services/Endpoints/EngagementEndpoints.h"

GiftCenterViewModel::GiftCenterViewModel() = default;

GiftCenterViewModel::~GiftCenterViewModel() = default;

void GiftCenterViewModel::dataUpdated() {
    // Calls a copy, so a callback that replaces onDataUpdated does not destroy the function while
    // it runs.
    if (auto callback = onDataUpdated) callback();
}

void GiftCenterViewModel::loadGifts(bool) {
    setLoading(true);
    // Both lists belong to one load: a reply counts while no later load has started.
    const uint64_t ticket = load.begin();
    NetworkService::getToolGifts(
        std::nullopt,
        whileAlive<GiftCenterViewModel>([ticket](GiftCenterViewModel& self, Result<std::vector<GiftItem>> result) {
            if (!self.load.isCurrent(ticket)) return;
            self.availableGiftsFailed = !result;
            if (result) self.availableGifts = std::move(*result);
            else self.handleError(result.error());
            self.setLoading(false);
            self.dataUpdated();
        }));
    NetworkService::getMyGifts(
        whileAlive<GiftCenterViewModel>([ticket](GiftCenterViewModel& self, Result<std::vector<MyGiftItem>> result) {
            if (!self.load.isCurrent(ticket)) return;
            self.myGiftsFailed = !result;
            if (result) self.myGifts = std::move(*result);
            else self.handleError(result.error());
            self.dataUpdated();
        }));
}

void GiftCenterViewModel::claimGift(int64_t giftId) {
    // insert reports false for an id already waiting, so a second call sends nothing and calls
    // nothing back.
    if (!claimingGiftIds.insert(giftId).second) return;
    NetworkService::claimGift(
        giftId, whileAlive<GiftCenterViewModel>([giftId](GiftCenterViewModel& self, Result<std::string> result) {
            // Released before either callback, so onGiftClaimed can claim the same pack again at
            // once.
            self.claimingGiftIds.erase(giftId);
            if (!result) {
                if (auto callback = self.onGiftClaimed) callback(false, result.error().errorDescription());
                return;
            }
            if (auto callback = self.onGiftClaimed) callback(true, *result);
            self.loadGifts(true);
        }));
}
