#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/LiveDanmakuModels.h"
#include "Models/LiveModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The live home's data: the live rooms of the selected category page by page, the live
// categories and the rooms of followed anchors on air; beside them the other live operations of
// the back end (room entry and exit, danmaku, likes, gifts, creating, starting and stopping a
// broadcast, rankings and replays).
//
// The room list and the replay list share one page counter and one "more" flag. Each list has
// one page in flight at a time: asking for a next page while one is out sends nothing, and a
// refresh supersedes the page that is out, whose reply is then dropped, so no page is appended
// twice or onto a list that a refresh emptied.
//
// The categories and the followed rooms on air are read the same way: a later read drops the reply
// of one still out, so an older answer never replaces a newer one.
//
// A caller's completion runs before the callbacks that the same reply queues; a reply that comes
// after the view model is gone changes nothing and calls no completion.
class LiveEnhancedViewModel : public PagingViewModel {
public:
    LiveEnhancedViewModel();
    ~LiveEnhancedViewModel() override;

    // The rooms of the selected category, in page order; emptied at once by a refresh.
    std::vector<LiveRoomItem> liveRooms;
    // Why the last page of rooms could not be had; none once a page has come.
    std::optional<NetworkError> roomsFailure;
    std::vector<LiveCategoryItem> categories;
    std::vector<LiveRankingItem> rankings;
    std::vector<LiveReplayItem> replays;
    std::vector<LiveRoomItem> followingLives;
    std::vector<LiveGiftItem> gifts;
    // The room last created or started.
    std::optional<LiveRoomItem> currentRoom;
    std::vector<LiveDanmakuItem> danmakus;
    // Written by nobody here; kept for the owner.
    std::vector<LiveGiftSendItem> giftSends;
    // The last page of rooms or replays that came was full (or none came since the last refresh).
    bool hasMoreData = true;
    // The category loadLiveRooms asks for; none for all rooms.
    std::optional<int64_t> selectedCategoryId;

    void loadCategories();
    // A refresh empties the list and asks for page 1; otherwise the page the counter holds.
    // onLoading(true), then onLoading(false) and onSuccess or onError.
    void loadLiveRooms(bool refresh = false);
    // The same, told how: `restart` (another category: the rooms go at once), `refresh` (page 1 of
    // the same category again: the rooms stay until it replaces them, and a failure keeps them) or
    // `next`.
    void loadLiveRooms(PageLoad load);
    void loadFollowingLives();
    // Sends nothing: clears currentRoom between a loading report and its end.
    void loadRoomDetail(int64_t id);
    void enterRoom(int64_t id, std::function<void(bool)> completion = nullptr);
    void leaveRoom(int64_t id, std::function<void(bool)> completion = nullptr);
    // 50 danmaku, reported by onUpdate alone.
    void loadDanmakus(int64_t roomId);
    void sendDanmaku(int64_t roomId, std::string content, std::function<void(bool)> completion = nullptr);
    void likeRoom(int64_t id, std::function<void(bool)> completion = nullptr);
    void loadGifts();
    void sendGift(int64_t roomId, int64_t giftId, int count = 1, std::function<void(bool)> completion = nullptr);
    void createRoom(std::string title, std::optional<std::string> coverUrl, std::optional<int64_t> categoryId,
                    std::function<void(std::optional<LiveRoomItem>)> completion = nullptr);
    void startLive(int64_t id, std::function<void(std::optional<LiveRoomItem>)> completion = nullptr);
    void stopLive(int64_t id, std::function<void(bool)> completion = nullptr);
    // Page 1 of 20 of the ranking `type`.
    void loadRankings(std::string type = "popularity");
    // Paged as the rooms, without loading reports.
    void loadReplays(bool refresh = false);
    // Sets the category and refreshes the rooms.
    void selectCategory(std::optional<int64_t> categoryId);

private:
    // Reports a failure, then hands the caller the outcome.
    void answerFlag(Result<bool> result, const std::function<void(bool)>& completion);
    void answerRoom(Result<LiveRoomItem> result, const std::function<void(std::optional<LiveRoomItem>)>& completion);

    // The next page of rooms or replays.
    int currentPage = 1;
    // Each list has one page out at a time; the two share the counter and "more" as they always did.
    PagedList<LiveRoomItem> roomsPaging{liveRooms, currentPage, hasMoreData};
    PagedList<LiveReplayItem> replaysPaging{replays, currentPage, hasMoreData};
    LoadTicket categoriesLoad;
    LoadTicket followingLoad;
};
