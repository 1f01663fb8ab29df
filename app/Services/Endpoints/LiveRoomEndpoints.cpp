/*
 * Builds the requests for live rooms and the lists around them. Calls on one room get their path
 * from roomPath, while the room list, creation, categories, rankings, replays and gift catalogue
 * use fixed paths. Actions such as entering, liking or sending a gift go through requestSimple and
 * report success only; calls that need data pass a record reader to request. No current room is
 * remembered between calls, so the caller supplies the room id each time and pairs entering with
 * leaving itself.
 */
#include "Services/Endpoints/LiveRoomEndpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

namespace {

// The action is appended as it stands, so it must bring its own leading slash and must not be
// null: id 42 with "/enter" gives /live/rooms/42/enter.
std::string roomPath(int64_t id, const char* action = "") { return "/live/rooms/" + std::to_string(id) + action; }

} // namespace

void getLiveRooms(std::optional<int64_t> categoryId, int page, int pageSize,
                  Completion<std::vector<LiveRoomItem>> completion) {
    // Paging is sent on each call, but the category only when one is given; without it the request
    // names no category.
    Params params{{"page", page}, {"page_size", pageSize}};
    addIfPresent(params, "category_id", categoryId);
    request<std::vector<LiveRoomItem>>("/live/rooms", "GET", std::move(params), listOf(readLiveRoomItem),
                                       std::move(completion));
}

void enterLiveRoom(int64_t id, Completion<bool> completion) {
    requestSimple(roomPath(id, "/enter"), "POST", std::nullopt, std::move(completion));
}

void leaveLiveRoom(int64_t id, Completion<bool> completion) {
    requestSimple(roomPath(id, "/leave"), "POST", std::nullopt, std::move(completion));
}

// Posts to the singular /danmaku, while getDanmakus reads the plural /danmakus. Mixing up the two
// changes the endpoint, not just the wording.
void sendDanmaku(int64_t roomId, std::string content, std::optional<std::string> color, Completion<bool> completion) {
    Params params{{"content", std::move(content)}};
    addIfPresent(params, "color", std::move(color));
    requestSimple(roomPath(roomId, "/danmaku"), "POST", std::move(params), std::move(completion));
}

void getDanmakus(int64_t roomId, std::optional<int64_t> since, int pageSize,
                 Completion<std::vector<LiveDanmakuItem>> completion) {
    // Only the size is fixed here. A caller that polls moves forward by passing a new since value,
    // as there is no page to advance.
    Params params{{"page_size", pageSize}};
    addIfPresent(params, "since", since);
    request<std::vector<LiveDanmakuItem>>(roomPath(roomId, "/danmakus"), "GET", std::move(params),
                                          listOf(readLiveDanmakuItem), std::move(completion));
}

void likeLiveRoom(int64_t id, Completion<bool> completion) {
    requestSimple(roomPath(id, "/like"), "POST", std::nullopt, std::move(completion));
}

// The gift id and the count travel in the body and the room in the path. The count is not checked
// here, so zero or a negative number would be sent unchanged. The matching history is read by
// getGiftSends from the plural /gifts path.
void sendGift(int64_t roomId, int64_t giftId, int count, Completion<bool> completion) {
    requestSimple(roomPath(roomId, "/gift"), "POST", Params{{"gift_id", giftId}, {"count", count}},
                  std::move(completion));
}

// Shares the path /live/rooms with getLiveRooms; the POST method is what makes it a creation. The
// new room comes back as a full record, whose id the other room calls need.
void createLiveRoom(std::string title, std::optional<std::string> coverUrl, std::optional<int64_t> categoryId,
                    Completion<LiveRoomItem> completion) {
    Params params{{"title", std::move(title)}};
    addIfPresent(params, "cover_url", std::move(coverUrl));
    addIfPresent(params, "category_id", categoryId);
    request<LiveRoomItem>("/live/rooms", "POST", std::move(params), readLiveRoomItem, std::move(completion));
}

// Reads the room back, whereas stopLive reports success only, so after stopping the caller has to
// update its own copy of the room.
void startLive(int64_t id, Completion<LiveRoomItem> completion) {
    request<LiveRoomItem>(roomPath(id, "/start"), "POST", std::nullopt, readLiveRoomItem, std::move(completion));
}

void stopLive(int64_t id, Completion<bool> completion) {
    requestSimple(roomPath(id, "/stop"), "POST", std::nullopt, std::move(completion));
}

void getLiveCategories(Completion<std::vector<LiveCategoryItem>> completion) {
    request<std::vector<LiveCategoryItem>>("/live/categories", "GET", std::nullopt, listOf(readLiveCategoryItem),
                                           std::move(completion));
}

// The ranking type is mandatory and sent as plain text, unlike the optional category filter of
// getLiveRooms.
void getLiveRankings(std::string type, int page, int pageSize, Completion<std::vector<LiveRankingItem>> completion) {
    request<std::vector<LiveRankingItem>>("/live/rankings", "GET",
                                          Params{{"type", std::move(type)}, {"page", page}, {"page_size", pageSize}},
                                          listOf(readLiveRankingItem), std::move(completion));
}

void getLiveReplays(int page, int pageSize, Completion<std::vector<LiveReplayItem>> completion) {
    request<std::vector<LiveReplayItem>>("/live/replays", "GET", Params{{"page", page}, {"page_size", pageSize}},
                                         listOf(readLiveReplayItem), std::move(completion));
}

void getFollowingLives(Completion<std::vector<LiveRoomItem>> completion) {
    request<std::vector<LiveRoomItem>>("/live/following", "GET", std::nullopt, listOf(readLiveRoomItem),
                                       std::move(completion));
}

// Fetches the gift catalogue, which is not tied to a room; getGiftSends lists what was sent in one
// room.
void getGifts(Completion<std::vector<LiveGiftItem>> completion) {
    request<std::vector<LiveGiftItem>>("/live/gifts", "GET", std::nullopt, listOf(readLiveGiftItem),
                                       std::move(completion));
}

void getGiftSends(int64_t roomId, int page, int pageSize, Completion<std::vector<LiveGiftSendItem>> completion) {
    request<std::vector<LiveGiftSendItem>>(roomPath(roomId, "/gifts"), "GET",
                                           Params{{"page", page}, {"page_size", pageSize}},
                                           listOf(readLiveGiftSendItem), std::move(completion));
}

} // namespace NetworkService
