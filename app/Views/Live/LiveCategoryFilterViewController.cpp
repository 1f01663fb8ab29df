/*
 * Shows the live categories as a grid with one extra tile in front for all of them, and hands back
 * the one tapped. The request fills the categories vector and reloads the grid, whose item 0 is
 * the extra tile and whose item n is category n - 1. The chosen id, empty for all categories,
 * decides which tile is marked. A tap updates that id, reports it and then closes the screen.
 */
#include "Views/Live/LiveCategoryFilterViewController.h"

#include "Services/NetworkService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Live/LiveCategoryTiles.h"

namespace LiveCategoryFilter {

// Reads one element of the answer: a missing icon is accepted, while the id, name and live count
// are required.
Decoded<LiveCategory> readLiveCategory(JsonObjectReader& r) {
    LiveCategory item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("icon", item.icon);
    r.required("live_count", item.liveCount);
    return r.finish(std::move(item));
}

} // namespace LiveCategoryFilter

LiveCategoryFilterViewController::LiveCategoryFilterViewController(std::optional<int64_t> selected)
    : collectionView(LiveCategoryTiles::makeGrid()),
      errorView(std::make_shared<ErrorView>()),
      selectedCategoryId(selected) {}

LiveCategoryFilterViewController::~LiveCategoryFilterViewController() = default;

void LiveCategoryFilterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadCategories();
}

void LiveCategoryFilterViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播分类");
    using Tile = LiveCategoryTiles::CategoryTile;
    collectionView->registerClass<Tile>(Tile::reuseIdentifier);
    // Works from viewDidLoad on, when a shared_ptr owns the controller, but not in the
    // constructor. The grid gets weak pointers below, since the controller owns it and strong ones
    // would form a cycle.
    auto self = std::static_pointer_cast<LiveCategoryFilterViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    LiveCategoryTiles::placeGrid(root, collectionView);

    // Categories that could not be had say why over the grid, below "全部", which stays to be
    // chosen; the retry asks for them again.
    errorView->useSystemColours();
    PlaceholderStack::centreOver(root, *collectionView, {errorView});
    // Content is judged by a flag and not by the vector's size, so an answer with no categories
    // still counts as loaded.
    load.attach(*this, {.reload = [this] { loadCategories(); }, .hasContent = [this] { return categoriesLoaded; }},
                {.errorView = errorView,
                 .loadingOverlay = false,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

void LiveCategoryFilterViewController::loadCategories() {
    NetworkService::request<std::vector<LiveCategoryFilter::LiveCategory>>(
        "/live/categories", "GET", std::nullopt, listOf(LiveCategoryFilter::readLiveCategory),
        load.read([this](std::vector<LiveCategoryFilter::LiveCategory> loaded) {
            // The vector is replaced before reloadData, since the reload makes the grid ask for
            // the item count and tiles from it.
            categories = std::move(loaded);
            categoriesLoaded = true;
            collectionView->reloadData();
        }));
}

int LiveCategoryFilterViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // One more than the categories, for "全部": before the first answer the grid has 1 item, and
    // with 5 categories it has 6.
    return static_cast<int>(categories.size()) + 1;
}

std::shared_ptr<ui::CollectionViewCell> LiveCategoryFilterViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                        ui::IndexPath indexPath) {
    using Tile = LiveCategoryTiles::CategoryTile;
    auto cell = std::static_pointer_cast<Tile>(grid.dequeueReusableCell(Tile::reuseIdentifier, indexPath));
    const int item = indexPath.item();
    if (item <= 0) {
        // Marked when no id is chosen. If the chosen id is not among the loaded categories, no
        // tile is marked.
        cell->configure("全部", "", !selectedCategoryId);
    } else if (static_cast<std::size_t>(item) <= categories.size()) {
        // Shifted by one for the leading tile: item 1 is categories[0], and with 5 categories item
        // 5 is categories[4].
        const LiveCategoryFilter::LiveCategory& category = categories[static_cast<std::size_t>(item - 1)];
        // An empty optional equals no id, so these tiles stay unmarked while "全部" is chosen.
        cell->configure(category.name, std::to_string(category.liveCount) + " 场直播",
                        selectedCategoryId == category.id);
    }
    return cell;
}

ui::Size LiveCategoryFilterViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                                         ui::IndexPath) {
    return LiveCategoryTiles::tileSize(grid, LiveCategoryTiles::plainTileHeight);
}

void LiveCategoryFilterViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const int item = indexPath.item();
    // An index equal to the size is valid because of the leading tile: with 5 categories, 0 to 5
    // pass and 6 is ignored.
    if (item < 0 || static_cast<std::size_t>(item) > categories.size()) return;
    selectedCategoryId =
        item == 0 ? std::nullopt : std::optional<int64_t>(categories[static_cast<std::size_t>(item - 1)].id);
    // The check matters because calling an empty std::function throws. The choice is stored first,
    // so a handler that looks at the picker finds it up to date.
    if (onCategorySelected) onCategorySelected(selectedCategoryId);
    dismiss(true);
}
