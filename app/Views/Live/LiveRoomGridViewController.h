#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/Network/Result.h"
#include "ViewModels/PagedList.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class Button;
}

namespace LiveRoomGrid {

// One room of the grid, whichever list it came from.
struct Room {
    int64_t id = 0;
    std::string title;
    std::string streamerName;
    int64_t viewerCount = 0;
    bool isLive = true;
};

// What one screen of live rooms lists and where its rooms lead. (Members start empty with `= {}`
// so that a designated initializer may leave any of them out without a warning.)
struct Source {
    std::string searchPlaceholder = {};
    // Loads one page of rooms under a category (none: all) and a searched keyword (empty: none).
    std::function<void(int page, std::optional<int64_t> categoryId, const std::string& keyword,
                       std::function<void(Result<std::vector<Room>>)> done)>
        loadPage = {};
    // A filter button opens the category picker; without it the grid is never narrowed by category.
    bool offersCategoryFilter = false;
    // An empty grid says why (none on air, or a first page that failed, with a retry); without it
    // the grid stays blank and a failed first page is asked for again by the next scroll.
    bool explainsEmptyGrid = false;
    // The screen a tapped room opens; none: the tap opens nothing.
    std::function<std::shared_ptr<ui::ViewController>(const Room& room)> screenFor = {};
};

} // namespace LiveRoomGrid

// Live rooms in a two-column grid with endless paging, narrowed by a searched keyword and, where
// the source offers it, by a category from the category picker; a room opens what its source
// says. Failures are silent: the grid stays as it was and the next scroll asks for the same page
// again. The plaza and the square are this screen over their own lists.
class LiveRoomGridViewController : public ui::ViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegateFlowLayout,
                                   public ui::SearchBarDelegate {
public:
    explicit LiveRoomGridViewController(LiveRoomGrid::Source source);
    ~LiveRoomGridViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void searchButtonClicked(ui::SearchBar& bar) override;

private:
    void setupViews();
    void filterTapped();
    void resetAndLoad();
    void loadRooms(PageLoad load);

    LiveRoomGrid::Source source;
    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::Button> filterButton;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<LiveRoomGrid::Room> rooms;
    int currentPage = 1;
    bool hasMoreData = true;
    PagedList<LiveRoomGrid::Room> paging{rooms, currentPage, hasMoreData};
    ListBinding list;
    std::optional<int64_t> selectedCategoryId;
    std::string searchText;
};
