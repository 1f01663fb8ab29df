/*
 * Translates the user records between their structs and JSON: a read function fills a
 * default-constructed record through the reader and returns what finish makes of it, and the
 * matching write function sends the fields back under the same keys. The two directions share
 * nothing but those key strings, so a renamed key or a changed presence rule has to be made in
 * both. The two UserItem constructors build a user directly from values, with no JSON involved.
 */
#include "Models/UserModels.h"

#include <utility>

// The arguments are positional and many neighbours have the same type, so swapping two of them,
// such as nickname and avatar, still compiles and fills the wrong fields. Inside the parentheses
// each name means the parameter, not the member. The texts are moved because the parameters are
// this constructor's own copies; the dates and numbers are simply copied.
UserItem::UserItem(int64_t id, std::optional<std::string> username, std::optional<std::string> phone,
                   std::optional<std::string> nickname, std::optional<std::string> avatar,
                   std::optional<std::string> bio, std::optional<std::string> region, std::optional<std::string> gender,
                   std::optional<std::string> birthday, std::optional<std::string> email,
                   std::optional<std::string> realName, std::optional<core::Date> verifiedAt,
                   std::optional<std::string> authType, std::optional<int64_t> creditScore,
                   std::optional<int64_t> vipLevel, std::optional<int64_t> status, std::optional<core::Date> createdAt,
                   std::optional<core::Date> updatedAt, std::optional<std::string> token,
                   std::optional<std::string> refreshToken)
    : id(id),
      username(std::move(username)),
      phone(std::move(phone)),
      nickname(std::move(nickname)),
      avatar(std::move(avatar)),
      bio(std::move(bio)),
      region(std::move(region)),
      gender(std::move(gender)),
      birthday(std::move(birthday)),
      email(std::move(email)),
      realName(std::move(realName)),
      verifiedAt(verifiedAt),
      authType(std::move(authType)),
      creditScore(creditScore),
      vipLevel(vipLevel),
      status(status),
      createdAt(createdAt),
      updatedAt(updatedAt),
      token(std::move(token)),
      refreshToken(std::move(refreshToken)) {}

// The second argument here is the nickname, while in the long constructor it is the username. The
// fields not listed stay empty, verifiedAt and both tokens included, so such a user does not count
// as verified.
UserItem::UserItem(int64_t id, std::optional<std::string> nickname, std::optional<std::string> avatar)
    : id(id),
      nickname(std::move(nickname)),
      avatar(std::move(avatar)) {}

// The member's type selects how a value is read: birthday is taken as text, while created_at and
// the other times go into a core::Date. An optional field that is absent stays empty rather than
// becoming 0 or an empty text.
Decoded<UserItem> readUserItem(JsonObjectReader& r) {
    UserItem item;
    r.required("id", item.id);
    r.optional("username", item.username);
    r.optional("phone", item.phone);
    r.optional("nickname", item.nickname);
    r.optional("avatar", item.avatar);
    r.optional("bio", item.bio);
    r.optional("region", item.region);
    r.optional("gender", item.gender);
    r.optional("birthday", item.birthday);
    r.optional("email", item.email);
    r.optional("real_name", item.realName);
    r.optional("verified_at", item.verifiedAt);
    r.optional("auth_type", item.authType);
    r.optional("credit_score", item.creditScore);
    r.optional("vip_level", item.vipLevel);
    r.optional("status", item.status);
    r.optional("created_at", item.createdAt);
    r.optional("updated_at", item.updatedAt);
    r.optional("token", item.token);
    r.optional("refresh_token", item.refreshToken);
    return r.finish(std::move(item));
}

// The session store keeps the signed-in user in this form, so a key that differs from the one in
// readUserItem would lose that field when the stored user is read back. Token and refresh_token
// are part of the output whenever the record holds them.
void writeUserItem(JsonObjectWriter& w, const UserItem& item) {
    w.always("id", item.id);
    w.whenPresent("username", item.username);
    w.whenPresent("phone", item.phone);
    w.whenPresent("nickname", item.nickname);
    w.whenPresent("avatar", item.avatar);
    w.whenPresent("bio", item.bio);
    w.whenPresent("region", item.region);
    w.whenPresent("gender", item.gender);
    w.whenPresent("birthday", item.birthday);
    w.whenPresent("email", item.email);
    w.whenPresent("real_name", item.realName);
    w.whenPresent("verified_at", item.verifiedAt);
    w.whenPresent("auth_type", item.authType);
    w.whenPresent("credit_score", item.creditScore);
    w.whenPresent("vip_level", item.vipLevel);
    w.whenPresent("status", item.status);
    w.whenPresent("created_at", item.createdAt);
    w.whenPresent("updated_at", item.updatedAt);
    w.whenPresent("token", item.token);
    w.whenPresent("refresh_token", item.refreshToken);
}

Decoded<UserStatsItem> readUserStatsItem(JsonObjectReader& r) {
    UserStatsItem item;
    r.required("post_count", item.postCount);
    r.required("follower_count", item.followerCount);
    r.required("following_count", item.followingCount);
    r.required("total_points", item.totalPoints);
    r.required("check_in_days", item.checkInDays);
    // Level and exp may be missing, and they stay empty then, so a missing level can be told from
    // level 0.
    r.optional("level", item.level);
    r.optional("exp", item.exp);
    return r.finish(std::move(item));
}

// The five counters are written even at 0 because readUserStatsItem requires their keys.
void writeUserStatsItem(JsonObjectWriter& w, const UserStatsItem& item) {
    w.always("post_count", item.postCount);
    w.always("follower_count", item.followerCount);
    w.always("following_count", item.followingCount);
    w.always("total_points", item.totalPoints);
    w.always("check_in_days", item.checkInDays);
    w.whenPresent("level", item.level);
    w.whenPresent("exp", item.exp);
}

Decoded<FollowerItem> readFollowerItem(JsonObjectReader& r) {
    FollowerItem item;
    // Both ids are required and have the same type, so exchanging the two targets would compile
    // and make the follow's id pass for the follower's.
    r.required("id", item.id);
    r.required("user_id", item.userId);
    r.optional("user_name", item.userName);
    r.optional("user_avatar", item.userAvatar);
    r.optional("followed_at", item.followedAt);
    return r.finish(std::move(item));
}

void writeFollowerItem(JsonObjectWriter& w, const FollowerItem& item) {
    w.always("id", item.id);
    w.always("user_id", item.userId);
    w.whenPresent("user_name", item.userName);
    w.whenPresent("user_avatar", item.userAvatar);
    w.whenPresent("followed_at", item.followedAt);
}
