#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/JsonObjectReader.h"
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

namespace LivePlaza {

// One room of the plaza.
struct LiveRoom {
    int64_t id = 0;
    std::string title;
    std::string streamerName;
    std::optional<std::string> coverUrl;
    int64_t viewerCount = 0;
    std::string categoryName;
};

Decoded<LiveRoom> readLiveRoom(JsonObjectReader& r);

// The plaza's request path for one page under a category and a keyword (empty: none). The keyword
// is user text and travels as one query value, every reserved character escaped.
std::string plazaPath(int page, std::optional<int64_t> categoryId, const std::string& keyword);

} // namespace LivePlaza

// Live rooms in a two-column grid with endless paging, narrowed by a category from the category
// picker and by a searched keyword; a room opens its live stream room. A first page that could not
// be had says why in the grid's place, with a retry; a later page that failed is asked for again on
// the next scroll. Shown again (back from a room), page 1 under the filters in force is read again
// quietly, the rooms staying until it replaces them.
class LivePlazaViewController : public ui::ViewController,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout,
                                public ui::SearchBarDelegate {
public:
    LivePlazaViewController();
    ~LivePlazaViewController() override;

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
    void loadLiveRooms(PageLoad load);

    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::Button> filterButton;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<LivePlaza::LiveRoom> liveRooms;
    int currentPage = 1;
    bool hasMoreData = true;
    PagedList<LivePlaza::LiveRoom> paging{liveRooms, currentPage, hasMoreData};
    ListBinding list;
    std::optional<int64_t> selectedCategoryId;
    std::string searchText;
};
