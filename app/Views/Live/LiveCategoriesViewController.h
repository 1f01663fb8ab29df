#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/JsonObjectReader.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class ErrorView;

namespace LiveCategories {

// One live category as the grid reads it.
struct LiveCategory {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> iconUrl;
    int64_t liveCount = 0;
};

Decoded<LiveCategory> readLiveCategory(JsonObjectReader& r);

} // namespace LiveCategories

// The live categories as a two-column grid of tiles with their number of streams on air. A tile
// opens the stream list of its category, whose streams open their rooms above it. Categories that
// could not be had say why in the grid's place, with a retry; shown again (back from a list), the
// categories and their counts are read again quietly.
class LiveCategoriesViewController : public ui::ViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    LiveCategoriesViewController();
    ~LiveCategoriesViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadCategories();

    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<LiveCategories::LiveCategory> categories;
    ListBinding list;
};
