#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "Models/WallpaperModels.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The wallpaper library's data: its category chips, the wallpapers of one category, likes and
// downloads. The categories are not fetched: the library offers one local entry, "全部", whose id
// 0 stands for no category filter.
class WallpaperViewModel : public BaseViewModel {
public:
    // The local category "全部" (id 0, symbol "square.grid.2x2", count 0).
    static WallpaperCategoryItem allCategory();

    WallpaperViewModel();
    ~WallpaperViewModel() override;

    // The chips; only loadCategories or the owner fills them.
    std::vector<WallpaperCategoryItem> categories;
    // The wallpapers of the last successful load.
    std::vector<WallpaperItem> wallpapers;
    // The category the screen chose; kept for the screen, never read here.
    std::optional<WallpaperCategoryItem> selectedCategory;
    // Told the back end's answer to each download, before the error callback of a failed one.
    std::function<void(bool downloaded)> onWallpaperDownloaded;

    // No request: puts "全部" into an empty list (a filled one stays), then onUpdate.
    void loadCategories();
    // The first 20 wallpapers of a category; all of them without an id or for an id of 0 or less.
    // onLoading around it, then onUpdate (the list replaced) or onError (the list kept). A load
    // started later supersedes one still out, whose reply is then dropped.
    void loadWallpapers(std::optional<int64_t> categoryId = std::nullopt);
    // Likes or unlikes; on success the wallpaper takes the state the back end answered (its count
    // moved with it), then onUpdate; else onError. A load still out then is dropped and made
    // again, so that no list read before the like takes its answer away. A like of a wallpaper
    // whose like is still out sends nothing, so a double tap cannot undo itself.
    void likeWallpaper(int64_t wallpaperId);
    // Tells the back end of a download: onWallpaperDownloaded(true), or onError and
    // onWallpaperDownloaded(false).
    void downloadWallpaper(int64_t wallpaperId);

private:
    // The latest load: replies of earlier ones are dropped.
    LoadTicket load;
    // The category of the latest load, which a like that overtook it makes again.
    std::optional<int64_t> loadedCategoryId;
    std::set<int64_t> likingWallpaperIds;
};
