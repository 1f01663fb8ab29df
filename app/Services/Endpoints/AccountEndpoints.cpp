/*
 * Sends the account calls: signing in and registering, verification codes and passwords, the
 * profile, check-ins, and following or blocking other users. Arguments become parameters or part
 * of a path, and the reply goes through a reader into the caller's completion. Login and
 * registration share a stricter reader, which decodes the user and then checks the tokens that
 * came with it, so that a reply with unusable tokens reaches the caller as a failure. The other
 * calls returning users decode them with the plain reader.
 */
#include "Services/Endpoints/AccountEndpoints.h"

#include <utility>

#include "Services/Network/ArrivingTokens.h"
#include "Services/Network/OptionalParams.h"

namespace NetworkService {

namespace {

// The user of a sign-in or registration reply, whose tokens become the session: a token that
// could not be sent back makes the reply unreadable, and so a failed sign-in.
Decoded<UserItem> readSignedInUser(JsonObjectReader& r) {
    // Decoding comes first because the token check reads fields of the decoded user. A decoding
    // error is returned unchanged, before user is dereferenced.
    Decoded<UserItem> user = readUserItem(r);
    if (!user) return user;
    const std::string path = r.path();
    // The last argument is the prefix for locating the fields: a reader at "data" passes "data.",
    // while one at the root passes an empty text, which avoids a leading dot. A value in the
    // optional means failure here, the reverse of the Decoded result above.
    if (std::optional<DecodeError> unusable =
            checkArrivingTokens(user->token, user->refreshToken, path.empty() ? path : path + "."))
        return std::unexpected(std::move(*unusable));
    return user;
}

} // namespace

void login(std::string phone, std::string password, Completion<UserItem> completion) {
    request<UserItem>(Auth::login, "POST", Params{{"phone", std::move(phone)}, {"password", std::move(password)}},
                      readSignedInUser, std::move(completion));
}

// The parameters are all strings, so swapped arguments still compile. The order here is phone,
// password, code, whereas resetPassword takes the code before the password.
void registerUser(std::string phone, std::string password, std::string code, Completion<UserItem> completion) {
    request<UserItem>(Auth::registration, "POST",
                      Params{{"phone", std::move(phone)}, {"password", std::move(password)}, {"code", std::move(code)}},
                      readSignedInUser, std::move(completion));
}

void sendVerifyCode(std::string phone, Completion<bool> completion) {
    requestSimple("/auth/send-code", "POST", Params{{"phone", std::move(phone)}}, std::move(completion));
}

void forgotPassword(std::string phone, Completion<bool> completion) {
    requestSimple(Auth::forgotPassword, "POST", Params{{"phone", std::move(phone)}}, std::move(completion));
}

// The code stands in for the old password, which changePassword asks for instead. The new password
// is sent under "password" here but under "new_password" there.
void resetPassword(std::string phone, std::string code, std::string password, Completion<bool> completion) {
    requestSimple(Auth::resetPassword, "POST",
                  Params{{"phone", std::move(phone)}, {"code", std::move(code)}, {"password", std::move(password)}},
                  std::move(completion));
}

void getUserProfile(Completion<UserItem> completion) {
    request<UserItem>(User::profile, "GET", std::nullopt, readUserItem, std::move(completion));
}

// Absent fields are left out, so a call with just a nickname sends that one key. An empty string
// is still present and is sent as a value.
void updateUserProfile(std::optional<std::string> nickname, std::optional<std::string> bio,
                       std::optional<std::string> avatar, Completion<bool> completion) {
    Params params;
    addIfPresent(params, "nickname", std::move(nickname));
    addIfPresent(params, "bio", std::move(bio));
    addIfPresent(params, "avatar", std::move(avatar));
    requestSimple(User::update, "PUT", std::move(params), std::move(completion));
}

void getUserStats(std::optional<int64_t> userId, Completion<UserStatsItem> completion) {
    // Without a userId no parameter set is passed at all, rather than an empty one. With userId 42
    // it holds user_id=42.
    std::optional<Params> params;
    if (userId) params = Params{{"user_id", *userId}};
    request<UserStatsItem>(User::stats, "GET", std::move(params), readUserStatsItem, std::move(completion));
}

void checkIn(Completion<CheckInResponseItem> completion) {
    request<CheckInResponseItem>(User::checkIn, "POST", std::nullopt, readCheckInResponseItem, std::move(completion));
}

// Decodes the same item as checkIn, so a change to that reader affects both calls.
void getCheckInStatus(Completion<CheckInResponseItem> completion) {
    request<CheckInResponseItem>(User::checkInStatus, "GET", std::nullopt, readCheckInResponseItem,
                                 std::move(completion));
}

void getUserById(int64_t id, Completion<UserItem> completion) {
    // The id follows the constant directly with no separator added, so the constant has to supply
    // any slash between them.
    request<UserItem>(User::byId + std::to_string(id), "GET", std::nullopt, readUserItem, std::move(completion));
}

// Following and unfollowing use the same path and differ in the method alone: for user 7, POST or
// DELETE on "/social/follow/7".
void followUser(int64_t userId, Completion<bool> completion) {
    requestSimple("/social/follow/" + std::to_string(userId), "POST", std::nullopt, std::move(completion));
}

void unfollowUser(int64_t userId, Completion<bool> completion) {
    requestSimple("/social/follow/" + std::to_string(userId), "DELETE", std::nullopt, std::move(completion));
}

// The call takes no user id and no page, so a caller can neither name another user nor ask for
// part of the list.
void getFollowings(Completion<std::vector<UserItem>> completion) {
    request<std::vector<UserItem>>("/social/followings", "GET", std::nullopt, listOf(readUserItem),
                                   std::move(completion));
}

void getFollowers(Completion<std::vector<UserItem>> completion) {
    request<std::vector<UserItem>>("/social/followers", "GET", std::nullopt, listOf(readUserItem),
                                   std::move(completion));
}

// Blocking pairs with unblockUser as POST and DELETE on one path, with the id in the middle:
// "/user/7/block".
void blockUser(int64_t id, Completion<bool> completion) {
    requestSimple("/user/" + std::to_string(id) + "/block", "POST", std::nullopt, std::move(completion));
}

void unblockUser(int64_t id, Completion<bool> completion) {
    requestSimple("/user/" + std::to_string(id) + "/block", "DELETE", std::nullopt, std::move(completion));
}

// Unlike updateUserProfile, this sends all five fields every time, empty ones included, so callers
// pass the current value of a field they don't mean to change. It also gives back the decoded user
// rather than a bool.
void updateUserProfileDetails(std::string nickname, std::string signature, std::string gender, std::string birthday,
                              std::string region, Completion<UserItem> completion) {
    request<UserItem>("/user/profile", "PUT",
                      Params{{"nickname", std::move(nickname)},
                             {"bio", std::move(signature)},
                             {"gender", std::move(gender)},
                             {"birthday", std::move(birthday)},
                             {"region", std::move(region)}},
                      readUserItem, std::move(completion));
}

void changePassword(std::string oldPassword, std::string newPassword, Completion<bool> completion) {
    requestSimple("/user/password", "PUT",
                  Params{{"old_password", std::move(oldPassword)}, {"new_password", std::move(newPassword)}},
                  std::move(completion));
}

} // namespace NetworkService
