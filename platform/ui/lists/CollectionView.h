#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/lists/CollectionReusableView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ReusePool.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/VisibleCells.h"

namespace ui {

class CollectionView;
class PressHighlighter;
class TapGestureRecognizer;

enum class CollectionViewScrollPosition {
    None,
    Top,
    CenteredVertically,
    Bottom,
    Left,
    CenteredHorizontally,
    Right,
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView& /*collectionView*/) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& collectionView, IndexPath indexPath) = 0;
    // Headers and footers the layout asks for (kinds CollectionView::elementKindSectionHeader
    // and ...Footer); none leaves the place empty.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& /*collectionView*/,
                                                                                     const std::string& /*kind*/,
                                                                                     IndexPath /*indexPath*/) {
        return nullptr;
    }
};

// Everything optional; the delegate also hears the scroll view's calls.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldSelectItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) { return true; }
    virtual void didSelectItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) {}
    virtual void didDeselectItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) {}
    // A finger down on an item shows it pressed until the finger lifts, the touch is cancelled or
    // it turns into a drag; false leaves the item as it is.
    virtual bool shouldHighlightItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) { return true; }
    virtual void didHighlightItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) {}
    virtual void didUnhighlightItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) {}
    // Called for each cell about to appear, in index-path order within one layout pass.
    virtual void willDisplay(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/, IndexPath /*indexPath*/) {}
    virtual void didEndDisplaying(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/,
                                  IndexPath /*indexPath*/) {}
};

// Sizes and spacings of a flow layout per section and item; the defaults answer the layout's
// own properties.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual Size sizeForItemAt(CollectionView& collectionView, CollectionViewLayout& layout, IndexPath indexPath);
    virtual EdgeInsets insetForSectionAt(CollectionView& collectionView, CollectionViewLayout& layout, int section);
    virtual double minimumLineSpacingForSectionAt(CollectionView& collectionView, CollectionViewLayout& layout,
                                                  int section);
    virtual double minimumInteritemSpacingForSectionAt(CollectionView& collectionView, CollectionViewLayout& layout,
                                                       int section);
    virtual Size referenceSizeForHeaderInSection(CollectionView& collectionView, CollectionViewLayout& layout,
                                                 int section);
    virtual Size referenceSizeForFooterInSection(CollectionView& collectionView, CollectionViewLayout& layout,
                                                 int section);
};

// A scrolling set of items in sections, placed by a layout object and shown through reused cells:
// only the items in view have cells. Data is read lazily at the next layout after reloadData; the
// queries below lay out first. Every lookup by index path is checked against the current counts.
class CollectionView : public ScrollView {
public:
    using ScrollPosition = CollectionViewScrollPosition;
    using CellFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    static const std::string elementKindSectionHeader;
    static const std::string elementKindSectionFooter;

    explicit CollectionView(std::shared_ptr<CollectionViewLayout> layout);
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    CollectionViewLayout& collectionViewLayout() const { return *layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }

    // ---- Cells and supplementary views ---------------------------------------------------------
    template <typename Cell>
    void registerClass(const std::string& reuseIdentifier) {
        static_assert(std::is_base_of_v<CollectionViewCell, Cell>);
        registerFactory(cellKey(reuseIdentifier), [] { return std::make_shared<Cell>(); });
    }
    template <typename View>
    void registerSupplementaryClass(const std::string& kind, const std::string& reuseIdentifier) {
        static_assert(std::is_base_of_v<CollectionReusableView, View>);
        registerFactory(supplementaryKey(kind, reuseIdentifier), [] { return std::make_shared<View>(); });
    }
    // A waiting cell (prepared for reuse) or a new one of the registered class; none when nothing
    // is registered under the identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                            const std::string& reuseIdentifier,
                                                                            IndexPath indexPath);

    // ---- Data --------------------------------------------------------------------------------
    void reloadData();
    void reloadItems(const std::vector<IndexPath>& indexPaths);
    // Inserted paths in the new numbering, deleted ones in the old. A change that does not add up
    // to the data source's new counts reloads everything instead.
    void insertItems(const std::vector<IndexPath>& indexPaths);
    void deleteItems(const std::vector<IndexPath>& indexPaths);
    void reloadSections(const std::vector<int>& sections);
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = nullptr);

    int numberOfSections();
    // 0 for a section that does not exist.
    int numberOfItems(int section);

    // ---- Lookups -----------------------------------------------------------------------------
    std::shared_ptr<CollectionViewCell> cellForItemAt(IndexPath indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // A point in the collection view's (content) coordinates.
    std::optional<IndexPath> indexPathForItem(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath indexPath);
    std::shared_ptr<CollectionReusableView> supplementaryView(const std::string& kind, IndexPath indexPath);

    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);

    // ---- Selection ----------------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool value) { allowsSelection_ = value; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool value) { allowsMultipleSelection_ = value; }
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // From code: no delegate calls.
    void selectItem(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position);
    void deselectItem(IndexPath indexPath, bool animated);
    // As a tap on the item does: shouldSelect, select, didSelect. False when nothing was selected.
    bool tapItem(IndexPath indexPath);

    void layoutSubviews() override;

private:
    using Key = std::pair<std::string, IndexPath>;
    class PressItems;
    void init();
    void registerFactory(const std::string& key, CellFactory factory);
    static std::string cellKey(const std::string& identifier) { return "cell/" + identifier; }
    static std::string supplementaryKey(const std::string& kind, const std::string& identifier) {
        return kind + "/" + identifier;
    }
    std::shared_ptr<CollectionReusableView> dequeue(const std::string& key, const std::string& identifier);
    void enqueue(const std::shared_ptr<CollectionReusableView>& view, const std::string& key);
    void loadCounts();
    bool isValid(IndexPath path) const;
    bool matchesDataSource();
    void prepareLayout();
    void layoutVisible();
    void measureNewItems();
    void handleTap();
    void applyItemChanges(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted);
    void setSelectedLook(IndexPath path, bool selected);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    std::unordered_map<std::string, CellFactory> factories_;
    // Waiting views by pool key ("cell/<id>" or "<kind>/<id>").
    ReusePool<CollectionReusableView> pool_;
    VisibleCells<CollectionViewCell> visible_;
    std::map<Key, std::shared_ptr<CollectionReusableView>> visibleSupplementary_;
    std::vector<int> counts_;
    bool countsDirty_ = true;
    Size laidOutSize_{-1, -1};
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::set<IndexPath> selected_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    std::shared_ptr<PressHighlighter> pressHighlighter_;
};

} // namespace ui
