#pragma once

#include <functional>
#include <vector>

#include "Models/WallpaperModels.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// All wallpapers page by page, with likes and downloads that answer a per-call completion.
//
// One page is in flight at a time: asking for the next page while one is out sends nothing. A
// refresh supersedes the page that is out, whose reply is then dropped, so no page lands twice.
class WallpapersViewModel : public PagingViewModel {
public:
    WallpapersViewModel();
    ~WallpapersViewModel() override;

    // Every page received since creation or the last refresh, in page order.
    std::vector<WallpaperItem> wallpapers;
    // The page the next load asks for.
    int currentPage = 1;
    // False once a page came back shorter than the page size.
    bool hasMoreData = true;

    // A refresh starts again from page 1 at once (the rows stay until page 1 replaces them);
    // otherwise the next page. onLoading around it, then onSuccess and onUpdate (the page appended,
    // or replacing the list after a refresh) or onError (nothing changed).
    void loadWallpapers(bool refresh = false);
    // Likes or unlikes; on success the wallpaper, where the list holds it, takes the state the back
    // end answered. The completion gets true on success, else false before onError arrives.
    void toggleLike(const WallpaperItem& wallpaper, std::function<void(bool success)> completion);
    // Tells the back end of a download; nothing changes here. The completion gets the back end's
    // answer, else false before onError arrives.
    void downloadWallpaper(const WallpaperItem& wallpaper, std::function<void(bool success)> completion);

private:
    PagedList<WallpaperItem> paging{wallpapers, currentPage, hasMoreData};
};
