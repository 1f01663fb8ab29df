/*
 * Checks how wallpapers and their categories are read from JSON text and written back. A wallpaper
 * is lenient about missing members and fills in defaults, while a category refuses to read without
 * its name and count. The like state and the like count are tested together, since a wallpaper the
 * user likes shows at least one like.
 */
#include <gtest/gtest.h>

#include "Models/WallpaperModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

// The null image_url reads as empty text, the same as a missing member would. Defaults are written
// out as real members, so an object with one useful member grows to six.
TEST(WallpaperModelsTest, AWallpaperNeedsOnlyItsIdAndWritesItsDefaults) {
    auto wallpaper = readRecord<WallpaperItem>(R"({"id":1,"image_url":null})", readWallpaperItem);
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(wallpaper->imageUrl, "");
    EXPECT_EQ(wallpaper->likesCount(), 0);
    EXPECT_FALSE(wallpaper->isLiked);
    EXPECT_EQ(writtenRecord(*wallpaper, writeWallpaperItem), json({{"id", 1},
                                                                   {"title", ""},
                                                                   {"image_url", ""},
                                                                   {"like_count", 0},
                                                                   {"download_count", 0},
                                                                   {"is_liked", false}}));
    // With no like of the user's own, the count passes through unchanged.
    EXPECT_EQ(readRecord<WallpaperItem>(R"({"id":1,"like_count":12})", readWallpaperItem)->likesCount(), 12);
    // A liked wallpaper counts the user's own like, whatever count came with it.
    for (const char* count : {"", R"(,"like_count":0)"})
        EXPECT_EQ(readRecord<WallpaperItem>(std::string(R"({"id":1,"is_liked":true)") + count + "}", readWallpaperItem)
                      ->likesCount(),
                  1)
            << count;
    // The default replaces only null or nothing; a number in place of the text fails the record.
    EXPECT_FALSE(readRecord<WallpaperItem>(R"({"id":1,"image_url":3})", readWallpaperItem));
}

// A number or a boolean always reads, though 2 counts as not liked. Text fails the whole
// wallpaper, even "1".
TEST(WallpaperModelsTest, LikeStateIsStrict) {
    struct Case {
        const char* member;
        bool reads;
        bool isLiked;
    };
    // Each member is pasted into the JSON as it stands, so the escaped quotes in the last row make
    // it a JSON text and not a number.
    const Case cases[] = {{"1", true, true},      {"0", true, false},    {"2", true, false},     {"true", true, true},
                          {"false", true, false}, {"null", true, false}, {"\"1\"", false, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.member);
        auto wallpaper =
            readRecord<WallpaperItem>(std::string(R"({"id":1,"is_liked":)") + row.member + "}", readWallpaperItem);
        // Stops on a mismatch; the branch below then skips the row that is rightly refused and has
        // no value to look into.
        ASSERT_EQ(wallpaper.has_value(), row.reads);
        if (wallpaper) {
            EXPECT_EQ(wallpaper->isLiked, row.isLiked);
            // The flag is written as a boolean, also where it came in as a number or null.
            EXPECT_EQ(writtenRecord(*wallpaper, writeWallpaperItem)["is_liked"], row.isLiked);
        }
    }
}

// A null name is refused like a missing one, unlike the wallpaper's texts, which fall back to a
// default.
TEST(WallpaperModelsTest, ACategoryNeedsItsNameAndCount) {
    expectReadOutcomes<WallpaperCategoryItem>(readWallpaperCategoryItem,
                                              {
                                                  {R"({"id":1,"name":"动漫","count":12})", true},
                                                  {R"({"id":1,"name":"动漫"})", false},
                                                  {R"({"id":1,"name":null,"count":1})", false},
                                              });
    // The third member is left empty and must not show up among the written keys.
    WallpaperCategoryItem category{1, "动漫", std::nullopt, 12};
    EXPECT_EQ(writtenRecord(category, writeWallpaperCategoryItem), json({{"id", 1}, {"name", "动漫"}, {"count", 12}}));
}

} // namespace
