/*
 * Shows wallpapers by category and applies likes to the list already loaded. The category list is
 * built locally, with no request. Wallpaper loads share one ticket, and the last category asked
 * for is remembered so that a like that lands during a load can repeat it. Likes are tracked by
 * wallpaper id, so different wallpapers can be liked at the same time.
 */
#include "ViewModels/WallpaperViewModel.h"

#include <string>
#include <utility>

#include "Services/Endpoints/CommunityEndpoints.h"

WallpaperCategoryItem WallpaperViewModel::allCategory() {
    return WallpaperCategoryItem{0, "全部", "square.grid.2x2", 0};
}

WallpaperViewModel::WallpaperViewModel() = default;

WallpaperViewModel::~WallpaperViewModel() = default;

void WallpaperViewModel::loadCategories() {
    // Adds the entry only once, so repeated calls do not duplicate it; the update is sent either
    // way.
    if (categories.empty()) categories.push_back(allCategory());
    notifyUpdate();
}

void WallpaperViewModel::loadWallpapers(std::optional<int64_t> categoryId) {
    loadedCategoryId = categoryId;
    std::optional<std::string> category;
    // The entry from allCategory has id 0, which must not go out as a category: 0 and none both
    // send no category, while 5 sends "5".
    if (categoryId && *categoryId > 0) category = std::to_string(*categoryId);
    setLoading(true);
    NetworkService::getWallpapers(
        std::move(category), whileAlive<WallpaperViewModel>(
                                 load.begin([](WallpaperViewModel& self, Result<std::vector<WallpaperItem>> result) {
                                     self.setLoading(false);
                                     if (!result) {
                                         self.handleError(result.error());
                                         return;
                                     }
                                     self.wallpapers = std::move(*result);
                                     self.notifyUpdate();
                                 })));
}

void WallpaperViewModel::likeWallpaper(int64_t wallpaperId) {
    // The insert fails when the id is already there, so a second tap before the reply is ignored.
    // As the request is a toggle, sending it twice could undo the like.
    if (!likingWallpaperIds.insert(wallpaperId).second) return;
    NetworkService::toggleWallpaperLike(
        wallpaperId, whileAlive<WallpaperViewModel>(
                         [wallpaperId](WallpaperViewModel& self, Result<std::map<std::string, bool>> result) {
                             // Released on failure too, or this wallpaper could not be liked
                             // again.
                             self.likingWallpaperIds.erase(wallpaperId);
                             if (!result) {
                                 self.handleError(result.error());
                                 return;
                             }
                             // A load out now may have read the wallpaper before the like: it is
                             // dropped and made again, so that what comes is newer than the like.
                             const bool overtookLoad = self.load.isLoading();
                             if (overtookLoad) self.load.cancel();
                             for (WallpaperItem& wallpaper : self.wallpapers)
                                 if (wallpaper.id == wallpaperId) wallpaper.likeAnswered(*result);
                             self.notifyUpdate();
                             // Comes after the like is written into the present list, so that list
                             // is right while the reload is out. It repeats the category of the
                             // load just cancelled, not that of the list on show.
                             if (overtookLoad) self.loadWallpapers(self.loadedCategoryId);
                         }));
}

void WallpaperViewModel::downloadWallpaper(int64_t wallpaperId) {
    NetworkService::downloadWallpaper(wallpaperId,
                                      whileAlive<WallpaperViewModel>([](WallpaperViewModel& self, Result<bool> result) {
                                          if (!result) self.handleError(result.error());
                                          if (self.onWallpaperDownloaded)
                                              self.onWallpaperDownloaded(result.has_value());
                                      }));
}
