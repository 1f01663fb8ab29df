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

class ErrorView;

namespace LiveSquare {

// One live room as the square and its search return it.
struct LiveItem {
    int64_t id = 0;
    std::string title;
    std::string streamerName;
    std::optional<std::string> streamerAvatar;
    std::optional<std::string> thumbnailUrl;
    int64_t viewerCount = 0;
    int64_t categoryId = 0;
    bool isLive = false;
};

Decoded<LiveItem> readLiveItem(JsonObjectReader& r);

// The square's page, or a page of the search for `searchText` (user text, sent as one query value
// with every reserved character escaped).
std::string squarePath(int page, const std::string& searchText);

} // namespace LiveSquare

// Live rooms in a two-column grid with endless paging, turning into a search over live rooms when
// a text is submitted (an empty one brings the plain list back). A room on air opens its detail.
// A first page that could not be had says why in the grid's place, with a retry; a later page that
// failed is asked for again on the next scroll. Shown again (back from a room), page 1 of the list
// or search shown is read again quietly, the rooms staying until it replaces them.
class LiveSquareViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout,
                                 public ui::SearchBarDelegate {
public:
    LiveSquareViewController();
    ~LiveSquareViewController() override;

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
    void loadLives(PageLoad load);

    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<LiveSquare::LiveItem> lives;
    int currentPage = 1;
    bool hasMoreData = true;
    PagedList<LiveSquare::LiveItem> paging{lives, currentPage, hasMoreData};
    ListBinding list;
    std::string searchText;
};
