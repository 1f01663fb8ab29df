#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/JsonObjectReader.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class ErrorView;

namespace LiveCategoryFilter {

// One live category as the picker reads it.
struct LiveCategory {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    int64_t liveCount = 0;
};

Decoded<LiveCategory> readLiveCategory(JsonObjectReader& r);

} // namespace LiveCategoryFilter

// Picks one live category, or all of them ("全部", first), reports the choice through
// onCategorySelected and closes itself. It opens with the choice in force marked (its opener's, "全部"
// for none). Categories that could not be had say why under "全部", which stays available, with a
// retry; shown again, the categories are read again quietly.
class LiveCategoryFilterViewController : public ui::ViewController,
                                         public ui::CollectionViewDataSource,
                                         public ui::CollectionViewDelegateFlowLayout {
public:
    // `selected`: the category its opener filters by now, none for all of them.
    explicit LiveCategoryFilterViewController(std::optional<int64_t> selected = std::nullopt);
    ~LiveCategoryFilterViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

    // Receives the chosen category's id, none for all categories; called before the picker closes.
    std::function<void(std::optional<int64_t> categoryId)> onCategorySelected;

private:
    void setupViews();
    void loadCategories();

    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<LiveCategoryFilter::LiveCategory> categories;
    // The categories have come once.
    bool categoriesLoaded = false;
    std::optional<int64_t> selectedCategoryId;
    LoadBinding load;
};
