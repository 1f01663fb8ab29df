#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The records that describe a user: the profile and account, the counters of a user's page, and
// one follower of the signed-in user's live room.

// One user. Only "id" is required. Sign-in and registration replies carry the session's tokens in
// `token` and `refreshToken`; the session store keeps the signed-in user as this record's JSON and
// counts the user as verified while `verifiedAt` holds a date.
struct UserItem {
    int64_t id = 0;
    std::optional<std::string> username;
    std::optional<std::string> phone;
    std::optional<std::string> nickname;
    std::optional<std::string> avatar;
    std::optional<std::string> bio;
    std::optional<std::string> region;
    std::optional<std::string> gender;
    std::optional<std::string> birthday; // a calendar date kept as text ("2000-01-01")
    std::optional<std::string> email;
    std::optional<std::string> realName;
    std::optional<core::Date> verifiedAt;
    std::optional<std::string> authType;
    std::optional<int64_t> creditScore;
    std::optional<int64_t> vipLevel;
    std::optional<int64_t> status;
    std::optional<core::Date> createdAt;
    std::optional<core::Date> updatedAt;
    std::optional<std::string> token;
    std::optional<std::string> refreshToken;

    UserItem() = default;
    UserItem(int64_t id, std::optional<std::string> username, std::optional<std::string> phone,
             std::optional<std::string> nickname, std::optional<std::string> avatar, std::optional<std::string> bio,
             std::optional<std::string> region, std::optional<std::string> gender, std::optional<std::string> birthday,
             std::optional<std::string> email, std::optional<std::string> realName,
             std::optional<core::Date> verifiedAt, std::optional<std::string> authType,
             std::optional<int64_t> creditScore, std::optional<int64_t> vipLevel, std::optional<int64_t> status,
             std::optional<core::Date> createdAt, std::optional<core::Date> updatedAt, std::optional<std::string> token,
             std::optional<std::string> refreshToken);
    // A user known only by id, name and avatar (members shown in a list).
    UserItem(int64_t id, std::optional<std::string> nickname, std::optional<std::string> avatar);
};

Decoded<UserItem> readUserItem(JsonObjectReader& r);
void writeUserItem(JsonObjectWriter& w, const UserItem& item);

// The counters of one user's page.
struct UserStatsItem {
    int64_t postCount = 0;
    int64_t followerCount = 0;
    int64_t followingCount = 0;
    int64_t totalPoints = 0;
    int64_t checkInDays = 0;
    std::optional<int64_t> level;
    std::optional<int64_t> exp;
};

Decoded<UserStatsItem> readUserStatsItem(JsonObjectReader& r);
void writeUserStatsItem(JsonObjectWriter& w, const UserStatsItem& item);

// One follower of the signed-in user's live room: `id` names the follow, `userId` the follower.
struct FollowerItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::optional<std::string> userName;
    std::optional<std::string> userAvatar;
    std::optional<core::Date> followedAt;
};

Decoded<FollowerItem> readFollowerItem(JsonObjectReader& r);
void writeFollowerItem(JsonObjectWriter& w, const FollowerItem& item);
