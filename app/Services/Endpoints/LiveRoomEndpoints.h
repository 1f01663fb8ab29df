#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/LiveDanmakuModels.h"
#include "Models/LiveModels.h"
#include "Services/NetworkService.h"

// Live rooms under /live/rooms: listing by category, entering and leaving, danmaku, likes and
// gifts, creating a room and starting and stopping its broadcast; and the live categories,
// rankings, replays, followed lives and the gift catalogue. Every list is a plain array.
namespace NetworkService {

void getLiveRooms(std::optional<int64_t> categoryId, int page, int pageSize,
                  Completion<std::vector<LiveRoomItem>> completion);
// Page 1 of 20.
inline void getLiveRooms(std::optional<int64_t> categoryId, Completion<std::vector<LiveRoomItem>> completion) {
    getLiveRooms(categoryId, 1, 20, std::move(completion));
}
void enterLiveRoom(int64_t id, Completion<bool> completion);
void leaveLiveRoom(int64_t id, Completion<bool> completion);
// Reports success only; sendLiveDanmaku reads the stored danmaku back instead.
void sendDanmaku(int64_t roomId, std::string content, std::optional<std::string> color, Completion<bool> completion);
// Sends "page_size" and, when given, "since"; never a page number.
void getDanmakus(int64_t roomId, std::optional<int64_t> since, int pageSize,
                 Completion<std::vector<LiveDanmakuItem>> completion);
// 50 danmaku.
inline void getDanmakus(int64_t roomId, std::optional<int64_t> since,
                        Completion<std::vector<LiveDanmakuItem>> completion) {
    getDanmakus(roomId, since, 50, std::move(completion));
}
void likeLiveRoom(int64_t id, Completion<bool> completion);
void sendGift(int64_t roomId, int64_t giftId, int count, Completion<bool> completion);
// One gift.
inline void sendGift(int64_t roomId, int64_t giftId, Completion<bool> completion) {
    sendGift(roomId, giftId, 1, std::move(completion));
}
void createLiveRoom(std::string title, std::optional<std::string> coverUrl, std::optional<int64_t> categoryId,
                    Completion<LiveRoomItem> completion);
// Replies with the room, its RTMP address included.
void startLive(int64_t id, Completion<LiveRoomItem> completion);
void stopLive(int64_t id, Completion<bool> completion);
// GET /live/categories read as records; getLiveCategoryNames is its twin that reads the same reply
// as names.
void getLiveCategories(Completion<std::vector<LiveCategoryItem>> completion);
void getLiveRankings(std::string type, int page, int pageSize, Completion<std::vector<LiveRankingItem>> completion);
// The "popularity" ranking, page 1 of 20.
inline void getLiveRankings(Completion<std::vector<LiveRankingItem>> completion) {
    getLiveRankings("popularity", 1, 20, std::move(completion));
}
void getLiveReplays(int page, int pageSize, Completion<std::vector<LiveReplayItem>> completion);
// Page 1 of 20.
inline void getLiveReplays(Completion<std::vector<LiveReplayItem>> completion) {
    getLiveReplays(1, 20, std::move(completion));
}
void getFollowingLives(Completion<std::vector<LiveRoomItem>> completion);
void getGifts(Completion<std::vector<LiveGiftItem>> completion);
void getGiftSends(int64_t roomId, int page, int pageSize, Completion<std::vector<LiveGiftSendItem>> completion);
// Page 1 of 20.
inline void getGiftSends(int64_t roomId, Completion<std::vector<LiveGiftSendItem>> completion) {
    getGiftSends(roomId, 1, 20, std::move(completion));
}

} // namespace NetworkService
