/*
 * Pins how a search result treats its lists: an empty list and a missing one stay distinct through
 * reading and writing, and a fault in one element is not skipped but fails the whole result.
 */
#include <gtest/gtest.h>

#include "Models/SearchModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

TEST(SearchModelsTest, AnEmptyListDiffersFromAMissingOne) {
    auto result = readRecord<SearchResultItem>(R"({"posts":[],"topics":null,"total_count":0})", readSearchResultItem);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->posts);
    EXPECT_TRUE(result->posts->empty());
    // The null topics and the two lists left out all read as missing, and the writer then leaves
    // out all three keys.
    EXPECT_FALSE(result->users || result->games || result->topics);
    EXPECT_EQ(writtenRecord(*result, writeSearchResultItem), json({{"posts", json::array()}, {"total_count", 0}}));
}

TEST(SearchModelsTest, OneBrokenElementFailsTheWholeResult) {
    // The third row differs from the second just by lacking total_count, so that member is
    // required. In the fourth, a single user without an id spoils otherwise good lists.
    expectReadOutcomes<SearchResultItem>(
        readSearchResultItem,
        {
            {R"({"total_count":0})", true},
            {R"({"posts":[{"id":1}],"users":[{"id":2}],"games":[{"id":3}],"topics":[{"id":4}],"total_count":4})", true},
            {R"({"posts":[{"id":1}],"users":[{"id":2}],"games":[{"id":3}],"topics":[{"id":4}]})", false},
            {R"({"users":[{"id":2},{"nickname":"no id"}],"posts":[{"id":1}],"total_count":2})", false},
            {R"({"games":{},"total_count":0})", false},
            {R"({"topics":[{"id":4,"is_following":"yes"}],"total_count":1})", false},
        });
}

} // namespace
