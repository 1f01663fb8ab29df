/*
 * Signs in as the sample user, calls NetworkService against the sample back end and checks that
 * the decoded answers hold something to show. Each test gets its value through a completion
 * callback, asserts that it arrived and only then looks inside it. The claim test chains two
 * calls, because the id it claims comes from the list it has just read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Services/Endpoints/EngagementEndpoints.h"
#include "Services/Endpoints/SettingsEndpoints.h"
#include "Services/NetworkService.h"
#include "support/SampleBackendTest.h"

namespace {

// What the Tools tab, the two search screens and the game record ask the sample back end for
// answers in the records they read, with something to show.
class ToolsSampleRoutesTest : public testsupport::SampleBackendTest {};

TEST_F(ToolsSampleRoutesTest, GiftPacksListWithTheirCountsAndAClaimGivesACode) {
    signInAsSample();
    auto packs = value<std::vector<GiftItem>>([](auto done) { NetworkService::getToolGifts(std::nullopt, done); });
    ASSERT_TRUE(packs);
    ASSERT_FALSE(packs->empty());
    for (const GiftItem& pack : *packs) {
        // One of the two texts is enough, since a pack without a name is listed under its title.
        EXPECT_TRUE(pack.name || pack.title) << pack.id;
        // Checks that both counts are present, not that they are above zero.
        EXPECT_TRUE(pack.totalCount && pack.usedCount) << pack.id;
    }
    // The id is copied into the callback's closure; front() relies on the list having been
    // asserted non-empty.
    auto code = value<std::string>([id = packs->front().id](auto done) { NetworkService::claimGift(id, done); });
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->empty());
}

TEST_F(ToolsSampleRoutesTest, EachSearchFindsSomethingForItsSampleKeyword) {
    signInAsSample();
    auto users = value<std::vector<UserItem>>([](auto done) { NetworkService::searchUsers("星", done); });
    auto posts = value<std::vector<Post>>([](auto done) { NetworkService::searchPosts("打野", done); });
    auto games = value<std::vector<GameItem>>([](auto done) { NetworkService::searchGames("原神", done); });
    auto combined = value<SearchResultItem>([](auto done) { NetworkService::search("王者", std::nullopt, done); });
    // All four answers must be there before one is dereferenced below.
    ASSERT_TRUE(users && posts && games && combined);
    EXPECT_FALSE(users->empty());
    EXPECT_FALSE(posts->empty());
    EXPECT_FALSE(games->empty());
    EXPECT_TRUE(combined->posts && !combined->posts->empty());
    EXPECT_TRUE(combined->games && !combined->games->empty());
}

TEST_F(ToolsSampleRoutesTest, TheSampleUserHasGamesWithRatings) {
    signInAsSample();
    auto games = value<std::vector<GameItem>>([](auto done) { NetworkService::getGameRecords(done); });
    ASSERT_TRUE(games);
    ASSERT_FALSE(games->empty());
    EXPECT_TRUE(games->front().name && games->front().rating);
}

} // namespace
