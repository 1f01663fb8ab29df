/*
 * Fetches the banners of one position and stores them before success is queued, so a callback on
 * the main queue finds the new list. A reply after the view model's destruction is dropped.
 */
#include "ViewModels/BannerViewModel.h"

#include <utility>

#include "Services/Endpoints/MembershipEndpoints.h"

BannerViewModel::BannerViewModel() = default;

BannerViewModel::~BannerViewModel() = default;

void BannerViewModel::loadBanners(const std::string& position) {
    NetworkService::getBanners(
        position, whileAlive<BannerViewModel>([](BannerViewModel& self, Result<std::vector<BannerAdItem>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.banners = std::move(*result);
            self.notifySuccess();
        }));
}
