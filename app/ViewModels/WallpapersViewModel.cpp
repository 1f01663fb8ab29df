#include "ViewModels/WallpapersViewModel.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/CommunityEndpoints.h"

WallpapersViewModel::WallpapersViewModel() = default;

WallpapersViewModel::~WallpapersViewModel() = default;

void WallpapersViewModel::loadWallpapers(bool refresh)
{
    const std::optional<PageTicket> ticket = paging.begin(refresh ? PageLoad::refresh : PageLoad::next);
    if (!ticket)
        return;
    setLoading(true);
    NetworkService::getWallpapers(
        std::nullopt, static_cast<int>(ticket->page), AppConstants::pageSize,
        whileAlive<WallpapersViewModel>([ticket = *ticket](WallpapersViewModel& self,
                                                           Result<std::vector<WallpaperItem>> result) {
            if (!self.paging.accept(ticket))
                return;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.paging.arrived(ticket, std::move(*result));
            self.notifySuccess();
        }));
}

void WallpapersViewModel::toggleLike(const WallpaperItem& wallpaper, std::function<void(bool)> completion)
{
    NetworkService::toggleWallpaperLike(
        wallpaper.id, whileAlive<WallpapersViewModel>([completion = std::move(completion)](
                                                          WallpapersViewModel& self,
                                                          Result<std::map<std::string, bool>> result) {
            if (!result)
                self.handleError(result.error());
            if (completion)
                completion(result.has_value());
        }));
}

void WallpapersViewModel::downloadWallpaper(const WallpaperItem& wallpaper, std::function<void(bool)> completion)
{
    NetworkService::downloadWallpaper(
        wallpaper.id, whileAlive<WallpapersViewModel>([completion = std::move(completion)](WallpapersViewModel& self,
                                                                                           Result<bool> result) {
            if (!result)
                self.handleError(result.error());
            if (completion)
                completion(result.value_or(false));
        }));
}
