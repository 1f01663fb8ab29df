#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Models/GameModels.h"
#include "Models/UserModels.h"
#include "Services/NetworkService.h"

// The signed-in user's privacy switches, phone and e-mail changes and game records; following a
// streamer by the streamer's own id; moderating a live room; the live room's followers.
namespace NetworkService {

// Setting names are the server's; the client fixes none.
void getPrivacySettings(Completion<std::map<std::string, bool>> completion);
// The settings map is the whole body, keys as given (an empty map sends an empty JSON object).
void updatePrivacySettings(std::map<std::string, bool> settings, Completion<bool> completion);
void updatePhone(std::string phone, std::string code, Completion<bool> completion);
void updateEmail(std::string email, std::string code, Completion<bool> completion);
void getGameRecords(Completion<std::vector<GameItem>> completion);
void followStreamer(int64_t id, Completion<bool> completion);
void muteUserInLiveRoom(int64_t roomId, int64_t userId, Completion<bool> completion);
void kickUserFromLiveRoom(int64_t roomId, int64_t userId, Completion<bool> completion);
void deleteLiveRoom(int64_t id, Completion<bool> completion);
void getLiveRoomFollowers(Completion<std::vector<FollowerItem>> completion);

} // namespace NetworkService
