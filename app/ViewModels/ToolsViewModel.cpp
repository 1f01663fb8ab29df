/*
 * Loads two gift lists and claims a gift. Each of the three requests switches loading on before it
 * goes out and off first thing in the reply, on success and failure alike. The two loads use
 * separate tickets, giftsLoad and myGiftsLoad, so starting one does not supersede the other; a
 * claim uses none.
 */
#include "ViewModels/ToolsViewModel.h"

#include <utility>

#include "Services/Endpoints/EngagementEndpoints.h"

ToolsViewModel::ToolsViewModel() = default;

ToolsViewModel::~ToolsViewModel() = default;

void ToolsViewModel::loadGifts() {
    setLoading(true);
    NetworkService::getToolGifts(std::nullopt, whileAlive<ToolsViewModel>(giftsLoad.begin(
                                                   [](ToolsViewModel& self, Result<std::vector<GiftItem>> result) {
                                                       self.setLoading(false);
                                                       // Returning before the store leaves the gifts of an
                                                       // earlier load in place.
                                                       if (!result) {
                                                           self.handleError(result.error());
                                                           return;
                                                       }
                                                       self.gifts = std::move(*result);
                                                       self.notifySuccess();
                                                   })));
}

void ToolsViewModel::loadMyGifts() {
    setLoading(true);
    NetworkService::getMyGifts(
        whileAlive<ToolsViewModel>(myGiftsLoad.begin([](ToolsViewModel& self, Result<std::vector<MyGiftItem>> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.myGifts = std::move(*result);
            self.notifySuccess();
        })));
}

// A claim changes neither list, so both keep their contents until loaded again. With no ticket
// involved, two claims in a row each answer their own completion.
void ToolsViewModel::claimGift(int64_t giftId, ClaimCompletion completion) {
    setLoading(true);
    NetworkService::claimGift(giftId, whileAlive<ToolsViewModel>([completion = std::move(completion)](
                                                                     ToolsViewModel& self, Result<std::string> result) {
                                  self.setLoading(false);
                                  if (!result) {
                                      self.handleError(result.error());
                                      if (completion) completion(false, std::nullopt);
                                      return;
                                  }
                                  self.notifyUpdate();
                                  // The string is moved out, so result must not be read after
                                  // this; a failure passes no string at all.
                                  if (completion) completion(true, std::move(*result));
                              }));
}
