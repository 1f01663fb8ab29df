/*
 * Computes the frames of all headers, items and footers in one pass and answers the lookups from
 * those stored frames. prepare() walks the sections with a running position, gathers items into
 * lines and places each line once it is complete. Each setter invalidates the layout, so a change
 * takes effect at the next prepare(). Measured item sizes come back the same way: setMeasuredSize
 * stores one and invalidates, and the next pass picks it up through sizeForItem.
 */
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <algorithm>
#include <memory>

#include "platform/ui/lists/CollectionView.h"

namespace ui {

namespace {
// Slack for sums of doubles: 0.1 + 0.2 comes out slightly above 0.3, which would otherwise push
// the last item of an exactly full line onto the next one.
constexpr double epsilon = 1e-6;
} // namespace

CollectionViewFlowLayout::CollectionViewFlowLayout() = default;
CollectionViewFlowLayout::~CollectionViewFlowLayout() = default;

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction) {
    scrollDirection_ = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(Size size) {
    itemSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setEstimatedItemSize(Size size) {
    estimatedItemSize_ = size;
    // Sizes measured under the old estimate would otherwise win over the new one in sizeForItem.
    measured_.clear();
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    minimumLineSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    minimumInteritemSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(EdgeInsets insets) {
    sectionInset_ = insets;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size) {
    headerReferenceSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size) {
    footerReferenceSize_ = size;
    invalidateLayout();
}

bool CollectionViewFlowLayout::measuresItems() const { return estimatedItemSize_ != Size{0, 0}; }

bool CollectionViewFlowLayout::setMeasuredSize(IndexPath indexPath, Size size) {
    auto found = measured_.find(indexPath);
    // An unchanged size leaves the layout valid; invalidating here would ask for another layout
    // pass after each repeated measurement.
    if (found != measured_.end() && found->second == size) return false;
    measured_[indexPath] = size;
    invalidateLayout();
    return true;
}

std::optional<Size> CollectionViewFlowLayout::measuredSize(IndexPath indexPath) const {
    auto found = measured_.find(indexPath);
    if (found == measured_.end()) return std::nullopt;
    return found->second;
}

// With measuring on, the order is the measured size, then the estimate if both sides are positive,
// then itemSize; the delegate's sizeForItemAt is not asked. automaticSize (-1, -1) thus turns
// measuring on but starts items at itemSize, 50 by 50 by default.
Size CollectionViewFlowLayout::sizeForItem(IndexPath indexPath) const {
    if (measuresItems()) {
        if (auto size = measuredSize(indexPath)) return *size;
        if (estimatedItemSize_.width > 0 && estimatedItemSize_.height > 0) return estimatedItemSize_;
        return itemSize_;
    }
    CollectionView* view = collectionView();
    auto flow = view ? std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->delegate()) : nullptr;
    if (!flow) return itemSize_;
    // The delegate takes a non-const layout, while this method is const.
    return flow->sizeForItemAt(*view, const_cast<CollectionViewFlowLayout&>(*this), indexPath);
}

// Lines run across the scrolling direction: `along` is the axis items follow within a line, `across`
// the axis lines stack on. For vertical scrolling a line is a row; for horizontal, a column.
void CollectionViewFlowLayout::prepare() {
    // Cleared before the check for a view, so a layout without one has no elements rather than
    // stale frames.
    sections_.clear();
    contentSize_ = {};
    CollectionView* view = collectionView();
    if (!view) return;
    auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->delegate());
    auto& self = *this;
    const bool vertical = scrollDirection_ == ScrollDirection::Vertical;
    const EdgeInsets adjusted = view->adjustedContentInset();
    const Size bounds = view->bounds().size;
    // The extent a line may fill.
    const double extent = vertical ? bounds.width - adjusted.left - adjusted.right
                                   : bounds.height - adjusted.top - adjusted.bottom;
    auto along = [vertical](Size s) { return vertical ? s.width : s.height; };
    auto across = [vertical](Size s) { return vertical ? s.height : s.width; };
    auto place = [vertical](double a, double c, Size s) { return vertical ? Rect(a, c, s.width, s.height) : Rect(c, a, s.width, s.height); };

    double position = 0;
    const int sectionCount = view->numberOfSections();
    // Sized once before the loop, so the `section` reference below is not moved by later sections.
    sections_.resize(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        Section& section = sections_[s];
        const EdgeInsets inset = flow ? flow->insetForSectionAt(*view, self, s) : sectionInset_;
        const double lineSpacing = flow ? flow->minimumLineSpacingForSectionAt(*view, self, s) : minimumLineSpacing_;
        const double itemSpacing = flow ? flow->minimumInteritemSpacingForSectionAt(*view, self, s) : minimumInteritemSpacing_;
        const Size header = flow ? flow->referenceSizeForHeaderInSection(*view, self, s) : headerReferenceSize_;
        const Size footer = flow ? flow->referenceSizeForFooterInSection(*view, self, s) : footerReferenceSize_;
        // `before` and `after` are the insets on the stacking axis; `lead` and its opposite narrow
        // the line. With an extent of 320 and left and right insets of 10, a vertical layout
        // starts lines at 10 and has 300 available.
        const double before = vertical ? inset.top : inset.left;
        const double after = vertical ? inset.bottom : inset.right;
        const double lead = vertical ? inset.left : inset.top;
        const double available = extent - lead - (vertical ? inset.right : inset.bottom);

        // Only the size along the scrolling direction counts: the header spans the whole extent,
        // outside the section insets. Zero leaves the optional empty, so no header is reported.
        if (across(header) > 0) {
            section.header = vertical ? Rect(0, position, extent, header.height) : Rect(position, 0, header.width, extent);
            position += across(header);
        }
        position += before;
        const int count = view->numberOfItems(s);
        section.items.resize(count);
        std::vector<int> line;
        std::vector<Size> sizes(count);
        double used = 0;
        bool firstLine = true;
        // The gap of the last full line with several items: the grid's columns.
        std::optional<double> gridGap;
        // `itemsRanOut`: the line ends because the section does, not because the next item did
        // not fit. Such a line is short in a grid: it keeps the grid's columns from the line's
        // start, rather than a lone item sitting in the middle or two spreading to the ends.
        auto flush = [&](bool itemsRanOut) {
            // A section without items adds no line and no line spacing, but keeps its insets,
            // header and footer.
            if (line.empty()) return;
            if (!firstLine) position += lineSpacing;
            firstLine = false;
            double lineAcross = 0;
            double total = 0;
            for (int i : line) {
                lineAcross = std::max(lineAcross, across(sizes[i]));
                total += along(sizes[i]);
            }
            const double lastAlong = along(sizes[line.back()]);
            // `used` already holds the whole line, so this asks whether one more item like the
            // last would fit. With 300 available, spacing 10 and items of 90, two items use 190
            // and 190 + 10 + 90 = 290 fits: short. Three use 290 and a fourth would need 390:
            // full, even at the section's end.
            const bool shortLine = itemsRanOut && used + itemSpacing + lastAlong <= available + epsilon;
            double start = lead;
            double gap = 0;
            if (shortLine) {
                gap = gridGap.value_or(itemSpacing);
            } else if (line.size() == 1) {
                // The maximum keeps an item longer than the line at the line's start instead of
                // before it.
                start = lead + std::max(0.0, (available - total) / 2);
            } else {
                // Three items of 90 in 300 get a gap of (300 - 270) / 2 = 15. A short line after
                // them reuses 15, so its second item starts 105 from `lead`, under the one above.
                gap = std::max(itemSpacing, (available - total) / static_cast<double>(line.size() - 1));
                gridGap = gap;
            }
            for (int i : line) {
                // Smaller items are centred on the line's largest: a height of 30 in a line of 50
                // moves down by 10.
                const double offsetAcross = (lineAcross - across(sizes[i])) / 2;
                section.items[i] = place(start, position + offsetAcross, sizes[i]);
                start += along(sizes[i]) + gap;
            }
            position += lineAcross;
            line.clear();
            used = 0;
        };
        for (int i = 0; i < count; ++i) {
            sizes[i] = sizeForItem({s, i});
            const double needed = along(sizes[i]) + (line.empty() ? 0 : itemSpacing);
            // An item too long for the line still gets one of its own, as an empty line takes it
            // unchecked.
            if (!line.empty() && used + needed > available + epsilon) flush(false);
            // Worked out again because flush may have emptied the line, and its first item carries
            // no spacing.
            used += along(sizes[i]) + (line.empty() ? 0 : itemSpacing);
            line.push_back(i);
        }
        flush(true);
        position += after;
        if (across(footer) > 0) {
            section.footer = vertical ? Rect(0, position, extent, footer.height) : Rect(position, 0, footer.width, extent);
            position += across(footer);
        }
    }
    contentSize_ = vertical ? Size{extent, position} : Size{position, extent};
}

// Tests each stored frame, so the cost grows with the total number of items, not with the size of
// `rect`. Headers and footers carry row 0 of their section.
std::vector<CollectionViewLayout::Attributes> CollectionViewFlowLayout::layoutAttributesForElements(const Rect& rect) const {
    std::vector<Attributes> found;
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
        const Section& section = sections_[s];
        if (section.header && section.header->intersects(rect)) {
            found.push_back({{s, 0}, *section.header, CollectionView::elementKindSectionHeader});
        }
        for (int i = 0; i < static_cast<int>(section.items.size()); ++i) {
            if (section.items[i].intersects(rect)) found.push_back({{s, i}, section.items[i], {}});
        }
        if (section.footer && section.footer->intersects(rect)) {
            found.push_back({{s, 0}, *section.footer, CollectionView::elementKindSectionFooter});
        }
    }
    return found;
}

std::optional<CollectionViewLayout::Attributes> CollectionViewFlowLayout::layoutAttributesForItem(IndexPath indexPath) const {
    // Checked against the sections of the last prepare(), not the data source; before the first
    // one there is no answer.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) return std::nullopt;
    const Section& section = sections_[indexPath.section];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(section.items.size())) return std::nullopt;
    return Attributes{indexPath, section.items[indexPath.row], {}};
}

std::optional<CollectionViewLayout::Attributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryView(
    const std::string& kind, IndexPath indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) return std::nullopt;
    const Section& section = sections_[indexPath.section];
    // The last arm is a temporary, so the conditional yields a copy whose life this reference
    // extends. An unknown kind gives an empty one.
    const std::optional<Rect>& frame =
        kind == CollectionView::elementKindSectionHeader ? section.header
        : kind == CollectionView::elementKindSectionFooter ? section.footer : std::optional<Rect>();
    if (!frame) return std::nullopt;
    // Row 0 whatever row was asked for, matching the paths from layoutAttributesForElements.
    return Attributes{{indexPath.section, 0}, *frame, kind};
}

} // namespace ui
