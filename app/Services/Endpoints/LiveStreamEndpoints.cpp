/*
 * Builds the requests for live streams and a second set of calls on live rooms. Some paths here
 * are also used by the live-room endpoints but are read or parameterised differently, so a path
 * change has to be made on both sides. Stream actions answer either with plain success or with a
 * map of named flags. The category call needs its own decoding, done by two local readers that
 * reduce each element to a name.
 */
#include "Services/Endpoints/LiveStreamEndpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

namespace {

// The name is required, so a record without it does not count as a valid category. finish comes
// last because it combines the reader's outcome with the value read.
Decoded<std::string> readCategoryRecordName(JsonObjectReader& r) {
    std::string name;
    r.required("name", name);
    return r.finish(std::move(name));
}

// The back end answers category records, whose names are taken; a list of bare names reads too.
Decoded<std::string> readCategoryName(const nlohmann::json& value, const DecodeOptions& options,
                                      const std::string& path) {
    // The choice is made for each element, so a mixed list also works: [{"name": "Chess"}, "Go"]
    // gives "Chess" and "Go". Options and path are handed on in both branches, keeping the
    // decoding context the same.
    if (jsonkind::isObject(value)) return readRecordValue<std::string>(value, readCategoryRecordName, options, path);
    // Whatever is not an object lands here, so a value such as a number is left to the string
    // reader to judge.
    return kindReader<std::string>()(value, options, path);
}

} // namespace

void getLiveStreams(int page, int pageSize, std::optional<int64_t> gameId,
                    Completion<std::vector<LiveStreamItem>> completion) {
    Params params{{"page", page}, {"page_size", pageSize}};
    addIfPresent(params, "game_id", gameId);
    request<std::vector<LiveStreamItem>>("/live/streams", "GET", std::move(params), listOf(readLiveStreamItem),
                                         std::move(completion));
}

void getLiveStreamDetail(int64_t id, Completion<LiveStreamItem> completion) {
    request<LiveStreamItem>("/live/streams/" + std::to_string(id), "GET", std::nullopt, readLiveStreamItem,
                            std::move(completion));
}

void enterLiveStream(int64_t id, Completion<bool> completion) {
    requestSimple("/live/streams/" + std::to_string(id) + "/enter", "POST", std::nullopt, std::move(completion));
}

// Delivers the server's named flags instead of a single success value, so the caller looks up the
// flag it needs and must allow for a missing key.
void likeLiveStream(int64_t id, Completion<std::map<std::string, bool>> completion) {
    request<std::map<std::string, bool>>("/live/streams/" + std::to_string(id) + "/like", "POST", std::nullopt,
                                         std::move(completion));
}

// The id is that of the stream, as in likeLiveStream, not the id of the streamer's account.
void followLiveStreamer(int64_t id, Completion<std::map<std::string, bool>> completion) {
    request<std::map<std::string, bool>>("/live/streams/" + std::to_string(id) + "/follow", "POST", std::nullopt,
                                         std::move(completion));
}

void getLiveGames(Completion<std::vector<GameItem>> completion) {
    request<std::vector<GameItem>>("/live/games", "GET", std::nullopt, listOf(readGameItem), std::move(completion));
}

void getLiveCategoryNames(Completion<std::vector<std::string>> completion) {
    // readCategoryName takes a raw JSON value rather than an object reader, so it is wrapped as a
    // ValueReader before listOf applies it to the elements.
    request<std::vector<std::string>>("/live/categories", "GET", std::nullopt,
                                      listOf(ValueReader<std::string>(readCategoryName)), std::move(completion));
}

// Same path as getDanmakus, but paged by number instead of by since.
void getLiveDanmakus(int64_t roomId, int page, int pageSize, Completion<std::vector<LiveDanmakuItem>> completion) {
    request<std::vector<LiveDanmakuItem>>("/live/rooms/" + std::to_string(roomId) + "/danmakus", "GET",
                                          Params{{"page", page}, {"page_size", pageSize}}, listOf(readLiveDanmakuItem),
                                          std::move(completion));
}

// Posts to the same path as sendDanmaku, but offers no colour.
void sendLiveDanmaku(int64_t roomId, std::string content, Completion<LiveDanmakuItem> completion) {
    request<LiveDanmakuItem>("/live/rooms/" + std::to_string(roomId) + "/danmaku", "POST",
                             Params{{"content", std::move(content)}}, readLiveDanmakuItem, std::move(completion));
}

void getLiveRoomDetail(int64_t id, Completion<LiveRoomItem> completion) {
    request<LiveRoomItem>("/live/rooms/" + std::to_string(id), "GET", std::nullopt, readLiveRoomItem,
                          std::move(completion));
}

} // namespace NetworkService
