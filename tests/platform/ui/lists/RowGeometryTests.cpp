/*
 * Checks the vertical layout of a table's rows as plain numbers, along with the prefix sum tree of
 * row heights. A RowGeometry is filled by reset with sections and one flat list of rows, adds the
 * heights of the table's header and footer views, and answers in both directions: from a path to
 * an offset and from an offset to a path. Rows may be fixed, estimated or measured, and the later
 * tests follow those kinds through measuring, row changes and partial reloads. Random cases are
 * compared with a simpler calculation: a geometry built from scratch, or a plain walk over the
 * heights.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/ui/lists/HeightTree.h"
#include "platform/ui/lists/RowGeometry.h"
#include "platform/ui/views/View.h"

namespace {

using ui::IndexPath;
using ui::RowGeometry;
using Kind = RowGeometry::Kind;

std::vector<RowGeometry::Row> fixedRows(const std::vector<double>& heights) {
    std::vector<RowGeometry::Row> rows;
    for (double h : heights) rows.push_back({h, Kind::Fixed});
    return rows;
}

// Paths in layout order, section by section. A section without rows adds none.
std::vector<IndexPath> allRows(const RowGeometry& g) {
    std::vector<IndexPath> paths;
    for (int s = 0; s < g.sectionCount(); ++s) {
        for (int r = 0; r < g.rowCount(s); ++r) paths.push_back({s, r});
    }
    return paths;
}

// Every offset a table reads, compared with a geometry built afresh from the same rows.
void expectSameGeometry(const RowGeometry& actual, const RowGeometry& expected) {
    // The counts come first because the loops below use the expected geometry's paths on the
    // actual one. A failed ASSERT leaves only this helper, so a caller that must stop has to check
    // HasFailure itself.
    ASSERT_EQ(actual.sectionCount(), expected.sectionCount());
    for (int s = 0; s < expected.sectionCount(); ++s) {
        ASSERT_EQ(actual.rowCount(s), expected.rowCount(s)) << "section " << s;
        EXPECT_DOUBLE_EQ(actual.sectionTop(s), expected.sectionTop(s)) << "section " << s;
        EXPECT_DOUBLE_EQ(actual.sectionRowsEnd(s), expected.sectionRowsEnd(s)) << "section " << s;
    }
    for (const IndexPath& p : allRows(expected)) {
        EXPECT_DOUBLE_EQ(actual.rowTop(p), expected.rowTop(p)) << p.section << "," << p.row;
        EXPECT_DOUBLE_EQ(actual.rowHeight(p), expected.rowHeight(p)) << p.section << "," << p.row;
        EXPECT_EQ(actual.row(p).kind, expected.row(p).kind) << p.section << "," << p.row;
    }
    EXPECT_DOUBLE_EQ(actual.contentHeight(), expected.contentHeight());
}

// Table header 50 | s0: header 10, rows 20 and 30, footer 5 | s1: header 7, no rows |
// s2: rows 10, 10, 10, footer 4 | table footer 8.
class RowGeometryTests : public ::testing::Test {
protected:
    void SetUp() override {
        // A section is given as row count, header height and footer height. The rows of all
        // sections follow in one list, so its length must be the sum of the counts: 2 + 0 + 3 = 5.
        geometry.reset({{2, 10, 5}, {0, 7, 0}, {3, 0, 4}}, fixedRows({20, 30, 10, 10, 10}));
        header = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 50});
        footer = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 8});
        geometry.setTableHeaderView(header);
        geometry.setTableFooterView(footer);
    }
    RowGeometry geometry;
    // Shared with the geometry, so a test can resize the view after handing it over.
    std::shared_ptr<ui::View> header;
    std::shared_ptr<ui::View> footer;
};

TEST_F(RowGeometryTests, SectionsRowsHeadersAndFootersStackDownTheContent) {
    // Running down: 50 + 10 = 60, + 20 = 80, + 30 = 110, + 5 = 115, + 7 = 122, + 30 = 152, + 4 =
    // 156, + 8 = 164.
    EXPECT_DOUBLE_EQ(geometry.sectionTop(0), 50);
    EXPECT_DOUBLE_EQ(geometry.rowTop({0, 0}), 60);
    EXPECT_DOUBLE_EQ(geometry.rowTop({0, 1}), 80);
    EXPECT_DOUBLE_EQ(geometry.sectionRowsEnd(0), 110);
    EXPECT_DOUBLE_EQ(geometry.sectionTop(1), 115);
    EXPECT_DOUBLE_EQ(geometry.sectionRowsEnd(1), 122);
    EXPECT_DOUBLE_EQ(geometry.sectionTop(2), 122);
    EXPECT_DOUBLE_EQ(geometry.rowTop({2, 2}), 142);
    EXPECT_DOUBLE_EQ(geometry.sectionRowsEnd(2), 152);
    EXPECT_DOUBLE_EQ(geometry.contentHeight(), 164);
    EXPECT_DOUBLE_EQ(geometry.sectionTop(3), 156) << "past the last section: where the table footer starts";

    // The table's views are read as they stand, not as they were when set.
    header->setFrame({0, 0, 100, 0});
    EXPECT_DOUBLE_EQ(geometry.rowTop({0, 0}), 10);
    EXPECT_DOUBLE_EQ(geometry.contentHeight(), 114);
    geometry.setTableFooterView(nullptr);
    EXPECT_DOUBLE_EQ(geometry.contentHeight(), 106);

    EXPECT_TRUE(geometry.contains({2, 2}));
    for (IndexPath outside : {IndexPath{1, 0}, IndexPath{2, 3}, IndexPath{3, 0}, IndexPath{-1, 0}, IndexPath{0, -1}}) {
        EXPECT_FALSE(geometry.contains(outside)) << outside.section << "," << outside.row;
    }
}

TEST_F(RowGeometryTests, RowAtAnOffsetAtEveryBoundary) {
    struct Case {
        double y;
        std::optional<IndexPath> at;
        std::optional<IndexPath> firstReaching;
    } cases[] = {
        {-5, std::nullopt, IndexPath{0, 0}},
        {0, std::nullopt, IndexPath{0, 0}},     // the table header
        {59.5, std::nullopt, IndexPath{0, 0}},  // the first section's header
        {60, IndexPath{0, 0}, IndexPath{0, 0}}, // a row starts where its top is
        {79.75, IndexPath{0, 0}, IndexPath{0, 0}},
        {80, IndexPath{0, 1}, IndexPath{0, 1}}, // and ends just before the next one's
        {109.5, IndexPath{0, 1}, IndexPath{0, 1}},
        {110, std::nullopt, IndexPath{2, 0}}, // a footer, then a section without rows
        {118, std::nullopt, IndexPath{2, 0}},
        {122, IndexPath{2, 0}, IndexPath{2, 0}}, // a section without a header
        {151.5, IndexPath{2, 2}, IndexPath{2, 2}},
        {152, std::nullopt, IndexPath{2, 2}}, // below the last row: the last row
        {1000, std::nullopt, IndexPath{2, 2}},
    };
    for (const auto& c : cases) {
        // The two lookups differ between rows. rowAt gives nothing there, while firstRowAtOrBelow
        // moves on to the next row, and past the end falls back to the last one.
        EXPECT_EQ(geometry.rowAt(c.y), c.at) << "y " << c.y;
        EXPECT_EQ(geometry.firstRowAtOrBelow(c.y), c.firstReaching) << "y " << c.y;
    }
    EXPECT_EQ(geometry.nextRow({0, 1}), (IndexPath{2, 0})) << "across the section without rows";
    EXPECT_EQ(geometry.nextRow({2, 2}), std::nullopt);

    RowGeometry empty;
    EXPECT_EQ(empty.firstRowAtOrBelow(0), std::nullopt);
    EXPECT_EQ(empty.rowAt(0), std::nullopt);
    EXPECT_DOUBLE_EQ(empty.contentHeight(), 0);
}

TEST_F(RowGeometryTests, OnlyEstimatedRowsTakeMeasuredHeightsUntilForgotten) {
    // Replaces sections and rows but leaves the table's header and footer views in place, hence
    // the 50 and the 8 in the sums below.
    geometry.reset({{3, 0, 0}}, {{20, Kind::Fixed}, {44, Kind::Estimated}, {44, Kind::Estimated}});
    geometry.measure({0, 0}, 100);
    geometry.measure({0, 1}, 70);
    EXPECT_DOUBLE_EQ(geometry.rowHeight({0, 0}), 20) << "a fixed row keeps its height";
    EXPECT_DOUBLE_EQ(geometry.rowHeight({0, 1}), 70);
    EXPECT_EQ(geometry.row({0, 1}).kind, Kind::Measured);
    EXPECT_DOUBLE_EQ(geometry.rowTop({0, 2}), 50 + 20 + 70);
    geometry.measure({0, 1}, 10);
    EXPECT_DOUBLE_EQ(geometry.rowHeight({0, 1}), 70) << "measured once until forgotten";

    geometry.forgetMeasurement({0, 1});
    EXPECT_DOUBLE_EQ(geometry.rowHeight({0, 1}), 70) << "forgetting keeps the height as the estimate";
    // Accepted this time, since forgetting turned the row back into an estimated one.
    geometry.measure({0, 1}, 10);
    geometry.measure({0, 2}, 0);
    EXPECT_DOUBLE_EQ(geometry.contentHeight(), 50 + 20 + 10 + 0 + 8);
    // Row 1 ends at 50 + 20 + 10 = 80, and row 2 both starts and ends there.
    EXPECT_EQ(geometry.rowAt(50 + 30), std::nullopt) << "a row measured to nothing holds no point";

    geometry.forgetMeasurements();
    EXPECT_EQ(geometry.row({0, 1}).kind, Kind::Estimated);
    EXPECT_EQ(geometry.row({0, 2}).kind, Kind::Estimated);
    geometry.setRow({0, 0}, {5, Kind::Fixed});
    EXPECT_DOUBLE_EQ(geometry.rowTop({0, 1}), 55);
}

// Inserts and deletes renumber the rows; each keeps its height (measured or not), and the result
// matches a geometry built afresh, for many random changes.
TEST_F(RowGeometryTests, RowChangesKeepEachRowsHeightAndMatchAFreshBuild) {
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> height(0, 80);
    std::vector<RowGeometry::Section> sections{{6, 12, 3}, {0, 20, 0}, {9, 0, 6}};
    std::vector<std::vector<RowGeometry::Row>> rows(3);
    std::vector<RowGeometry::Row> flat;
    for (int s = 0; s < 3; ++s) {
        for (int r = 0; r < sections[s].rows; ++r) {
            // Even rows are fixed and odd ones estimated, so both kinds travel through the
            // changes. A height may be 0.
            rows[s].push_back({static_cast<double>(height(random)), r % 2 ? Kind::Estimated : Kind::Fixed});
            flat.push_back(rows[s].back());
        }
    }
    geometry.reset(sections, flat);
    for (int round = 0; round < 40; ++round) {
        // newToOld per section: drop some old rows, insert new ones at random places.
        std::vector<std::vector<int>> newToOld(3);
        std::vector<std::vector<RowGeometry::Row>> next(3);
        for (int s = 0; s < 3; ++s) {
            for (int r = 0; r < static_cast<int>(rows[s].size()); ++r) {
                // Drops about one old row in four. The survivors stay in ascending order, as
                // deletions and insertions never swap rows.
                if (random() % 4 != 0) newToOld[s].push_back(r);
            }
            const int inserts = static_cast<int>(random() % 3);
            for (int i = 0; i < inserts; ++i) {
                // The added 1 allows a place after the last row, and keeps the modulo valid when
                // the section has lost all its rows.
                const auto at = static_cast<std::ptrdiff_t>(random() % (newToOld[s].size() + 1));
                newToOld[s].insert(newToOld[s].begin() + at, -1);
            }
        }
        std::vector<RowGeometry::Row> inserted;
        RowGeometry after = geometry.afterRowChanges(newToOld, [&](IndexPath p) {
            EXPECT_EQ(newToOld[p.section][p.row], -1) << "asked only for inserted rows";
            // Records the heights in the order they are asked for. The expected rows below take
            // them in section and row order, so the callback must be called in that order too.
            inserted.push_back({static_cast<double>(height(random)), Kind::Estimated});
            return inserted.back();
        });
        flat.clear();
        std::size_t nextInserted = 0;
        for (int s = 0; s < 3; ++s) {
            for (int r = 0; r < static_cast<int>(newToOld[s].size()); ++r) {
                const int old = newToOld[s][r];
                // A surviving row is copied with its height and kind. at() throws if fewer heights
                // were asked for than rows were inserted, and the count check after the loop
                // catches too many.
                next[s].push_back(old >= 0 ? rows[s][old] : inserted.at(nextInserted++));
                flat.push_back(next[s].back());
            }
            sections[s].rows = static_cast<int>(next[s].size());
        }
        EXPECT_EQ(nextInserted, inserted.size());
        RowGeometry fresh;
        fresh.reset(sections, flat);
        fresh.setTableHeaderView(header);
        fresh.setTableFooterView(footer);
        expectSameGeometry(after, fresh);
        // Stops at the first bad round, because the next one would start from the wrong geometry
        // and bury the cause in further failures.
        if (HasFailure()) return;
        // Feeds the result into the next round, so the changes build on each other instead of
        // starting from a fresh build.
        geometry = after;
        rows = next;
    }
}

TEST_F(RowGeometryTests, ReloadedSectionsKeepTheHeightsOfTheSectionsLeftAlone) {
    geometry.reset({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}, std::vector<RowGeometry::Row>(6, {44, Kind::Estimated}));
    // Gives each row a height of its own, such as 111 for section 1, row 1, so a height kept for
    // the wrong row would be noticed.
    for (const IndexPath& p : allRows(geometry)) geometry.measure(p, 100 + p.section * 10 + p.row);
    // Must be copied before the reset, which replaces the measured heights with estimates.
    const RowGeometry before = geometry;
    // Section 1 reloaded; section 2 now has a row more.
    geometry.reset({{2, 0, 0}, {2, 0, 0}, {3, 0, 0}}, std::vector<RowGeometry::Row>(7, {44, Kind::Estimated}));
    // Section 1 is skipped because it is named as reloaded, and section 2 keeps its new estimates
    // because its row count went from 2 to 3. Only section 0 gets its measured heights back.
    geometry.keepRowsOf(before, {1});
    EXPECT_DOUBLE_EQ(geometry.rowHeight({0, 1}), 101);
    EXPECT_EQ(geometry.row({0, 1}).kind, Kind::Measured);
    EXPECT_DOUBLE_EQ(geometry.rowHeight({1, 0}), 44);
    EXPECT_DOUBLE_EQ(geometry.rowHeight({2, 0}), 44);
    EXPECT_DOUBLE_EQ(geometry.rowTop({2, 0}), 50 + 100 + 101 + 44 + 44);
}

// The prefix sums against plain sums, zero heights included.
TEST(HeightTreeTests, PrefixSumsAndRowAtMatchAPlainWalk) {
    std::mt19937 random(11);
    // Includes an empty tree, a single row, and sizes both at and between powers of two.
    for (int n : {0, 1, 2, 7, 64, 100}) {
        std::vector<double> heights;
        for (int i = 0; i < n; ++i) heights.push_back(static_cast<double>(random() % 4 == 0 ? 0 : random() % 50));
        ui::HeightTree tree;
        tree.build(heights);
        // The check on n also keeps the modulo below from dividing by zero for the empty tree.
        for (int step = 0; step < 20 && n > 0; ++step) {
            const int index = static_cast<int>(random() % n);
            const double delta = static_cast<double>(random() % 30);
            heights[index] += delta;
            tree.add(index, delta);
        }
        double sum = 0;
        // Goes up to n itself: prefix(i) is the sum of the first i heights, so prefix(n) is the
        // total.
        for (int i = 0; i <= n; ++i) {
            EXPECT_DOUBLE_EQ(tree.prefix(i), sum) << "n " << n << " count " << i;
            if (i < n) sum += heights[i];
        }
        // Heights are whole numbers, so half steps test both the exact boundaries and points
        // between them, as well as one point beyond either end.
        for (double y = -1; y <= sum + 1; y += 0.5) {
            // The walk passes each row that ends at or before y, which skips rows of no height:
            // with 10, 0, 5 and y = 10 the answer is row 2. A negative y gives 0 and a y past the
            // end gives n.
            int expected = 0;
            double top = 0;
            while (expected < n && top + heights[expected] <= y) top += heights[expected++];
            EXPECT_EQ(tree.rowAt(y), expected) << "n " << n << " y " << y;
        }
    }
}

} // namespace
