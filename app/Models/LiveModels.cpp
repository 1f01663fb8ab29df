/*
 * Moves live streams, rooms, categories and replays between JSON and structs, each with its own
 * reader and writer. The stream reader is the lenient one and fills gaps with defaults, while the
 * other three insist on their main members. Writers send defaulted members just like required
 * ones, so a gap that was filled on reading goes out as a real value. Whether something is on air
 * is kept in two ways: a stream stores its own flag, and a room works it out from its status.
 */
#include "Models/LiveModels.h"

Decoded<LiveStreamItem> readLiveStreamItem(JsonObjectReader& r) {
    LiveStreamItem item;
    r.required("id", item.id);
    // The defaults let a sparse stream through: {"id": 7} gives empty title and streamer, streamer
    // id, counts and status of 0, and isLive false. Afterwards a filled-in 0 can't be told from a
    // 0 that was sent.
    r.defaulted("title", item.title, "");
    r.defaulted("streamer", item.streamer, "");
    r.defaulted("streamer_id", item.streamerId, 0);
    r.optional("game_id", item.gameId);
    r.optional("game_name", item.gameName);
    r.optional("category", item.category);
    r.defaulted("viewer_count", item.viewerCount, 0);
    r.defaulted("like_count", item.likeCount, 0);
    r.optional("cover_image", item.coverImage);
    r.optional("thumb_image", item.thumbImage);
    r.optional("stream_url", item.streamUrl);
    r.defaulted("status", item.status, 0);
    // The flag is independent of status: a stream with status 1 and no is_live still ends up with
    // isLive false, unlike a room.
    r.strictFlag("is_live", item.isLive, false);
    r.optional("tags", item.tags);
    r.optional("description", item.description);
    r.optional("created_at", item.createdAt);
    r.optional("started_at", item.startedAt);
    return r.finish(std::move(item));
}

void writeLiveStreamItem(JsonObjectWriter& w, const LiveStreamItem& item) {
    w.always("id", item.id);
    // Written even when the value came from a default, so reading {"id": 7} and writing it back
    // yields a larger object, with title, streamer, streamer_id, both counts, status and is_live
    // added.
    w.always("title", item.title);
    w.always("streamer", item.streamer);
    w.always("streamer_id", item.streamerId);
    w.whenPresent("game_id", item.gameId);
    w.whenPresent("game_name", item.gameName);
    w.whenPresent("category", item.category);
    w.always("viewer_count", item.viewerCount);
    w.always("like_count", item.likeCount);
    w.whenPresent("cover_image", item.coverImage);
    w.whenPresent("thumb_image", item.thumbImage);
    w.whenPresent("stream_url", item.streamUrl);
    w.always("status", item.status);
    // What goes out comes from the bool member, so whether the flag arrived as an integer or as a
    // boolean is not kept.
    w.always("is_live", item.isLive);
    w.whenPresent("tags", item.tags);
    w.whenPresent("description", item.description);
    w.whenPresent("created_at", item.createdAt);
    w.whenPresent("started_at", item.startedAt);
}

Decoded<LiveRoomItem> readLiveRoomItem(JsonObjectReader& r) {
    LiveRoomItem item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.optional("cover_url", item.coverUrl);
    r.required("user_id", item.userId);
    r.required("username", item.username);
    r.optional("user_avatar", item.userAvatar);
    r.optional("category_id", item.categoryId);
    r.optional("category_name", item.categoryName);
    // Required because isLive() depends on it: 1 makes the room on air, and a silent 0 would show
    // it as off air. The status_text beside it has no part in that.
    r.required("status", item.status);
    r.optional("status_text", item.statusText);
    // The three play addresses are independent and may all be missing, even for a room on air, so
    // a player has to check which one is set.
    r.optional("hls_url", item.hlsUrl);
    r.optional("flv_url", item.flvUrl);
    r.optional("rtmp_url", item.rtmpUrl);
    r.required("viewer_count", item.viewerCount);
    r.required("like_count", item.likeCount);
    r.optional("start_time", item.startTime);
    r.optional("game_name", item.gameName);
    // Uses the tolerant reading, unlike is_live of a stream, so a bad follow flag costs only the
    // flag and the rest of the room stays usable.
    r.tolerantFlag("is_followed", item.isFollowed, false);
    return r.finish(std::move(item));
}

void writeLiveRoomItem(JsonObjectWriter& w, const LiveRoomItem& item) {
    w.always("id", item.id);
    w.always("title", item.title);
    w.whenPresent("cover_url", item.coverUrl);
    w.always("user_id", item.userId);
    w.always("username", item.username);
    w.whenPresent("user_avatar", item.userAvatar);
    w.whenPresent("category_id", item.categoryId);
    w.whenPresent("category_name", item.categoryName);
    w.always("status", item.status);
    w.whenPresent("status_text", item.statusText);
    w.whenPresent("hls_url", item.hlsUrl);
    w.whenPresent("flv_url", item.flvUrl);
    w.whenPresent("rtmp_url", item.rtmpUrl);
    w.always("viewer_count", item.viewerCount);
    w.always("like_count", item.likeCount);
    w.whenPresent("start_time", item.startTime);
    w.whenPresent("game_name", item.gameName);
    w.always("is_followed", item.isFollowed);
}

Decoded<LiveCategoryItem> readLiveCategoryItem(JsonObjectReader& r) {
    LiveCategoryItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("icon", item.icon);
    r.required("sort_order", item.sortOrder);
    // Optional so that an unknown number of rooms stays apart from a category with 0 rooms.
    r.optional("live_count", item.liveCount);
    return r.finish(std::move(item));
}

void writeLiveCategoryItem(JsonObjectWriter& w, const LiveCategoryItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.whenPresent("icon", item.icon);
    w.always("sort_order", item.sortOrder);
    w.whenPresent("live_count", item.liveCount);
}

Decoded<LiveReplayItem> readLiveReplayItem(JsonObjectReader& r) {
    LiveReplayItem item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.optional("cover_url", item.coverUrl);
    r.required("user_id", item.userId);
    r.required("username", item.username);
    r.required("duration", item.duration);
    r.required("viewer_count", item.viewerCount);
    r.required("like_count", item.likeCount);
    // A replay can be read without an address, so check it before offering playback; the duration,
    // in contrast, must be there.
    r.optional("replay_url", item.replayUrl);
    r.required("created_at", item.createdAt);
    return r.finish(std::move(item));
}

void writeLiveReplayItem(JsonObjectWriter& w, const LiveReplayItem& item) {
    w.always("id", item.id);
    w.always("title", item.title);
    w.whenPresent("cover_url", item.coverUrl);
    w.always("user_id", item.userId);
    w.always("username", item.username);
    w.always("duration", item.duration);
    w.always("viewer_count", item.viewerCount);
    w.always("like_count", item.likeCount);
    w.whenPresent("replay_url", item.replayUrl);
    w.always("created_at", item.createdAt);
}
