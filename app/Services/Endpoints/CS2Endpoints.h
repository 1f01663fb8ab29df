#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/CS2Models.h"
#include "Models/Coding/PagedResponse.h"
#include "Models/SteamModels.h"
#include "Services/NetworkService.h"

// The CS2 play area and the Steam binding: the user's rank and the leaderboard, match records,
// custom rooms, and reading and reporting the binding. The three lists come as pages with a total.
namespace NetworkService {

void getCS2RankInfo(Completion<CS2RankInfo> completion);
void getCS2RankList(int page, int pageSize, Completion<PagedResponse<CS2RankListItem>> completion);
// Page 1 of 50.
inline void getCS2RankList(Completion<PagedResponse<CS2RankListItem>> completion) {
    getCS2RankList(1, 50, std::move(completion));
}
void getCS2MatchRecords(int page, int pageSize, Completion<PagedResponse<CS2MatchRecord>> completion);
// Page 1 of 20.
inline void getCS2MatchRecords(Completion<PagedResponse<CS2MatchRecord>> completion) {
    getCS2MatchRecords(1, 20, std::move(completion));
}
void createCS2CustomRoom(std::string roomName, std::string mapName, std::string gameMode, int maxPlayers,
                         Completion<CS2CustomRoom> completion);
void joinCS2CustomRoom(int64_t roomId, Completion<CS2CustomRoom> completion);
void leaveCS2CustomRoom(int64_t roomId, Completion<bool> completion);
void getCS2CustomRoomDetail(int64_t roomId, Completion<CS2CustomRoom> completion);
void getCS2CustomRoomPlayers(int64_t roomId, Completion<std::vector<CS2CustomRoomPlayer>> completion);
void getCS2CustomRoomList(int page, int pageSize, Completion<PagedResponse<CS2CustomRoom>> completion);
// Page 1 of 20.
inline void getCS2CustomRoomList(Completion<PagedResponse<CS2CustomRoom>> completion) {
    getCS2CustomRoomList(1, 20, std::move(completion));
}
void getCS2SteamBindInfo(Completion<CS2SteamBindInfo> completion);
// The SteamID64 travels as text and the three figures as integers (never booleans); a name or
// figure the caller does not know is left out, so that the back end keeps what it has for it.
// `openidAssertion` is the sign-in callback's query as the provider sent it, so that the back end
// can check for itself which account the provider signed for ("openid_assertion").
void bindCS2Steam(std::string steam64Id, std::optional<std::string> steamName, std::optional<std::string> avatar,
                  std::optional<int> isPrime, std::optional<int> vacBan, std::optional<int> csPlayHour,
                  std::optional<std::string> deviceId, std::optional<std::string> openidAssertion,
                  Completion<CS2SteamBindInfo> completion);
void unbindCS2Steam(Completion<bool> completion);

} // namespace NetworkService
