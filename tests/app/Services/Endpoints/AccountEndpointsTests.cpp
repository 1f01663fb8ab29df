/*
 * Table-driven tests that pin down the HTTP contract of the account calls on NetworkService:
 * sign-in, registration, profile, statistics, check-in, follows and blocks. Each row joins a
 * label, the request expected on the wire, a canned MockReply, a lambda that starts the call with
 * a done callback, and sometimes a check on the decoded record. One test holds the rows that must
 * yield a value, the other the rows that must end in a given NetworkError kind. The JSON constants
 * are read-only and shared between rows, so changing one alters several cases at once.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/AccountEndpoints.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// Adds nothing to its base; it exists so that TEST_F has a suite name and reaches the shared table
// runner. GoogleTest builds a fresh fixture for each test, so no fixture state passes from the
// success table to the failure table.
class AccountEndpointsTest : public testsupport::OperationTable {};

// Served both inside an envelope and as a bare object, so user replies must decode in either form.
// The id is a JSON number because a text id is refused in the failure test below. Both tokens are
// free of spaces and line breaks, which matters because the sign-in and registration rows would
// otherwise fail to decode.
const json kUser = {{"id", 42},
                    {"nickname", "夜行者"},
                    {"verified_at", "2024-05-01T08:30:00+0800"},
                    {"token", "access-1"},
                    {"refresh_token", "refresh-1"}};
// Wrapped for the check-in row and bare for the status row, so one record covers both reply forms.
// The mark is the number 1 rather than true on purpose: the row that reads it expects a true flag.
const json kCheckIn = {{"checked_in", 1}, {"consecutive_days", 3}, {"points_earned", 10}, {"total_points", 230}};

// Several rows fix the difference between an empty value and a missing one. An empty phone,
// password or code text is still sent as "", while a std::nullopt argument drops its key:
// updateUserProfile with the bio alone sends {"bio":"你好"}, and with three nullopts it sends {}.
// Calls that yield bool succeed on a null payload, on a payload with unrelated content such as
// expires_in, and, for unfollow, on a 204 reply with no body.
TEST_F(AccountEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Lists have their own edge cases here. The followings reply mixes a full user with one that
    // holds nothing but id 43, and both must be counted, so an id alone is enough for a user. The
    // followers reply is a bare empty array, which must give an empty list and not an error.
    runCases({
        expectValue<UserItem>(
            "sign in", withBody("POST", "/auth/login", R"({"phone":"13800000000","password":"pw"})"),
            MockReply::envelope(kUser), [](auto done) { NetworkService::login("13800000000", "pw", done); },
            [](const UserItem& user) {
                // Both tokens are compared because they come from separate keys, token and
                // refresh_token; swapping them in the decoder would still give a well-formed user.
                EXPECT_EQ(user.token, "access-1");
                EXPECT_EQ(user.refreshToken, "refresh-1");
                // Looks for a value being there, not for a particular instant. The sample's offset
                // is written +0800, without a colon, so that spelling must not cause the time to
                // be dropped.
                EXPECT_TRUE(user.verifiedAt);
            }),
        expectValue<UserItem>(
            "register", withBody("POST", "/auth/register", R"({"phone":"138","password":"","code":"1234"})"),
            MockReply::json(kUser), [](auto done) { NetworkService::registerUser("138", "", "1234", done); }),
        expectValue<bool>("verification code", withBody("POST", "/auth/send-code", R"({"phone":""})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::sendVerifyCode("", done); }),
        expectValue<bool>("reset code", withBody("POST", "/auth/forgot-password", R"({"phone":"138 0013"})"),
                          MockReply::envelope({{"expires_in", "300"}}),
                          [](auto done) { NetworkService::forgotPassword("138 0013", done); }),
        expectValue<bool>(
            "password reset with a success reply that carries nothing",
            withBody("POST", "/auth/reset-password", R"({"phone":"138","code":"1234","password":"new pass"})"),
            MockReply::envelope(nullptr),
            [](auto done) { NetworkService::resetPassword("138", "1234", "new pass", done); }),
        expectValue<UserItem>(
            "own profile", noBody("GET", "/user/profile"), MockReply::envelope(kUser),
            [](auto done) { NetworkService::getUserProfile(done); },
            [](const UserItem& user) { EXPECT_EQ(user.id, 42); }),
        expectValue<bool>(
            "profile update with a bio only", withBody("PUT", "/user/profile", R"({"bio":"你好"})"),
            MockReply::envelope(nullptr),
            [](auto done) { NetworkService::updateUserProfile(std::nullopt, "你好", std::nullopt, done); }),
        expectValue<bool>(
            "profile update with nothing sends an empty object", withBody("PUT", "/user/profile", "{}"),
            MockReply::envelope(nullptr),
            [](auto done) { NetworkService::updateUserProfile(std::nullopt, std::nullopt, std::nullopt, done); }),
        expectValue<UserStatsItem>(
            "statistics", noBody("GET", "/user/stats"),
            MockReply::envelope({{"post_count", 3},
                                 {"follower_count", 10},
                                 {"following_count", 2},
                                 {"total_points", 230},
                                 {"check_in_days", 5}}),
            [](auto done) { NetworkService::getUserStats(done); },
            [](const UserStatsItem& stats) {
                // 5 differs from the other figures in this reply, so reading a neighbouring key by
                // mistake would show up here.
                EXPECT_EQ(stats.checkInDays, 5);
                // The reply has no level key. The record must still decode, unlike one without
                // check_in_days, which the failure test rejects.
                EXPECT_FALSE(stats.level);
            }),
        expectValue<UserStatsItem>(
            "another user's statistics", noBody("GET", "/user/stats", {{"user_id", "42"}}),
            MockReply::envelope({{"post_count", 3},
                                 {"follower_count", 10},
                                 {"following_count", 2},
                                 {"total_points", 0},
                                 {"check_in_days", 0}}),
            [](auto done) { NetworkService::getUserStats(42, done); },
            [](const UserStatsItem& stats) { EXPECT_EQ(stats.followerCount, 10); }),
        // The check-in state reads from any object, so the envelope must not be taken for one.
        expectValue<CheckInResponseItem>(
            "check in", noBody("POST", "/user/check-in"), MockReply::envelope(kCheckIn),
            [](auto done) { NetworkService::checkIn(done); },
            [](const CheckInResponseItem& state) {
                // The number 1 in kCheckIn has to become true.
                EXPECT_TRUE(state.checkedIn);
                // 230 proves that the fields came from the wrapped record; a mark alone would say
                // little about where the figures were read.
                EXPECT_EQ(state.totalPoints, 230);
            }),
        expectValue<CheckInResponseItem>(
            "check-in state", noBody("GET", "/user/check-in/status"), MockReply::json(kCheckIn),
            [](auto done) { NetworkService::getCheckInStatus(done); },
            [](const CheckInResponseItem& state) { EXPECT_EQ(state.consecutiveDays, 3); }),
        expectValue<UserItem>("another user", noBody("GET", "/user/42"), MockReply::envelope(kUser),
                              [](auto done) { NetworkService::getUserById(42, done); }),
        expectValue<bool>("follow", noBody("POST", "/social/follow/7"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::followUser(7, done); }),
        expectValue<bool>("unfollow", noBody("DELETE", "/social/follow/7"), MockReply::empty(204),
                          [](auto done) { NetworkService::unfollowUser(7, done); }),
        expectValue<std::vector<UserItem>>(
            "followings", noBody("GET", "/social/followings"), MockReply::envelope(json::array({kUser, {{"id", 43}}})),
            [](auto done) { NetworkService::getFollowings(done); },
            [](const std::vector<UserItem>& users) { EXPECT_EQ(users.size(), 2u); }),
        expectValue<std::vector<UserItem>>(
            "followers", noBody("GET", "/social/followers"), MockReply::json(json::array()),
            [](auto done) { NetworkService::getFollowers(done); },
            [](const std::vector<UserItem>& users) { EXPECT_TRUE(users.empty()); }),
        expectValue<bool>("block", noBody("POST", "/user/42/block"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::blockUser(42, done); }),
        expectValue<bool>("unblock", noBody("DELETE", "/user/42/block"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::unblockUser(42, done); }),
        expectValue<UserItem>(
            "profile details send the signature under bio",
            withBody("PUT", "/user/profile",
                     R"({"nickname":"夜行者","bio":"","gender":"male","birthday":"2000-01-01","region":"上海"})"),
            MockReply::envelope(kUser),
            [](auto done) {
                // The second argument is the signature, and it goes out under bio even when empty,
                // so a user can clear it. This call yields the updated UserItem, whereas
                // updateUserProfile sends to the same path and yields a bool.
                NetworkService::updateUserProfileDetails("夜行者", "", "male", "2000-01-01", "上海", done);
            },
            [](const UserItem& user) { EXPECT_EQ(user.nickname, "夜行者"); }),
        expectValue<bool>(
            "password change", withBody("PUT", "/user/password", R"({"old_password":"old","new_password":""})"),
            MockReply::envelope(nullptr), [](auto done) { NetworkService::changePassword("old", "", done); }),
    });
}

// Covers two kinds of failure. A reply delivered as a success but not readable as its record ends
// in decodingError; the wrong-password reply comes with status 400 and ends in serverError, even
// though its body is valid JSON with a code and a message.
TEST_F(AccountEndpointsTest, RepliesThatDoNotReadAsTheirRecordFail) {
    // Decoding is strict about types and required keys: the id "42" is not turned into 42, and
    // four of the five statistics are not enough. Each token row spoils one token and leaves the
    // other usable, so a single bad token has to fail the whole sign-in or registration.
    runCases({
        expectError<UserItem>("a user id sent as text", noBody("GET", "/user/42"), MockReply::envelope({{"id", "42"}}),
                              NetworkError::Kind::decodingError,
                              [](auto done) { NetworkService::getUserById(42, done); }),
        expectError<UserStatsItem>(
            "statistics without the check-in days", noBody("GET", "/user/stats"),
            MockReply::envelope(
                {{"post_count", 3}, {"follower_count", 10}, {"following_count", 2}, {"total_points", 1}}),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getUserStats(done); }),
        expectError<UserItem>("wrong password", withBody("POST", "/auth/login", R"({"phone":"138","password":"x"})"),
                              MockReply::json({{"code", 1001}, {"msg", "密码错误"}}, 400),
                              NetworkError::Kind::serverError,
                              [](auto done) { NetworkService::login("138", "x", done); }),
        // Tokens that could not be sent back make the sign-in fail instead of being kept.
        expectError<UserItem>(
            "a sign-in token with a line break", withBody("POST", "/auth/login", R"({"phone":"138","password":"x"})"),
            MockReply::envelope({{"id", 1}, {"token", "abc\r\nX-Admin: 1"}, {"refresh_token", "r"}}),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::login("138", "x", done); }),
        expectError<UserItem>("a registration refresh token with a space",
                              withBody("POST", "/auth/register", R"({"phone":"138","password":"x","code":"1"})"),
                              MockReply::envelope({{"id", 1}, {"token", "t"}, {"refresh_token", "r r"}}),
                              NetworkError::Kind::decodingError,
                              [](auto done) { NetworkService::registerUser("138", "x", "1", done); }),
    });
}

} // namespace
