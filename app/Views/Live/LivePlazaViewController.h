#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/JsonObjectReader.h"
#include "Views/Live/LiveRoomGridViewController.h"

namespace LivePlaza {

// One room of the plaza.
struct LiveRoom {
    int64_t id = 0;
    std::string title;
    std::string streamerName;
    std::optional<std::string> coverUrl;
    int64_t viewerCount = 0;
    std::string categoryName;
};

Decoded<LiveRoom> readLiveRoom(JsonObjectReader& r);

// The plaza's request path for one page under a category and a keyword (empty: none). The keyword
// is user text and travels as one query value, every reserved character escaped.
std::string plazaPath(int page, std::optional<int64_t> categoryId, const std::string& keyword);

} // namespace LivePlaza

// The live plaza: the room grid over the plaza's rooms, narrowed by a category from the category
// picker and by a searched keyword; an empty grid says why. A room opens its live stream room.
class LivePlazaViewController : public LiveRoomGridViewController {
public:
    LivePlazaViewController();
};
