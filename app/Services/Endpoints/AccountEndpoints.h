#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/TaskModels.h"
#include "Models/UserModels.h"
#include "Services/NetworkService.h"

// Signing in and up, verification codes, the signed-in user's profile, password, statistics and
// daily check-in, other users' profiles, following and blocking. Nothing here stores the session:
// signing in only delivers the user with its tokens.
namespace NetworkService {

namespace Auth {
inline constexpr const char* login = "/auth/login";
// The register path, named apart because register is a reserved word in C++.
inline constexpr const char* registration = "/auth/register";
inline constexpr const char* verify = "/auth/verify";
inline constexpr const char* forgotPassword = "/auth/forgot-password";
inline constexpr const char* resetPassword = "/auth/reset-password";
inline constexpr const char* logout = "/auth/logout";
} // namespace Auth

namespace User {
inline constexpr const char* profile = "/user/profile";
inline constexpr const char* update = "/user/profile";
inline constexpr const char* stats = "/user/stats";
inline constexpr const char* checkIn = "/user/check-in";
inline constexpr const char* checkInStatus = "/user/check-in/status";
// The decimal user id follows.
inline constexpr const char* byId = "/user/";
} // namespace User

void login(std::string phone, std::string password, Completion<UserItem> completion);
// The register operation (POST /auth/register), under a name C++ allows.
void registerUser(std::string phone, std::string password, std::string code, Completion<UserItem> completion);
void sendVerifyCode(std::string phone, Completion<bool> completion);
// Password reset: the back end texts a code to the phone, then takes it with the new password.
// Only success matters; whatever the reply carries besides is not read.
void forgotPassword(std::string phone, Completion<bool> completion);
void resetPassword(std::string phone, std::string code, std::string password, Completion<bool> completion);
void getUserProfile(Completion<UserItem> completion);
// Changes only what is given; with nothing given the body is an empty JSON object.
void updateUserProfile(std::optional<std::string> nickname, std::optional<std::string> bio,
                       std::optional<std::string> avatar, Completion<bool> completion);
// The counters of the user `userId` (the query item "user_id"); without it, the signed-in user's.
void getUserStats(std::optional<int64_t> userId, Completion<UserStatsItem> completion);
inline void getUserStats(Completion<UserStatsItem> completion) { getUserStats(std::nullopt, std::move(completion)); }
void checkIn(Completion<CheckInResponseItem> completion);
void getCheckInStatus(Completion<CheckInResponseItem> completion);
void getUserById(int64_t id, Completion<UserItem> completion);
void followUser(int64_t userId, Completion<bool> completion);
void unfollowUser(int64_t userId, Completion<bool> completion);
void getFollowings(Completion<std::vector<UserItem>> completion);
void getFollowers(Completion<std::vector<UserItem>> completion);
void blockUser(int64_t id, Completion<bool> completion);
void unblockUser(int64_t id, Completion<bool> completion);
// The five-field updateUserProfile, named apart from the three-field form above: sends all five
// fields, the signature under "bio", and delivers the updated user.
void updateUserProfileDetails(std::string nickname, std::string signature, std::string gender, std::string birthday,
                              std::string region, Completion<UserItem> completion);
void changePassword(std::string oldPassword, std::string newPassword, Completion<bool> completion);

} // namespace NetworkService
