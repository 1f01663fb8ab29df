/*
 * Pins which members a team-up post must have and which may be missing. The cases build JSON texts
 * from a shared core, read them with readRecord and compare the keys that are written back.
 */
#include <gtest/gtest.h>

#include "Models/TeamUpModels.h"
#include "RecordReading.h"

using namespace recordreading;

namespace {

TEST(TeamUpModelsTest, ATeamUpPostNeedsItsNineCoreMembers) {
    // Holds eight of the nine required members; status is left out so that each text can add its
    // own.
    const char* core = R"("id":6,"user_id":7,"title":"五排","content":"缺辅助","max_members":5,"current_members":4,)"
                       R"("like_count":2,"created_at":"2024-05-01 20:00:00")";
    auto post =
        readRecord<TeamPostItem>(std::string("{") + core + R"(,"status":7,"comment_count":null})", readTeamPostItem);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 7) << "any integer code reads";
    EXPECT_FALSE(post->commentCount || post->gameId || post->teamType);
    EXPECT_EQ(keysOf(writtenRecord(*post, writeTeamPostItem)),
              (std::set<std::string>{"id", "user_id", "title", "content", "max_members", "current_members", "status",
                                     "like_count", "created_at"}));

    const std::string withoutLikes = R"({"id":6,"user_id":7,"title":"t","content":"c","max_members":5,)"
                                     R"("current_members":4,"status":0,"created_at":"2024-05-01"})";
    // Leaving out like_count and giving it as null both fail: a required count has no default.
    EXPECT_FALSE(readRecord<TeamPostItem>(withoutLikes, readTeamPostItem));
    // Cuts off the closing brace so that one more member can be appended before a new one.
    EXPECT_FALSE(readRecord<TeamPostItem>(withoutLikes.substr(0, withoutLikes.size() - 1) + R"(,"like_count":null})",
                                          readTeamPostItem));
    // An optional member may be missing, but when present it must have the right type; the text
    // "4" is not taken as a number.
    EXPECT_FALSE(readRecord<TeamPostItem>(std::string("{") + core + R"(,"status":0,"game_id":"4"})", readTeamPostItem));
}

} // namespace
