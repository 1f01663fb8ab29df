#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// Live streams and rooms as the stream list, the room list and the room screens see them, with the
// categories and replays of live discovery.

// One live stream. Only "id" is required: every other member that is missing or null takes its
// default (the viewer and like counts 0); "is_live" reads an integer or a boolean.
struct LiveStreamItem {
    int64_t id = 0;
    std::string title;
    std::string streamer;
    int64_t streamerId = 0;
    std::optional<int64_t> gameId;
    std::optional<std::string> gameName;
    std::optional<std::string> category;
    int64_t viewerCount = 0;
    int64_t likeCount = 0;
    std::optional<std::string> coverImage;
    std::optional<std::string> thumbImage;
    std::optional<std::string> streamUrl;
    int64_t status = 0;
    bool isLive = false;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> description;
    std::optional<core::Date> createdAt;
    std::optional<core::Date> startedAt;
};

Decoded<LiveStreamItem> readLiveStreamItem(JsonObjectReader& r);
void writeLiveStreamItem(JsonObjectWriter& w, const LiveStreamItem& item);

// One live room with its play addresses. The follow flag never fails the room.
struct LiveRoomItem {
    int64_t id = 0;
    std::string title;
    std::optional<std::string> coverUrl;
    int64_t userId = 0;
    std::string username;
    std::optional<std::string> userAvatar;
    std::optional<int64_t> categoryId;
    std::optional<std::string> categoryName;
    int64_t status = 0;
    std::optional<std::string> statusText;
    std::optional<std::string> hlsUrl;
    std::optional<std::string> flvUrl;
    std::optional<std::string> rtmpUrl;
    int64_t viewerCount = 0;
    int64_t likeCount = 0;
    std::optional<core::Date> startTime;
    std::optional<std::string> gameName;
    bool isFollowed = false;

    // Status 1 is on air; every other status is not.
    bool isLive() const { return status == 1; }
};

Decoded<LiveRoomItem> readLiveRoomItem(JsonObjectReader& r);
void writeLiveRoomItem(JsonObjectWriter& w, const LiveRoomItem& item);

// A category of live rooms; the live home keeps the order of the reply.
struct LiveCategoryItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> icon;
    int64_t sortOrder = 0;
    std::optional<int64_t> liveCount;
};

Decoded<LiveCategoryItem> readLiveCategoryItem(JsonObjectReader& r);
void writeLiveCategoryItem(JsonObjectWriter& w, const LiveCategoryItem& item);

// A recorded broadcast.
struct LiveReplayItem {
    int64_t id = 0;
    std::string title;
    std::optional<std::string> coverUrl;
    int64_t userId = 0;
    std::string username;
    int64_t duration = 0;
    int64_t viewerCount = 0;
    int64_t likeCount = 0;
    std::optional<std::string> replayUrl;
    core::Date createdAt;
};

Decoded<LiveReplayItem> readLiveReplayItem(JsonObjectReader& r);
void writeLiveReplayItem(JsonObjectWriter& w, const LiveReplayItem& item);
