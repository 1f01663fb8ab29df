/*
 * Shows the elements a layout object places in the visible rectangle, with one view for each, and
 * recycles the views that leave it. prepareLayout first brings counts_, the bounds size and the
 * layout up to date; layoutVisible then matches visible_ and visibleSupplementary_ to the layout's
 * attributes. Leaving views pass through enqueue into pool_, and dequeue hands them out again
 * before it makes new ones. Item changes and reloads adjust visible_, selected_ and the counts,
 * then invalidate the layout for the next pass. Selection lives in selected_ as index paths, so it
 * survives a cell being recycled.
 */
#include "platform/ui/lists/CollectionView.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/DispatchQueue.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/IndexChanges.h"
#include "platform/ui/lists/PressHighlighter.h"

namespace ui {

namespace {
// Self-sizing items are measured and the layout redone at most this often per pass.
constexpr int measureRounds = 3;

// The flags below are shared by all collection views, so each message is printed at most once per
// process, however many views run into it.
void logOnce(bool& said, const char* message) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "[CollectionView] %s\n", message);
}
bool saidNoCell = false;
bool saidNoRegistration = false;
bool saidInconsistent = false;
bool saidStale = false;

// Null when the layout is of another class; the delegate defaults below then fall back to fixed
// values, such as 50 by 50 items and a spacing of 10.
CollectionViewFlowLayout* flowOf(CollectionViewLayout& layout) { return dynamic_cast<CollectionViewFlowLayout*>(&layout); }
} // namespace

const std::string CollectionView::elementKindSectionHeader = "CollectionElementKindSectionHeader";
const std::string CollectionView::elementKindSectionFooter = "CollectionElementKindSectionFooter";

Size CollectionViewDelegateFlowLayout::sizeForItemAt(CollectionView&, CollectionViewLayout& layout, IndexPath) {
    auto* flow = flowOf(layout);
    return flow ? flow->itemSize() : Size{50, 50};
}

EdgeInsets CollectionViewDelegateFlowLayout::insetForSectionAt(CollectionView&, CollectionViewLayout& layout, int) {
    auto* flow = flowOf(layout);
    return flow ? flow->sectionInset() : EdgeInsets{};
}

double CollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAt(CollectionView&, CollectionViewLayout& layout, int) {
    auto* flow = flowOf(layout);
    return flow ? flow->minimumLineSpacing() : 10;
}

double CollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAt(CollectionView&, CollectionViewLayout& layout,
                                                                             int) {
    auto* flow = flowOf(layout);
    return flow ? flow->minimumInteritemSpacing() : 10;
}

Size CollectionViewDelegateFlowLayout::referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout& layout, int) {
    auto* flow = flowOf(layout);
    return flow ? flow->headerReferenceSize() : Size{};
}

Size CollectionViewDelegateFlowLayout::referenceSizeForFooterInSection(CollectionView&, CollectionViewLayout& layout, int) {
    auto* flow = flowOf(layout);
    return flow ? flow->footerReferenceSize() : Size{};
}

// How the items of a collection view show a press.
class CollectionView::PressItems final : public PressHighlighter::List {
public:
    explicit PressItems(CollectionView& view) : view_(view) {}
    // handleTap makes the same scrolling check, so a touch that only stopped a scroll neither
    // highlights an item nor selects one.
    bool acceptsPress() override { return view_.allowsSelection_ && !view_.touchStoppedScrolling(); }
    std::optional<IndexPath> rowAt(Point point) override { return view_.indexPathForItem(point); }
    std::shared_ptr<View> shownCell(IndexPath path) override { return visibleCellAt(view_.visible_, path); }
    bool shouldHighlight(IndexPath path) override {
        const auto d = view_.delegate();
        return !d || d->shouldHighlightItemAt(view_, path);
    }
    // The cast relies on being given a view that came from shownCell, which looks only in
    // visible_, where every entry is a CollectionViewCell.
    void showPressed(View& cell, bool pressed, bool) override { static_cast<CollectionViewCell&>(cell).setHighlighted(pressed); }
    void didHighlight(IndexPath path) override {
        if (auto d = view_.delegate()) d->didHighlightItemAt(view_, path);
    }
    void didUnhighlight(IndexPath path) override {
        if (auto d = view_.delegate()) d->didUnhighlightItemAt(view_, path);
    }
    // The scroll drag ends the press as soon as it begins.
    bool isDragging() override { return PressHighlighter::isUnderWay(view_.panGestureRecognizer()); }

private:
    CollectionView& view_;
};

CollectionView::CollectionView(std::shared_ptr<CollectionViewLayout> layout) : layout_(std::move(layout)) { init(); }

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    init();
}

CollectionView::~CollectionView() {
    // The layout is shared and may have been attached to another view since, so it is detached
    // only while it still points here.
    if (layout_ && layout_->collectionView() == this) layout_->attach(nullptr);
}

void CollectionView::init() {
    // From here on layout_ is not null: setCollectionViewLayout refuses null, and the other
    // methods use the pointer unchecked.
    if (!layout_) layout_ = std::make_shared<CollectionViewFlowLayout>();
    layout_->attach(this);
    setBackgroundColor(Color::systemBackground());
    tap_ = std::make_shared<TapGestureRecognizer>([](GestureRecognizer& tap) {
        if (auto* view = dynamic_cast<CollectionView*>(tap.view())) view->handleTap();
    });
    tap_->setCancelsTouchesInView(false);
    addGestureRecognizer(tap_);
    // Last, so it sees each touch after the scroll recognizer has.
    pressHighlighter_ = PressHighlighter::install(*this, std::make_unique<PressItems>(*this));
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    // Setting the current layout again must stop here, or it would be detached, attached and
    // invalidated for nothing.
    if (!layout || layout == layout_) return;
    layout_->attach(nullptr);
    layout_ = std::move(layout);
    layout_->attach(this);
    // Visible cells are not given up: the next pass moves those whose paths are still wanted to
    // the new layout's frames and recycles the rest.
    layout_->invalidateLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    collectionDelegate_ = delegate;
    // The base class keeps the same object for its scroll callbacks. The layout is invalidated as
    // well, because a delegate can also answer for item sizes, insets and spacing.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    layout_->invalidateLayout();
}

// ---- reuse ------------------------------------------------------------------------------------

void CollectionView::registerFactory(const std::string& key, CellFactory factory) { factories_[key] = std::move(factory); }

std::shared_ptr<CollectionReusableView> CollectionView::dequeue(const std::string& key, const std::string& identifier) {
    // A pooled view still has the identifier it got when it was made, so only the factory path
    // below has to set one.
    if (auto view = pool_.take(key)) return view;
    auto factory = factories_.find(key);
    if (factory == factories_.end() || !factory->second) {
        logOnce(saidNoRegistration, "nothing registered for a reuse identifier");
        return nullptr;
    }
    auto view = factory->second();
    if (view) view->setReuseIdentifier(identifier);
    return view;
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath) {
    // Yields null when the factory registered for this identifier made something other than a
    // cell.
    return std::dynamic_pointer_cast<CollectionViewCell>(dequeue(cellKey(reuseIdentifier), reuseIdentifier));
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                                        const std::string& reuseIdentifier,
                                                                                        IndexPath) {
    return dequeue(supplementaryKey(kind, reuseIdentifier), reuseIdentifier);
}

void CollectionView::enqueue(const std::shared_ptr<CollectionReusableView>& view, const std::string& key) {
    // The highlighter hears of the departure before the view is parked, while a press on this cell
    // can still be ended. The key must be the one dequeue will ask for, which is why callers build
    // it from the view's own reuse identifier.
    pressHighlighter_->cellLeaving(*view);
    pool_.park(view, key, this);
}

// ---- data ---------------------------------------------------------------------------------------

void CollectionView::loadCounts() {
    // Cleared before the data source is asked, so that a source calling numberOfSections or
    // numberOfItems from its own callbacks does not start a second load inside this one.
    countsDirty_ = false;
    counts_.clear();
    const auto source = dataSource();
    const int sections = source ? std::max(0, source->numberOfSections(*this)) : 0;
    // Negative counts are stored as 0; matchesDataSource clamps in the same way, otherwise such a
    // source would look changed on every pass.
    for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, source->numberOfItemsInSection(*this, s)));
}

int CollectionView::numberOfSections() {
    if (countsDirty_) loadCounts();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItems(int section) {
    if (countsDirty_) loadCounts();
    if (section < 0 || section >= static_cast<int>(counts_.size())) return 0;
    return counts_[section];
}

// Tests against the counts already loaded and does not refresh them, so callers bring them up to
// date first. With counts of 3 and 0, section 0 row 2 is valid, while section 0 row 3 and section
// 1 row 0 are not.
bool CollectionView::isValid(IndexPath path) const {
    return path.section >= 0 && path.section < static_cast<int>(counts_.size()) && path.row >= 0 &&
           path.row < counts_[path.section];
}

void CollectionView::reloadData() {
    const auto d = delegate();
    // Loops over a copy, because the delegate may call back into this view and change visible_ in
    // the middle of the loop.
    for (auto& [path, cell] : std::map(visible_)) {
        if (d) d->didEndDisplaying(*this, *cell, path);
        enqueue(cell, cellKey(cell->reuseIdentifier()));
    }
    visible_.clear();
    for (auto& [key, view] : std::map(visibleSupplementary_)) enqueue(view, supplementaryKey(key.first, view->reuseIdentifier()));
    visibleSupplementary_.clear();
    // After a reload the same path may stand for a different item, so no selection is carried
    // over.
    selected_.clear();
    // The data source is not asked here. The counts are read on next use, so several reloads in a
    // row cost one load.
    countsDirty_ = true;
    layout_->invalidateLayout();
    setNeedsLayout();
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
    // With a full reload pending, every cell will be asked for again anyway.
    if (countsDirty_) return;
    // If the counts turn out to be stale this reloads everything and empties visible_, and the
    // loop below then finds nothing to do.
    prepareLayout();
    const auto d = delegate();
    for (const IndexPath& path : indexPaths) {
        auto found = visible_.find(path);
        // An item out of view has no cell to replace, and a path listed twice is already gone the
        // second time.
        if (found == visible_.end()) continue;
        auto cell = found->second;
        // Removed before the delegate is told, and the empty place makes layoutVisible ask the
        // data source for a new cell. selected_ is untouched, so the new cell comes up selected if
        // the old one was.
        visible_.erase(found);
        if (d) d->didEndDisplaying(*this, *cell, path);
        enqueue(cell, cellKey(cell->reuseIdentifier()));
    }
    layout_->invalidateLayout();
}

void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths) { applyItemChanges(indexPaths, {}); }

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths) { applyItemChanges({}, indexPaths); }

void CollectionView::applyItemChanges(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted) {
    // There are no loaded counts to apply the changes to; the next load reads the new ones
    // directly.
    if (countsDirty_) return;
    const auto source = dataSource();
    const int sections = static_cast<int>(counts_.size());
    const IndexChanges changes(counts_, inserted, deleted);
    // The data source must already report the counts after this change, with the same number of
    // sections. A section of 5 items with one insert and no delete has to report 6.
    bool consistent = source && std::max(0, source->numberOfSections(*this)) == sections && changes.pathsValid();
    std::vector<int> newCounts(sections);
    for (int s = 0; consistent && s < sections; ++s) {
        newCounts[s] = changes.newCount(s);
        if (!changes.agrees(s, source->numberOfItemsInSection(*this, s))) consistent = false;
    }
    // Nothing has been altered up to this point, so falling back to a full reload leaves no
    // half-moved state.
    if (!consistent) {
        logOnce(saidInconsistent, "item changes do not match the data source's counts; reloading everything");
        reloadData();
        return;
    }
    // Takes an old path to its new one, or to nothing when the item was deleted. Cells, selection
    // and the press in progress are all moved by this one mapping so that they stay in step.
    const auto map = changes.mapping();
    const auto d = delegate();
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> moved;
    for (auto& [path, cell] : std::map(visible_)) {
        if (auto to = map(path)) {
            // A surviving cell keeps its content and only changes its path. If rows 0 to 2 are
            // visible and row 1 is deleted, the cell of row 2 is filed under row 1 and gets its
            // new frame in the next pass, without a call to the data source.
            moved[*to] = cell;
        } else {
            if (d) d->didEndDisplaying(*this, *cell, path);
            enqueue(cell, cellKey(cell->reuseIdentifier()));
        }
    }
    visible_ = std::move(moved);
    std::set<IndexPath> selected;
    for (const IndexPath& p : selected_) {
        if (auto to = map(p)) selected.insert(*to);
    }
    selected_ = std::move(selected);
    pressHighlighter_->renumber(map);
    // Headers and footers are not renumbered; all of them are pooled and asked for again in the
    // next pass.
    for (auto& [key, view] : std::map(visibleSupplementary_)) enqueue(view, supplementaryKey(key.first, view->reuseIdentifier()));
    visibleSupplementary_.clear();
    // Stored after the delegate calls above, whose paths are still the old ones. From now on the
    // counts agree with the data source, so prepareLayout will not take the change for a stale
    // source.
    counts_ = std::move(newCounts);
    layout_->invalidateLayout();
}

void CollectionView::reloadSections(const std::vector<int>& sections) {
    const std::set<int> reloaded(sections.begin(), sections.end());
    const auto d = delegate();
    for (auto& [path, cell] : std::map(visible_)) {
        if (!reloaded.contains(path.section)) continue;
        // path and cell refer to the copy being looped over, so they stay usable after the entry
        // is erased.
        visible_.erase(path);
        if (d) d->didEndDisplaying(*this, *cell, path);
        enqueue(cell, cellKey(cell->reuseIdentifier()));
    }
    std::erase_if(selected_, [&](const IndexPath& p) { return reloaded.contains(p.section); });
    const int before = static_cast<int>(counts_.size());
    // This reads the counts of every section, not just the reloaded ones.
    loadCounts();
    // With a different number of sections, the old section numbers may no longer mean the same
    // sections, so nothing is kept.
    if (static_cast<int>(counts_.size()) != before) {
        reloadData();
        return;
    }
    // Sections that were not named may have shrunk too, so cells and selected paths beyond their
    // new ends are dropped.
    for (auto& [path, cell] : std::map(visible_)) {
        if (isValid(path)) continue;
        visible_.erase(path);
        enqueue(cell, cellKey(cell->reuseIdentifier()));
    }
    std::erase_if(selected_, [&](const IndexPath& p) { return !isValid(p); });
    layout_->invalidateLayout();
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // The updates take effect one by one as they are called, and each insert or delete is checked
    // against the data source on its own. The completion is queued on the main queue instead of
    // being called from here, and its argument is true in every case.
    if (updates) updates();
    if (completion) core::DispatchQueue::main().async([completion = std::move(completion)] { completion(true); });
}

// ---- layout -------------------------------------------------------------------------------------

// A data source that changed its counts without telling the collection view would otherwise be
// asked for items it no longer has.
bool CollectionView::matchesDataSource() {
    const auto source = dataSource();
    const int sections = source ? std::max(0, source->numberOfSections(*this)) : 0;
    if (sections != static_cast<int>(counts_.size())) return false;
    for (int s = 0; s < sections; ++s) {
        if (std::max(0, source->numberOfItemsInSection(*this, s)) != counts_[s]) return false;
    }
    return true;
}

void CollectionView::prepareLayout() {
    // The order matters: a stale source marks the counts dirty, they are then loaded, and only
    // then does the layout prepare, so it works from current counts. A changed bounds size also
    // invalidates it, while a changed scroll offset does not.
    if (!countsDirty_ && !matchesDataSource()) {
        logOnce(saidStale, "the data source's counts changed without a reload; reloading");
        reloadData();
    }
    if (countsDirty_) loadCounts();
    if (bounds().size != laidOutSize_) {
        laidOutSize_ = bounds().size;
        layout_->invalidateLayout();
    }
    layout_->prepareIfNeeded();
}

void CollectionView::layoutSubviews() {
    prepareLayout();
    updateContentInsetAdjustment();
    // Measuring can change item sizes, which moves other items into view that need measuring in
    // turn. The loop ends once the layout is still valid after measuring, at once for layouts that
    // don't measure, and at the latest after measureRounds.
    for (int round = 0; round < measureRounds; ++round) {
        layoutVisible();
        if (!layout_->measuresItems()) break;
        measureNewItems();
        if (layout_->isValid()) break;
        layout_->prepareIfNeeded();
    }
    ScrollView::layoutSubviews();
}

void CollectionView::measureNewItems() {
    for (auto& [path, cell] : visible_) {
        // An item is measured once for as long as the layout keeps its size; the frame the layout
        // has given it so far serves as the estimate.
        if (layout_->measuredSize(path)) continue;
        const auto attributes = layout_->layoutAttributesForItem(path);
        if (!attributes) continue;
        layout_->setMeasuredSize(path, cell->fittingSize(attributes->frame.size));
    }
}

void CollectionView::layoutVisible() {
    setContentSize(layout_->collectionViewContentSize());
    const Rect visible(contentOffset(), bounds().size);
    std::vector<CollectionViewLayoutAttributes> elements;
    // An empty visible rectangle leaves the list empty, so every view on show is released below.
    if (!visible.isEmpty()) elements = layout_->layoutAttributesForElements(visible);
    std::set<IndexPath> wantedItems;
    std::set<Key> wantedSupplementary;
    for (const auto& element : elements) {
        // Only cells are checked, since a header or footer can belong to a section without items,
        // where no item path is valid.
        if (!isValid(element.indexPath) && element.isCell()) continue;
        if (element.isCell()) wantedItems.insert(element.indexPath);
        else wantedSupplementary.insert({element.representedElementKind, element.indexPath});
    }
    const auto d = delegate();
    // Leaving views go back to the pools first, so the arriving ones can reuse them.
    releaseUnwanted(visible_, wantedItems, [&](IndexPath path, const std::shared_ptr<CollectionViewCell>& cell) {
        if (d) d->didEndDisplaying(*this, *cell, path);
        enqueue(cell, cellKey(cell->reuseIdentifier()));
    });
    releaseUnwanted(visibleSupplementary_, wantedSupplementary,
                    [&](const Key& key, const std::shared_ptr<CollectionReusableView>& view) {
                        enqueue(view, supplementaryKey(key.first, view->reuseIdentifier()));
                    });
    const auto source = dataSource();
    std::vector<IndexPath> appearing;
    for (const auto& element : elements) {
        if (element.isCell()) {
            if (!isValid(element.indexPath)) continue;
            // This creates an empty entry for a new path, which is then filled. A cell already on
            // show keeps its content and only has its frame and selected state refreshed below.
            auto& cell = visible_[element.indexPath];
            if (!cell) {
                cell = source ? source->cellForItemAt(*this, element.indexPath) : nullptr;
                if (!cell) {
                    // An item needs some cell to hold its place, so a blank one stands in. A
                    // missing header or footer, by contrast, is left out.
                    logOnce(saidNoCell, "the data source gave no cell; showing an empty item");
                    cell = std::make_shared<CollectionViewCell>();
                }
                // The view may still be known to the pool, for instance when the data source
                // returns one it has kept itself; it must not be handed out again while on show.
                pool_.remove(cell);
                // Cells go in at the bottom and supplementary views on top, so headers and footers
                // cover the cells they overlap. A reused view may already be a subview, and may be
                // hidden.
                if (cell->superview() != this) insertSubview(cell, 0);
                cell->setHidden(false);
                appearing.push_back(element.indexPath);
            }
            cell->setFrame(element.frame);
            cell->setSelected(selected_.contains(element.indexPath));
            continue;
        }
        const Key key{element.representedElementKind, element.indexPath};
        auto& view = visibleSupplementary_[key];
        if (!view) {
            view = source ? source->viewForSupplementaryElementOfKind(*this, key.first, key.second) : nullptr;
            if (!view) {
                // The empty entry must go, because the code that releases and pools views
                // dereferences each one. The data source is asked again in the next pass.
                visibleSupplementary_.erase(key);
                continue;
            }
            pool_.remove(view);
            if (view->superview() != this) addSubview(view);
            view->setHidden(false);
        }
        view->setFrame(element.frame);
    }
    // The layout may list its elements in any order; the delegate hears of new cells in index path
    // order, after all frames are set.
    std::sort(appearing.begin(), appearing.end());
    for (const IndexPath& path : appearing) {
        // Looked up again each time, since an earlier willDisplay call may have changed visible_.
        auto found = visible_.find(path);
        if (found != visible_.end() && d) d->willDisplay(*this, *found->second, path);
    }
}

// ---- lookups ----------------------------------------------------------------------------------

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAt(IndexPath indexPath) {
    prepareLayout();
    // Runs a pending layout pass so that visible_ matches the current state. The result is still
    // null for a valid item that is out of view.
    layoutIfNeeded();
    if (!isValid(indexPath)) return nullptr;
    return visibleCellAt(visible_, indexPath);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    prepareLayout();
    layoutIfNeeded();
    return visibleCellList(visible_);
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    prepareLayout();
    layoutIfNeeded();
    return visiblePaths(visible_);
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point) {
    prepareLayout();
    // The query rectangle is 1 by 1, so it can touch a neighbour: at y 49.5 it reaches 50.5 and
    // also meets an item starting at 50. The contains test settles which item is meant, and a
    // point in a gap gives no path.
    for (const auto& element : layout_->layoutAttributesForElements(Rect(point.x, point.y, 1, 1))) {
        if (element.isCell() && isValid(element.indexPath) && element.frame.contains(point)) return element.indexPath;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    return visiblePathOf(visible_, cell);
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(IndexPath indexPath) {
    prepareLayout();
    if (!isValid(indexPath)) return std::nullopt;
    return layout_->layoutAttributesForItem(indexPath);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryView(const std::string& kind, IndexPath indexPath) {
    prepareLayout();
    layoutIfNeeded();
    auto found = visibleSupplementary_.find({kind, indexPath});
    return found == visibleSupplementary_.end() ? nullptr : found->second;
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated) {
    prepareLayout();
    if (!isValid(indexPath)) return;
    const auto attributes = layout_->layoutAttributesForItem(indexPath);
    if (!attributes) return;
    // Brought up to date before the offset limits are read further down, since those depend on the
    // content size.
    setContentSize(layout_->collectionViewContentSize());
    const Rect item = attributes->frame;
    const Size size = bounds().size;
    const EdgeInsets inset = adjustedContentInset();
    Point target = contentOffset();
    // Each case moves one axis and leaves the other where it is. For an item from y 400 to 500, a
    // height of 300 and insets of 20 above and 30 below, Top gives 380, Bottom gives 500 + 30 -
    // 300 = 230, and CenteredVertically gives 450 - 125 - 20 = 305.
    switch (position) {
    case ScrollPosition::Top: target.y = item.minY() - inset.top; break;
    case ScrollPosition::CenteredVertically: target.y = item.midY() - (size.height - inset.top - inset.bottom) / 2 - inset.top; break;
    case ScrollPosition::Bottom: target.y = item.maxY() + inset.bottom - size.height; break;
    case ScrollPosition::Left: target.x = item.minX() - inset.left; break;
    case ScrollPosition::CenteredHorizontally: target.x = item.midX() - (size.width - inset.left - inset.right) / 2 - inset.left; break;
    case ScrollPosition::Right: target.x = item.maxX() + inset.right - size.width; break;
    case ScrollPosition::None: scrollRectToVisible(item, animated); return;
    }
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    // Items near the ends cannot always reach the wanted place: a target of 380 with a largest
    // offset of 350 stops at 350.
    setContentOffset({std::clamp(target.x, lo.x, hi.x), std::clamp(target.y, lo.y, hi.y)}, animated);
}

// ---- selection --------------------------------------------------------------------------------

void CollectionView::setSelectedLook(IndexPath path, bool selected) {
    // An item out of view needs nothing here; layoutVisible sets the look from selected_ when its
    // cell appears.
    if (auto found = visible_.find(path); found != visible_.end()) found->second->setSelected(selected);
}

// Selects from code: unlike tapItem it makes no selection calls to the delegate and does not
// consult allowsSelection_. Without a path it clears the whole selection.
void CollectionView::selectItem(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position) {
    prepareLayout();
    if (!indexPath) {
        // Copied because deselectItem erases from selected_ during the loop.
        for (const IndexPath& p : std::set(selected_)) deselectItem(p, animated);
        return;
    }
    if (!isValid(*indexPath)) return;
    if (!allowsMultipleSelection_) {
        for (const IndexPath& p : std::set(selected_)) {
            if (p != *indexPath) deselectItem(p, animated);
        }
    }
    selected_.insert(*indexPath);
    setSelectedLook(*indexPath, true);
    if (position != ScrollPosition::None) scrollToItem(*indexPath, position, animated);
}

void CollectionView::deselectItem(IndexPath indexPath, bool) {
    if (selected_.erase(indexPath) == 0) return;
    setSelectedLook(indexPath, false);
}

// Returns true only when the tap ends with the item selected; a refused tap, or one that
// deselects, returns false.
bool CollectionView::tapItem(IndexPath indexPath) {
    prepareLayout();
    if (!allowsSelection_ || !isValid(indexPath)) return false;
    // Delegate calls below may drop the last outside reference to this view; this one keeps it
    // alive until the method returns.
    const auto keep = weak_from_this().lock();
    const auto d = delegate();
    if (allowsMultipleSelection_ && selected_.contains(indexPath)) {
        deselectItem(indexPath, false);
        if (d) d->didDeselectItemAt(*this, indexPath);
        return false;
    }
    // Asked before the old selection is touched, so a refusal leaves everything as it was.
    if (d && !d->shouldSelectItemAt(*this, indexPath)) return false;
    if (!allowsMultipleSelection_) {
        for (const IndexPath& p : std::set(selected_)) {
            // In single selection, tapping the selected item again leaves it selected, and
            // didSelectItemAt is still called for it.
            if (p == indexPath) continue;
            deselectItem(p, false);
            if (d) d->didDeselectItemAt(*this, p);
        }
    }
    selected_.insert(indexPath);
    setSelectedLook(indexPath, true);
    if (d) d->didSelectItemAt(*this, indexPath);
    return true;
}

void CollectionView::handleTap() {
    if (tap_->state() != GestureRecognizerState::Ended || touchStoppedScrolling()) return;
    // The press ends as the finger lifts, before the item is selected.
    pressHighlighter_->release(true);
    if (auto path = indexPathForItem(tap_->locationIn(this))) tapItem(*path);
}

} // namespace ui
