#include "ViewModels/LiveEnhancedViewModel.h"

#include <iterator>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/LiveRoomEndpoints.h"

namespace {

// A page lands on `list`: replacing it after a refresh, appended otherwise.
template <class Item>
void applyPage(std::vector<Item>& list, std::vector<Item>&& page, bool refresh)
{
    if (refresh)
        list = std::move(page);
    else
        list.insert(list.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
}

} // namespace

LiveEnhancedViewModel::LiveEnhancedViewModel() = default;

LiveEnhancedViewModel::~LiveEnhancedViewModel() = default;

void LiveEnhancedViewModel::loadCategories()
{
    NetworkService::getLiveCategories(
        whileAlive<LiveEnhancedViewModel>([](LiveEnhancedViewModel& self, Result<std::vector<LiveCategoryItem>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.categories = std::move(*result);
            self.notifySuccess();
        }));
}

void LiveEnhancedViewModel::loadLiveRooms(bool refresh)
{
    if (refresh) {
        currentPage = 1;
        hasMoreData = true;
        liveRooms.clear();
        ++roomsGeneration;
    } else if (isLoadingRooms) {
        return;
    }
    isLoadingRooms = true;
    setLoading(true);
    const uint64_t generation = roomsGeneration;
    NetworkService::getLiveRooms(
        selectedCategoryId, currentPage, AppConstants::pageSize,
        whileAlive<LiveEnhancedViewModel>(
            [generation, refresh](LiveEnhancedViewModel& self, Result<std::vector<LiveRoomItem>> result) {
                if (generation != self.roomsGeneration)
                    return;
                self.isLoadingRooms = false;
                self.setLoading(false);
                if (!result) {
                    self.handleError(result.error());
                    return;
                }
                self.hasMoreData = static_cast<int64_t>(result->size()) >= AppConstants::pageSize;
                applyPage(self.liveRooms, std::move(*result), refresh);
                ++self.currentPage;
                self.notifySuccess();
            }));
}

void LiveEnhancedViewModel::loadFollowingLives()
{
    NetworkService::getFollowingLives(
        whileAlive<LiveEnhancedViewModel>([](LiveEnhancedViewModel& self, Result<std::vector<LiveRoomItem>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.followingLives = std::move(*result);
            self.notifySuccess();
        }));
}

void LiveEnhancedViewModel::loadRoomDetail(int64_t /*id*/)
{
    setLoading(true);
    currentRoom.reset();
    notifySuccess();
    setLoading(false);
}

void LiveEnhancedViewModel::answerFlag(Result<bool> result, const std::function<void(bool)>& completion)
{
    if (!result)
        handleError(result.error());
    if (completion)
        completion(result.has_value());
}

void LiveEnhancedViewModel::answerRoom(Result<LiveRoomItem> result,
                                       const std::function<void(std::optional<LiveRoomItem>)>& completion)
{
    setLoading(false);
    if (!result) {
        handleError(result.error());
        if (completion)
            completion(std::nullopt);
        return;
    }
    currentRoom = *result;
    notifySuccess();
    if (completion)
        completion(std::move(*result));
}

void LiveEnhancedViewModel::enterRoom(int64_t id, std::function<void(bool)> completion)
{
    NetworkService::enterLiveRoom(id, whileAlive<LiveEnhancedViewModel>(
                                          [completion = std::move(completion)](LiveEnhancedViewModel& self,
                                                                               Result<bool> result) {
                                              self.answerFlag(std::move(result), completion);
                                          }));
}

void LiveEnhancedViewModel::leaveRoom(int64_t id, std::function<void(bool)> completion)
{
    NetworkService::leaveLiveRoom(id, whileAlive<LiveEnhancedViewModel>(
                                          [completion = std::move(completion)](LiveEnhancedViewModel& self,
                                                                               Result<bool> result) {
                                              self.answerFlag(std::move(result), completion);
                                          }));
}

void LiveEnhancedViewModel::loadDanmakus(int64_t roomId)
{
    NetworkService::getDanmakus(
        roomId, std::nullopt,
        whileAlive<LiveEnhancedViewModel>([](LiveEnhancedViewModel& self, Result<std::vector<LiveDanmakuItem>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.danmakus = std::move(*result);
            self.notifyUpdate();
        }));
}

void LiveEnhancedViewModel::sendDanmaku(int64_t roomId, std::string content, std::function<void(bool)> completion)
{
    NetworkService::sendDanmaku(roomId, std::move(content), std::nullopt,
                                whileAlive<LiveEnhancedViewModel>([completion = std::move(completion)](
                                                                      LiveEnhancedViewModel& self, Result<bool> result) {
                                    self.answerFlag(std::move(result), completion);
                                }));
}

void LiveEnhancedViewModel::likeRoom(int64_t id, std::function<void(bool)> completion)
{
    NetworkService::likeLiveRoom(id, whileAlive<LiveEnhancedViewModel>(
                                         [completion = std::move(completion)](LiveEnhancedViewModel& self,
                                                                              Result<bool> result) {
                                             self.answerFlag(std::move(result), completion);
                                         }));
}

void LiveEnhancedViewModel::loadGifts()
{
    NetworkService::getGifts(
        whileAlive<LiveEnhancedViewModel>([](LiveEnhancedViewModel& self, Result<std::vector<LiveGiftItem>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.gifts = std::move(*result);
            self.notifySuccess();
        }));
}

void LiveEnhancedViewModel::sendGift(int64_t roomId, int64_t giftId, int count, std::function<void(bool)> completion)
{
    setLoading(true);
    NetworkService::sendGift(roomId, giftId, count,
                             whileAlive<LiveEnhancedViewModel>([completion = std::move(completion)](
                                                                   LiveEnhancedViewModel& self, Result<bool> result) {
                                 self.setLoading(false);
                                 if (result)
                                     self.notifySuccess();
                                 self.answerFlag(std::move(result), completion);
                             }));
}

void LiveEnhancedViewModel::createRoom(std::string title, std::optional<std::string> coverUrl,
                                       std::optional<int64_t> categoryId,
                                       std::function<void(std::optional<LiveRoomItem>)> completion)
{
    setLoading(true);
    NetworkService::createLiveRoom(std::move(title), std::move(coverUrl), categoryId,
                                   whileAlive<LiveEnhancedViewModel>([completion = std::move(completion)](
                                                                         LiveEnhancedViewModel& self,
                                                                         Result<LiveRoomItem> result) {
                                       self.answerRoom(std::move(result), completion);
                                   }));
}

void LiveEnhancedViewModel::startLive(int64_t id, std::function<void(std::optional<LiveRoomItem>)> completion)
{
    setLoading(true);
    NetworkService::startLive(id, whileAlive<LiveEnhancedViewModel>(
                                      [completion = std::move(completion)](LiveEnhancedViewModel& self,
                                                                           Result<LiveRoomItem> result) {
                                          self.answerRoom(std::move(result), completion);
                                      }));
}

void LiveEnhancedViewModel::stopLive(int64_t id, std::function<void(bool)> completion)
{
    NetworkService::stopLive(id, whileAlive<LiveEnhancedViewModel>(
                                     [completion = std::move(completion)](LiveEnhancedViewModel& self,
                                                                          Result<bool> result) {
                                         if (result)
                                             self.notifySuccess();
                                         self.answerFlag(std::move(result), completion);
                                     }));
}

void LiveEnhancedViewModel::loadRankings(std::string type)
{
    NetworkService::getLiveRankings(
        std::move(type), 1, 20,
        whileAlive<LiveEnhancedViewModel>([](LiveEnhancedViewModel& self, Result<std::vector<LiveRankingItem>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.rankings = std::move(*result);
            self.notifySuccess();
        }));
}

void LiveEnhancedViewModel::loadReplays(bool refresh)
{
    if (refresh) {
        currentPage = 1;
        hasMoreData = true;
        replays.clear();
        ++replaysGeneration;
    } else if (isLoadingReplays) {
        return;
    }
    isLoadingReplays = true;
    const uint64_t generation = replaysGeneration;
    NetworkService::getLiveReplays(
        currentPage, AppConstants::pageSize,
        whileAlive<LiveEnhancedViewModel>(
            [generation, refresh](LiveEnhancedViewModel& self, Result<std::vector<LiveReplayItem>> result) {
                if (generation != self.replaysGeneration)
                    return;
                self.isLoadingReplays = false;
                if (!result) {
                    self.handleError(result.error());
                    return;
                }
                self.hasMoreData = static_cast<int64_t>(result->size()) >= AppConstants::pageSize;
                applyPage(self.replays, std::move(*result), refresh);
                ++self.currentPage;
                self.notifySuccess();
            }));
}

void LiveEnhancedViewModel::selectCategory(std::optional<int64_t> categoryId)
{
    selectedCategoryId = categoryId;
    loadLiveRooms(true);
}
