#include "Views/Live/LivePlazaViewController.h"

#include <utility>

#include "Navigation/Screens/Live.h"
#include "Services/NetworkService.h"
#include "platform/core/URL.h"

namespace LivePlaza {

Decoded<LiveRoom> readLiveRoom(JsonObjectReader& r)
{
    LiveRoom item;
    r.required("id", item.id);
    r.required("title", item.title);
    r.required("streamer_name", item.streamerName);
    r.optional("cover_url", item.coverUrl);
    r.required("viewer_count", item.viewerCount);
    r.required("category_name", item.categoryName);
    return r.finish(std::move(item));
}

std::string plazaPath(int page, std::optional<int64_t> categoryId, const std::string& keyword)
{
    std::string path = "/live/plaza?page=" + std::to_string(page);
    if (categoryId)
        path += "&category_id=" + std::to_string(*categoryId);
    if (!keyword.empty())
        path += "&keyword=" + core::percentEncodeQueryComponent(keyword);
    return path;
}

} // namespace LivePlaza

namespace {

void loadPlazaPage(int page, std::optional<int64_t> categoryId, const std::string& keyword,
                   std::function<void(Result<std::vector<LiveRoomGrid::Room>>)> done)
{
    NetworkService::request<std::vector<LivePlaza::LiveRoom>>(
        LivePlaza::plazaPath(page, categoryId, keyword), "GET", std::nullopt, listOf(LivePlaza::readLiveRoom),
        [done = std::move(done)](Result<std::vector<LivePlaza::LiveRoom>> result) {
            if (!result) {
                done(std::unexpected(result.error()));
                return;
            }
            std::vector<LiveRoomGrid::Room> rooms;
            for (LivePlaza::LiveRoom& room : *result)
                rooms.push_back({.id = room.id,
                                 .title = std::move(room.title),
                                 .streamerName = std::move(room.streamerName),
                                 .viewerCount = room.viewerCount});
            done(std::move(rooms));
        });
}

} // namespace

LivePlazaViewController::LivePlazaViewController()
    : LiveRoomGridViewController({.searchPlaceholder = "搜索直播间",
                                  .loadPage = loadPlazaPage,
                                  .offersCategoryFilter = true,
                                  .explainsEmptyGrid = true,
                                  .screenFor = [](const LiveRoomGrid::Room& room) -> std::shared_ptr<ui::ViewController> {
                                      return Screens::makeLiveRoom(room.id);
                                  }})
{
}
