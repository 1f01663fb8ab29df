/*
 * Checks which JSON texts the user, statistics and follower readers accept, and what the user
 * writer puts out. Tables pair a text with the expected outcome, while single reads look at the
 * values that arrive in the fields. The round trip is stricter: it goes through the plain writer
 * and decoder, where a date is a number instead of the text that the other reads take.
 */
#include <gtest/gtest.h>

#include "Models/UserModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

// A null optional is accepted, but an optional of the wrong kind fails the whole record instead of
// being dropped. Whole numbers may be spelled 42.0, while 88.5 and true are refused. Keys match by
// case, so ID does not supply id. A date must be text with dashes: slashes and a bare number both
// fail.
TEST(UserModelsTest, OnlyTheIdIsRequired) {
    expectReadOutcomes<UserItem>(readUserItem, {
                                                   {R"({"id":42})", true},
                                                   {R"({"id":42,"nickname":null,"verified_at":null})", true},
                                                   {R"({"id":42.0})", true},
                                                   {R"({})", false},
                                                   {R"({"id":"42"})", false},
                                                   {R"({"ID":42})", false},
                                                   {R"({"id":42,"nickname":7})", false},
                                                   {R"({"id":42,"credit_score":88.5})", false},
                                                   {R"({"id":42,"vip_level":true})", false},
                                                   {R"({"id":42,"verified_at":"2000/01/01"})", false},
                                                   {R"({"id":42,"verified_at":946684800})", false},
                                               });
}

// The unknown member extra is ignored, and credit_score 88.0 arrives as the whole number 88. The
// key phone is left out on purpose to show that its field stays empty.
TEST(UserModelsTest, ReadsEveryFieldUnderItsKey) {
    auto user = readRecord<UserItem>(R"({"id":42,"username":"nightrunner","nickname":"夜行者","real_name":"张三",
        "verified_at":"2000-01-01","auth_type":"gold","credit_score":88.0,"vip_level":2,"birthday":"2000-01-01",
        "token":"a","refresh_token":"r","extra":1})",
                                     readUserItem);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->username, "nightrunner");
    EXPECT_EQ(user->realName, "张三");
    EXPECT_TRUE(user->verifiedAt);
    EXPECT_EQ(user->creditScore, 88);
    EXPECT_EQ(user->vipLevel, 2);
    EXPECT_EQ(user->birthday, "2000-01-01") << "a birthday is text, not a date";
    EXPECT_EQ(user->refreshToken, "r");
    EXPECT_FALSE(user->phone);
}

// The session store keeps the user with plain coders: dates as seconds since 2001, keys exact.
TEST(UserModelsTest, WritesOnlyWhatIsPresentAndReadsItBack) {
    // An absent optional leaves no key, not a null. The whole object is compared, so an added key
    // fails the check as well.
    EXPECT_EQ(writtenRecord(*readRecord<UserItem>(R"({"id":42})", readUserItem), writeUserItem), json({{"id", 42}}));
    EXPECT_EQ(writtenRecord(UserItem(7, "队友", std::nullopt), writeUserItem), json({{"id", 7}, {"nickname", "队友"}}));

    // The arguments go by position and many are text, so two swapped ones would still compile. The
    // checks on real_name, creditScore and refreshToken catch a shift in those.
    UserItem user(42, "u", "138", "夜行者", "a.png", "bio", "上海", "male", "2000-01-01", "a@b.cn", "张三",
                  core::Date::fromTimeIntervalSinceReferenceDate(100), "gold", 88, 2, 1, std::nullopt, std::nullopt,
                  "token", "refresh");
    const std::string stored = JsonObjectWriter::write(user, writeUserItem);
    const json object = json::parse(stored);
    EXPECT_EQ(object["verified_at"], 100.0);
    EXPECT_EQ(object["real_name"], "张三");
    EXPECT_FALSE(object.contains("created_at"));

    // The options must match the writer's: verified_at is now the number 100.0, which the reading
    // used in the first test would refuse.
    Decoded<UserItem> back = decodeJson<UserItem>(stored, readUserItem, DecodeOptions::plain());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->verifiedAt, user.verifiedAt);
    EXPECT_EQ(back->refreshToken, "refresh");
    EXPECT_EQ(back->creditScore, 88);
}

// Missing and null are equally wrong for a counter: the third row leaves check_in_days out, the
// fourth has it null. level and exp may be absent, and exp null, yet level 1.5 still fails because
// it is not whole.
TEST(UserModelsTest, StatisticsNeedTheirFiveCounters) {
    expectReadOutcomes<UserStatsItem>(
        readUserStatsItem,
        {
            {R"({"post_count":3,"follower_count":10,"following_count":2,"total_points":230,"check_in_days":5})", true},
            {R"({"post_count":3,"follower_count":10,"following_count":2,"total_points":230,"check_in_days":5,"level":3,"exp":null})",
             true},
            {R"({"post_count":3,"follower_count":10,"following_count":2,"total_points":230})", false},
            {R"({"post_count":3,"follower_count":10,"following_count":2,"total_points":230,"check_in_days":null})",
             false},
            {R"({"post_count":3,"follower_count":10,"following_count":2,"total_points":230,"check_in_days":5,"level":1.5})",
             false},
        });
}

// The date and time here are parted by a space. user_name may be missing, but the number 3 in its
// place fails the record.
TEST(UserModelsTest, FollowerNeedsItsIdAndUser) {
    expectReadOutcomes<FollowerItem>(readFollowerItem,
                                     {
                                         {R"({"id":1,"user_id":7})", true},
                                         {R"({"id":1,"user_id":7,"followed_at":"2024-05-01 08:30:00"})", true},
                                         {R"({"id":1})", false},
                                         {R"({"id":1,"user_id":7,"user_name":3})", false},
                                     });
}

} // namespace
