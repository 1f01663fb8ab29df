/*
 * Fetches the live categories and shows them as a grid of icon tiles that lead to stream lists.
 * Once the view loads, the grid is wired to this controller as data source and delegate, and a
 * request fills the categories vector. The grid's callbacks all read that vector, and a tap looks
 * up its category there by item index. The list binding sits between the request and the screen:
 * it knows the row count, how to ask again and where to show a failure.
 */
#include "Views/Live/LiveCategoriesViewController.h"

#include "Navigation/Screens/Live.h"
#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/LiveCategoryTiles.h"
#include "Views/Live/LiveListViewController.h"
#include "platform/ui/controllers/NavigationController.h"

namespace LiveCategories {

// Reads one element of the answer. The id, name and live count are required, while a category
// without icon_url is still accepted and leaves iconUrl empty; finish turns the outcome into the
// Decoded result.
Decoded<LiveCategory> readLiveCategory(JsonObjectReader& r) {
    LiveCategory item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("icon_url", item.iconUrl);
    r.required("live_count", item.liveCount);
    return r.finish(std::move(item));
}

} // namespace LiveCategories

LiveCategoriesViewController::LiveCategoriesViewController()
    : collectionView(LiveCategoryTiles::makeGrid()),
      errorView(std::make_shared<ErrorView>()) {}

LiveCategoriesViewController::~LiveCategoriesViewController() = default;

void LiveCategoriesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Has to come before loadCategories, which reads through the binding that setupViews attaches.
    setupViews();
    loadCategories();
}

void LiveCategoriesViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播分类");
    using Tile = LiveCategoryTiles::IconCategoryTile;
    collectionView->registerClass<Tile>(Tile::reuseIdentifier);
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor.
    auto self = std::static_pointer_cast<LiveCategoriesViewController>(shared_from_this());
    // Weak, because the controller owns the grid: a strong pointer back would keep both alive for
    // good.
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    LiveCategoryTiles::placeGrid(root, collectionView);

    // Categories that could not be had say why in the grid's place; its retry asks for them again.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *collectionView, {errorView});
    list.attach(*this, collectionView, nullptr,
                {.rowCount = [this] { return categories.size(); }, .refresh = [this] { loadCategories(); }},
                {.errorView = errorView, .failureToast = false, .errorSaysWhy = true, .readAgainWhenShown = true});
}

void LiveCategoriesViewController::loadCategories() {
    // Each answer replaces the whole vector, so a repeated read adds no duplicates.
    NetworkService::request<std::vector<LiveCategories::LiveCategory>>(
        "/live/categories", "GET", std::nullopt, listOf(LiveCategories::readLiveCategory),
        list.read([this](std::vector<LiveCategories::LiveCategory> loaded) { categories = std::move(loaded); }));
}

int LiveCategoriesViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(categories.size());
}

std::shared_ptr<ui::CollectionViewCell> LiveCategoriesViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                    ui::IndexPath indexPath) {
    using Tile = LiveCategoryTiles::IconCategoryTile;
    // The unchecked cast holds because setupViews registered this very class under the identifier.
    auto cell = std::static_pointer_cast<Tile>(grid.dequeueReusableCell(Tile::reuseIdentifier, indexPath));
    // An index without a category leaves the tile as it was dequeued. A live count of 12 gives the
    // line "12 场直播中"; the last argument is false because no tile is marked as chosen here.
    if (const LiveCategories::LiveCategory* category = ListBinding::row(categories, indexPath.item()))
        cell->configure(category->name, std::to_string(category->liveCount) + " 场直播中", false);
    return cell;
}

ui::Size LiveCategoriesViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                                     ui::IndexPath) {
    return LiveCategoryTiles::tileSize(grid, LiveCategoryTiles::iconTileHeight);
}

// The tile's category is the one whose streams the list shows.
void LiveCategoriesViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto* navigation = navigationController();
    const LiveCategories::LiveCategory* category = ListBinding::row(categories, indexPath.item());
    // Without a navigation controller there is nowhere to push the list, so the tap does nothing.
    if (!navigation || !category) return;
    auto streams = std::make_shared<LiveListViewController>(
        whileAlive(*this,
                   [this](int64_t streamId) {
                       // Looked up again when a stream is chosen, as the controller may have left
                       // its navigation stack since the list was opened.
                       if (ui::NavigationController* navigation = navigationController())
                           navigation->pushViewController(Screens::makeLiveRoom(streamId), true);
                   }),
        category->name);
    navigation->pushViewController(streams, true);
}
