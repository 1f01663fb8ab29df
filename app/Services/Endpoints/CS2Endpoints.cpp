/*
 * Turns each CS2 operation into one HTTP request under /cs and hands the caller's completion on to
 * the request layer. Single objects and the plain player list go through request, the paged lists
 * through requestPaged, and calls that deliver only a bool through requestSimple. Nothing is kept
 * between calls, so room ids and paging come from the caller each time.
 */
#include "Services/Endpoints/CS2Endpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

namespace {

// Room 42 with "/join" gives "/cs/custom-room/42/join"; without an action the path ends at the id.
// The action has to bring its own leading slash, since none is put in between.
std::string customRoomPath(int64_t roomId, const char* action = "") {
    return "/cs/custom-room/" + std::to_string(roomId) + action;
}

} // namespace

void getCS2RankInfo(Completion<CS2RankInfo> completion) {
    request<CS2RankInfo>("/cs/rank/info", "GET", std::nullopt, readCS2RankInfo, std::move(completion));
}

void getCS2RankList(int page, int pageSize, Completion<PagedResponse<CS2RankListItem>> completion) {
    // The reader handles one row, not the list, because requestPaged takes the reader of a single
    // item. Page and size go out as given, with no range check here.
    requestPaged<CS2RankListItem>("/cs/rank/list", "GET", Params{{"page", page}, {"page_size", pageSize}},
                                  readCS2RankListItem, std::move(completion));
}

void getCS2MatchRecords(int page, int pageSize, Completion<PagedResponse<CS2MatchRecord>> completion) {
    requestPaged<CS2MatchRecord>("/cs/match/records", "GET", Params{{"page", page}, {"page_size", pageSize}},
                                 readCS2MatchRecord, std::move(completion));
}

void createCS2CustomRoom(std::string roomName, std::string mapName, std::string gameMode, int maxPlayers,
                         Completion<CS2CustomRoom> completion) {
    // All four keys always go out, so an empty name or a zero player limit is sent as it stands.
    request<CS2CustomRoom>("/cs/custom-room/create", "POST",
                           Params{{"room_name", std::move(roomName)},
                                  {"map_name", std::move(mapName)},
                                  {"game_mode", std::move(gameMode)},
                                  {"max_players", maxPlayers}},
                           readCS2CustomRoom, std::move(completion));
}

void joinCS2CustomRoom(int64_t roomId, Completion<CS2CustomRoom> completion) {
    request<CS2CustomRoom>(customRoomPath(roomId, "/join"), "POST", std::nullopt, readCS2CustomRoom,
                           std::move(completion));
}

void leaveCS2CustomRoom(int64_t roomId, Completion<bool> completion) {
    requestSimple(customRoomPath(roomId, "/leave"), "POST", std::nullopt, std::move(completion));
}

void getCS2CustomRoomDetail(int64_t roomId, Completion<CS2CustomRoom> completion) {
    request<CS2CustomRoom>(customRoomPath(roomId), "GET", std::nullopt, readCS2CustomRoom, std::move(completion));
}

void getCS2CustomRoomPlayers(int64_t roomId, Completion<std::vector<CS2CustomRoomPlayer>> completion) {
    // This reply is a plain list, so the one-player reader has to be wrapped in listOf, unlike the
    // bare reader in the paged calls.
    request<std::vector<CS2CustomRoomPlayer>>(customRoomPath(roomId, "/players"), "GET", std::nullopt,
                                              listOf(readCS2CustomRoomPlayer), std::move(completion));
}

void getCS2CustomRoomList(int page, int pageSize, Completion<PagedResponse<CS2CustomRoom>> completion) {
    requestPaged<CS2CustomRoom>("/cs/custom-room/list", "GET", Params{{"page", page}, {"page_size", pageSize}},
                                readCS2CustomRoom, std::move(completion));
}

void getCS2SteamBindInfo(Completion<CS2SteamBindInfo> completion) {
    request<CS2SteamBindInfo>("/cs/steam/bind/info", "GET", std::nullopt, readCS2SteamBindInfo, std::move(completion));
}

void bindCS2Steam(std::string steam64Id, std::optional<std::string> steamName, std::optional<std::string> avatar,
                  std::optional<int> isPrime, std::optional<int> vacBan, std::optional<int> csPlayHour,
                  std::optional<std::string> deviceId, std::optional<std::string> openidAssertion,
                  Completion<CS2SteamBindInfo> completion) {
    // The one key that is sure to be in the body. A SteamID64 is larger than 2^53, so as text it
    // keeps digits that a number held as a double could lose.
    Params params{{"steam64_id", std::move(steam64Id)}};
    addIfPresent(params, "steam_name", std::move(steamName));
    addIfPresent(params, "avatar", std::move(avatar));
    // Presence decides, not the value: an optional holding 0 still goes out as 0, and only an
    // empty one leaves the key out.
    addIfPresent(params, "is_prime", isPrime);
    addIfPresent(params, "vac_ban", vacBan);
    addIfPresent(params, "cs_play_hour", csPlayHour);
    addIfPresent(params, "device_id", std::move(deviceId));
    addIfPresent(params, "openid_assertion", std::move(openidAssertion));
    // The body is given up here, so every key has to be added before this call.
    request<CS2SteamBindInfo>("/cs/steam/bind", "POST", std::move(params), readCS2SteamBindInfo, std::move(completion));
}

void unbindCS2Steam(Completion<bool> completion) {
    // The same path as bindCS2Steam; only the method, DELETE against POST, tells the two apart.
    requestSimple("/cs/steam/bind", "DELETE", std::nullopt, std::move(completion));
}

} // namespace NetworkService
