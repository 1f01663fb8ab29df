/*
 * Feeds a paged list of wallpapers and passes likes and downloads on to the back end. Page loads
 * go through one PagedList, bound to the public list, page number and end flag; likes and
 * downloads bypass it and answer the caller's own completion.
 */
#include "ViewModels/WallpapersViewModel.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/CommunityEndpoints.h"

WallpapersViewModel::WallpapersViewModel() = default;

WallpapersViewModel::~WallpapersViewModel() = default;

void WallpapersViewModel::loadWallpapers(bool refresh) {
    loadPage(paging, refresh ? PageLoad::refresh : PageLoad::next, [](int page, auto reply) {
        NetworkService::getWallpapers(std::nullopt, page, AppConstants::pageSize, std::move(reply));
    });
}

// The id is copied into the handler, since the caller's wallpaper may be gone when the reply
// comes. Rows are then matched by id, so a list refreshed meanwhile still gets the answer, and a
// wallpaper it no longer holds is skipped.
void WallpapersViewModel::toggleLike(const WallpaperItem& wallpaper, std::function<void(bool)> completion) {
    NetworkService::toggleWallpaperLike(
        wallpaper.id,
        whileAlive<WallpapersViewModel>([id = wallpaper.id, completion = std::move(completion)](
                                            WallpapersViewModel& self, Result<std::map<std::string, bool>> result) {
            if (!result) self.handleError(result.error());
            else
                for (WallpaperItem& shown : self.wallpapers)
                    if (shown.id == id) shown.likeAnswered(*result);
            if (completion) completion(result.has_value());
        }));
}

void WallpapersViewModel::downloadWallpaper(const WallpaperItem& wallpaper, std::function<void(bool)> completion) {
    NetworkService::downloadWallpaper(
        wallpaper.id, whileAlive<WallpapersViewModel>(
                          [completion = std::move(completion)](WallpapersViewModel& self, Result<bool> result) {
                              if (!result) self.handleError(result.error());
                              if (completion) completion(result.value_or(false));
                          }));
}
