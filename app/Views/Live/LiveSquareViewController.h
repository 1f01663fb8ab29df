#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/JsonObjectReader.h"
#include "Views/Live/LiveRoomGridViewController.h"

namespace LiveSquare {

// One live room as the square and its search return it.
struct LiveItem {
    int64_t id = 0;
    std::string title;
    std::string streamerName;
    std::optional<std::string> streamerAvatar;
    std::optional<std::string> thumbnailUrl;
    int64_t viewerCount = 0;
    int64_t categoryId = 0;
    bool isLive = false;
};

Decoded<LiveItem> readLiveItem(JsonObjectReader& r);

// The square's page, or a page of the search for `searchText` (user text, sent as one query value
// with every reserved character escaped).
std::string squarePath(int page, const std::string& searchText);

} // namespace LiveSquare

// The live square: the room grid over the rooms on air, turning into a search over live rooms when
// a text is submitted (an empty one brings the plain list back). A room on air opens its detail.
// The grid stays blank when there is nothing to show.
class LiveSquareViewController : public LiveRoomGridViewController {
public:
    LiveSquareViewController();
};
