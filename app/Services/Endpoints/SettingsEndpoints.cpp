/*
 * Sends the account settings, game record and live room moderation requests, each as one
 * independent call with no state kept between them. Changes end in a bool through requestSimple,
 * while the getters hand back a map or a list.
 */
#include "Services/Endpoints/SettingsEndpoints.h"

#include <utility>

namespace NetworkService {

void getPrivacySettings(Completion<std::map<std::string, bool>> completion) {
    request<std::map<std::string, bool>>("/user/privacy", "GET", std::nullopt, std::move(completion));
}

void updatePrivacySettings(std::map<std::string, bool> settings, Completion<bool> completion) {
    Params params;
    // Copies each switch into the body under its own name, so {"a": true, "b": false} goes out
    // with those two keys. Switches missing from the map are not sent.
    for (const auto& [name, isOn] : settings) params.emplace_back(name, isOn);
    requestSimple("/user/privacy", "PUT", std::move(params), std::move(completion));
}

// The code goes out together with the new number in one request; nothing here calls verifyCode
// first.
void updatePhone(std::string phone, std::string code, Completion<bool> completion) {
    requestSimple("/user/phone", "POST", Params{{"phone", std::move(phone)}, {"code", std::move(code)}},
                  std::move(completion));
}

void updateEmail(std::string email, std::string code, Completion<bool> completion) {
    requestSimple("/user/email", "POST", Params{{"email", std::move(email)}, {"code", std::move(code)}},
                  std::move(completion));
}

void getGameRecords(Completion<std::vector<GameItem>> completion) {
    request<std::vector<GameItem>>("/user/games", "GET", std::nullopt, listOf(readGameItem), std::move(completion));
}

// Takes the streamer's id, while followLiveStreamer takes a stream's id; both are int64_t, so a
// mix-up compiles.
void followStreamer(int64_t id, Completion<bool> completion) {
    requestSimple("/live/streamers/" + std::to_string(id) + "/follow", "POST", std::nullopt, std::move(completion));
}

// Room first, then user: the room id goes into the path and the user id into the body, and swapped
// arguments would still compile.
void muteUserInLiveRoom(int64_t roomId, int64_t userId, Completion<bool> completion) {
    requestSimple("/live/rooms/" + std::to_string(roomId) + "/mute", "POST", Params{{"user_id", userId}},
                  std::move(completion));
}

void kickUserFromLiveRoom(int64_t roomId, int64_t userId, Completion<bool> completion) {
    requestSimple("/live/rooms/" + std::to_string(roomId) + "/kick", "POST", Params{{"user_id", userId}},
                  std::move(completion));
}

void deleteLiveRoom(int64_t id, Completion<bool> completion) {
    requestSimple("/live/rooms/" + std::to_string(id), "DELETE", std::nullopt, std::move(completion));
}

// Takes no room id, so the request itself does not say which room is meant.
void getLiveRoomFollowers(Completion<std::vector<FollowerItem>> completion) {
    request<std::vector<FollowerItem>>("/live/followers", "GET", std::nullopt, listOf(readFollowerItem),
                                       std::move(completion));
}

} // namespace NetworkService
