/*
 * Reads banners and feed ads from JSON and checks which members each one requires, then compares
 * the key sets written back to see which are left out.
 */
#include <gtest/gtest.h>

#include "Models/BannerModels.h"
#include "RecordReading.h"

using namespace recordreading;

namespace {

TEST(BannerModelsTest, ABannerMayLackItsLinkButAFeedAdMayNot) {
    auto banner = readRecord<BannerAdItem>(
        R"({"id":1,"title":"新赛季","image_url":"b.png","link_url":null,"position":"","sort_order":2})",
        readBannerAdItem);
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->linkUrl);
    EXPECT_EQ(banner->position, "");
    // The null link is dropped, but the empty position is kept, because it is a set value.
    EXPECT_EQ(keysOf(writtenRecord(*banner, writeBannerAdItem)),
              (std::set<std::string>{"id", "title", "image_url", "position", "sort_order"}));
    // The rows fail in turn on a missing sort order, one given as text, and a link that is a
    // number: optional does not mean untyped.
    expectReadOutcomes<BannerAdItem>(
        readBannerAdItem,
        {
            {R"({"id":1,"title":"t","image_url":"b.png","position":"home"})", false},
            {R"({"id":1,"title":"t","image_url":"b.png","position":"home","sort_order":"2"})", false},
            {R"({"id":1,"title":"t","image_url":"b.png","link_url":3,"position":"home","sort_order":2})", false},
        });

    auto ad =
        readRecord<FeedAdItem>(R"({"id":1,"title":"t","image_url":"a.png","link_url":"https://x.cn"})", readFeedAdItem);
    ASSERT_TRUE(ad);
    EXPECT_EQ(keysOf(writtenRecord(*ad, writeFeedAdItem)),
              (std::set<std::string>{"id", "title", "image_url", "link_url"}));
    // The same ad without its link no longer reads.
    EXPECT_FALSE(readRecord<FeedAdItem>(R"({"id":1,"title":"t","image_url":"a.png"})", readFeedAdItem));
}

} // namespace
