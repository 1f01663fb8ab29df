/*
 * Checks the arithmetic that carries row numbers across one batch of changes, without a view. An
 * IndexChanges is built from the old row counts, the inserted paths and the deleted paths, then
 * asked for new counts and for mappings in both directions, or whether such a batch can be
 * applied.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ui/lists/IndexChanges.h"

namespace {

using ui::IndexChanges;
using ui::IndexPath;

TEST(IndexChangesTest, MapsOldRowsPastDeletionsAndInsertions) {
    // Section 0: rows 0..4, row 1 deleted, new rows 0 and 3 inserted. Section 1 untouched.
    const IndexChanges changes({5, 2}, {{0, 0}, {0, 3}}, {{0, 1}});
    ASSERT_TRUE(changes.pathsValid());
    EXPECT_EQ(changes.newCount(0), 6);
    EXPECT_EQ(changes.newCount(1), 2);
    // The -1 marks an inserted row. Old rows 0, 2, 3 and 4 fill the places left by new rows 0 and
    // 3: 5 - 1 + 2 = 6.
    EXPECT_EQ(changes.newToOld(0), (std::vector<int>{-1, 0, 2, -1, 3, 4}));

    const auto map = changes.mapping();
    struct Case {
        IndexPath before;
        std::optional<IndexPath> after;
    };
    const Case cases[] = {
        {{0, 0}, IndexPath{0, 1}}, {{0, 1}, std::nullopt},    {{0, 2}, IndexPath{0, 2}},
        {{0, 4}, IndexPath{0, 5}}, {{1, 1}, IndexPath{1, 1}}, {{0, 5}, std::nullopt},
        {{2, 0}, std::nullopt},    {{-1, 0}, std::nullopt},   {{0, -1}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map(c.before), c.after) << c.before.section << "/" << c.before.row;
    }
}

TEST(IndexChangesTest, RejectsPathsOutsideTheListAndCountsThatDoNotAddUp) {
    EXPECT_FALSE(IndexChanges({3}, {}, {{0, 3}}).pathsValid());
    EXPECT_FALSE(IndexChanges({3}, {}, {{1, 0}}).pathsValid());
    EXPECT_FALSE(IndexChanges({3}, {{0, -1}}, {}).pathsValid());
    EXPECT_FALSE(IndexChanges({}, {{0, 0}}, {}).pathsValid());

    const IndexChanges grow({3}, {{0, 3}}, {});
    EXPECT_TRUE(grow.agrees(0, 4));
    EXPECT_FALSE(grow.agrees(0, 3));
    // An insertion past the end of the new rows never fits, whatever the count says.
    const IndexChanges gap({3}, {{0, 5}}, {});
    // The new count is 3 + 1 = 4, so the last new row is 3.
    EXPECT_TRUE(gap.pathsValid());
    EXPECT_FALSE(gap.agrees(0, 4));
}

} // namespace
