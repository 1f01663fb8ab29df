#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/GameModels.h"
#include "Models/LiveDanmakuModels.h"
#include "Models/LiveModels.h"
#include "Services/NetworkService.h"

// Live streams: the stream list and one stream, entering, liking and following its streamer, the
// games and category names of the live section, and a room's danmaku and detail. Stream ids go
// into /live/streams/{id}; room ids into /live/rooms/{id}.
namespace NetworkService {

void getLiveStreams(int page, int pageSize, std::optional<int64_t> gameId,
                    Completion<std::vector<LiveStreamItem>> completion);
// Page 1 of 20.
inline void getLiveStreams(std::optional<int64_t> gameId, Completion<std::vector<LiveStreamItem>> completion) {
    getLiveStreams(1, 20, gameId, std::move(completion));
}
void getLiveStreamDetail(int64_t id, Completion<LiveStreamItem> completion);
void enterLiveStream(int64_t id, Completion<bool> completion);
void likeLiveStream(int64_t id, Completion<std::map<std::string, bool>> completion);
// Follows the streamer of the stream `id`.
void followLiveStreamer(int64_t id, Completion<std::map<std::string, bool>> completion);
void getLiveGames(Completion<std::vector<GameItem>> completion);
// The live section's getLiveCategories that reads GET /live/categories as plain names, named apart
// from the live-room getLiveCategories that reads the same reply as records.
void getLiveCategoryNames(Completion<std::vector<std::string>> completion);
void getLiveDanmakus(int64_t roomId, int page, int pageSize, Completion<std::vector<LiveDanmakuItem>> completion);
// Page 1 of 50.
inline void getLiveDanmakus(int64_t roomId, Completion<std::vector<LiveDanmakuItem>> completion) {
    getLiveDanmakus(roomId, 1, 50, std::move(completion));
}
// Sends the text alone and reads back the stored danmaku; sendDanmaku may add a colour.
void sendLiveDanmaku(int64_t roomId, std::string content, Completion<LiveDanmakuItem> completion);
void getLiveRoomDetail(int64_t id, Completion<LiveRoomItem> completion);

} // namespace NetworkService
