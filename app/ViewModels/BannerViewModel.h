#pragma once

#include <string>
#include <vector>

#include "Models/BannerModels.h"
#include "ViewModels/BaseViewModel.h"

// The banners of one screen position, on their own. No screen uses it yet.
class BannerViewModel : public BaseViewModel {
public:
    BannerViewModel();
    ~BannerViewModel() override;

    std::vector<BannerAdItem> banners;

    // onSuccess with the new banners in place, or onError with `banners` unchanged; never
    // onLoading.
    void loadBanners(const std::string& position = "home");
};
