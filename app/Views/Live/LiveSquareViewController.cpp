#include "Views/Live/LiveSquareViewController.h"

#include <utility>

#include "Navigation/Screens/Live.h"
#include "Services/NetworkService.h"
#include "platform/core/URL.h"

namespace LiveSquare {

Decoded<LiveItem> readLiveItem(JsonObjectReader& r)
{
    LiveItem item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.required("streamer_name", item.streamerName);
    r.optional("streamer_avatar", item.streamerAvatar);
    r.optional("thumbnail_url", item.thumbnailUrl);
    r.required("viewer_count", item.viewerCount);
    r.required("category_id", item.categoryId);
    r.required("is_live", item.isLive);
    return r.finish(std::move(item));
}

std::string squarePath(int page, const std::string& searchText)
{
    if (searchText.empty())
        return "/live/square?page=" + std::to_string(page);
    return "/live/search?q=" + core::percentEncodeQueryComponent(searchText) + "&page=" + std::to_string(page);
}

} // namespace LiveSquare

namespace {

void loadSquarePage(int page, std::optional<int64_t>, const std::string& searchText,
                    std::function<void(Result<std::vector<LiveRoomGrid::Room>>)> done)
{
    NetworkService::request<std::vector<LiveSquare::LiveItem>>(
        LiveSquare::squarePath(page, searchText), "GET", std::nullopt, listOf(LiveSquare::readLiveItem),
        [done = std::move(done)](Result<std::vector<LiveSquare::LiveItem>> result) {
            if (!result) {
                done(std::unexpected(result.error()));
                return;
            }
            std::vector<LiveRoomGrid::Room> rooms;
            for (LiveSquare::LiveItem& item : *result)
                rooms.push_back({.id = item.id,
                                 .title = std::move(item.title),
                                 .streamerName = std::move(item.streamerName),
                                 .viewerCount = item.viewerCount,
                                 .isLive = item.isLive});
            done(std::move(rooms));
        });
}

} // namespace

LiveSquareViewController::LiveSquareViewController()
    : LiveRoomGridViewController({.searchPlaceholder = "搜索直播",
                                  .loadPage = loadSquarePage,
                                  .screenFor = [](const LiveRoomGrid::Room& room) -> std::shared_ptr<ui::ViewController> {
                                      // A room off air opens nothing.
                                      if (!room.isLive)
                                          return nullptr;
                                      return Screens::makeLiveRoomDetail(room.id);
                                  }})
{
}
