/*
 * Loads the lists of the live pages, sends the actions on a room and keeps the current room.
 * Unpaged lists are replaced whole on success and kept on failure, while rooms and replays are
 * read through paging state. Actions end in one of two shared steps, answerFlag for a plain
 * outcome and answerRoom for a reply that carries a room; both tell onError of a failure before
 * the caller's completion. Creating a room, starting a live and sending a gift switch loading on
 * before the request and off first thing in the reply.
 */
#include "ViewModels/LiveEnhancedViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/LiveRoomEndpoints.h"

LiveEnhancedViewModel::LiveEnhancedViewModel() = default;

LiveEnhancedViewModel::~LiveEnhancedViewModel() = default;

void LiveEnhancedViewModel::loadCategories() {
    // The ticket wraps the handler, so a second load drops the reply of the first. On failure the
    // categories stay as they were.
    NetworkService::getLiveCategories(whileAlive<LiveEnhancedViewModel>(
        categoriesLoad.begin([](LiveEnhancedViewModel& self, Result<std::vector<LiveCategoryItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.categories = std::move(*result);
            self.notifySuccess();
        })));
}

// Maps the flag to a paging mode: true starts the list over, false asks for the page after those
// held.
void LiveEnhancedViewModel::loadLiveRooms(bool refresh) { loadLiveRooms(refresh ? PageLoad::restart : PageLoad::next); }

void LiveEnhancedViewModel::loadLiveRooms(PageLoad load) {
    // The category is copied when the load starts, so a request keeps its category even if the
    // selection changes while it is out. A failure is stored in roomsFailure, which lets an owner
    // tell a list that failed from one that is empty.
    loadPage<LiveEnhancedViewModel>(
        roomsPaging, load,
        [categoryId = selectedCategoryId](int page, auto reply) {
            NetworkService::getLiveRooms(categoryId, page, AppConstants::pageSize, std::move(reply));
        },
        [](LiveEnhancedViewModel& self, const PageTicket& ticket, std::vector<LiveRoomItem> rooms) {
            // Cleared before the page is stored, so an old failure does not stand beside new
            // rooms.
            self.roomsFailure.reset();
            self.roomsPaging.arrived(ticket, std::move(rooms));
        },
        PageProgress::shown, [](LiveEnhancedViewModel& self, const NetworkError& error) { self.roomsFailure = error; });
}

void LiveEnhancedViewModel::loadFollowingLives() {
    // Has a ticket of its own, so loading the followed rooms does not supersede a load of rooms or
    // categories.
    NetworkService::getFollowingLives(whileAlive<LiveEnhancedViewModel>(
        followingLoad.begin([](LiveEnhancedViewModel& self, Result<std::vector<LiveRoomItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.followingLives = std::move(*result);
            self.notifySuccess();
        })));
}

void LiveEnhancedViewModel::loadRoomDetail(int64_t /*id*/) {
    setLoading(true);
    currentRoom.reset();
    notifySuccess();
    setLoading(false);
}

void LiveEnhancedViewModel::answerFlag(Result<bool> result, const std::function<void(bool)>& completion) {
    // The error goes out first, so onError has run by the time completion hears false. Completion
    // is told whether the request succeeded; the bool inside the result is not read.
    if (!result) handleError(result.error());
    if (completion) completion(result.has_value());
}

void LiveEnhancedViewModel::answerRoom(Result<LiveRoomItem> result,
                                       const std::function<void(std::optional<LiveRoomItem>)>& completion) {
    // Pairs with the setLoading(true) that createRoom and startLive do before sending. A new
    // caller of this step has to switch loading on itself.
    setLoading(false);
    if (!result) {
        handleError(result.error());
        if (completion) completion(std::nullopt);
        return;
    }
    // Copied, since the room is needed again for completion, which gets it by move below. Set
    // before onSuccess so that listeners read the new room.
    currentRoom = *result;
    notifySuccess();
    if (completion) completion(std::move(*result));
}

void LiveEnhancedViewModel::enterRoom(int64_t id, std::function<void(bool)> completion) {
    // Neither entering nor leaving a room changes currentRoom or the loading state. The outcome
    // goes to completion, and to onError as well on failure.
    NetworkService::enterLiveRoom(
        id, whileAlive<LiveEnhancedViewModel>(
                [completion = std::move(completion)](LiveEnhancedViewModel& self, Result<bool>&& result) {
                    self.answerFlag(std::move(result), completion);
                }));
}

void LiveEnhancedViewModel::leaveRoom(int64_t id, std::function<void(bool)> completion) {
    NetworkService::leaveLiveRoom(
        id, whileAlive<LiveEnhancedViewModel>(
                [completion = std::move(completion)](LiveEnhancedViewModel& self, Result<bool>&& result) {
                    self.answerFlag(std::move(result), completion);
                }));
}

void LiveEnhancedViewModel::loadDanmakus(int64_t roomId) {
    // A successful reply replaces the whole list and reports through notifyUpdate, where gifts and
    // rankings use notifySuccess.
    NetworkService::getDanmakus(roomId, std::nullopt,
                                whileAlive<LiveEnhancedViewModel>(
                                    [](LiveEnhancedViewModel& self, Result<std::vector<LiveDanmakuItem>>&& result) {
                                        if (!result) {
                                            self.handleError(result.error());
                                            return;
                                        }
                                        self.danmakus = std::move(*result);
                                        self.notifyUpdate();
                                    }));
}

void LiveEnhancedViewModel::sendDanmaku(int64_t roomId, std::string content, std::function<void(bool)> completion) {
    // The sent text is not added to danmakus here; that list is replaced when loadDanmakus is
    // answered.
    NetworkService::sendDanmaku(
        roomId, std::move(content), std::nullopt,
        whileAlive<LiveEnhancedViewModel>(
            [completion = std::move(completion)](LiveEnhancedViewModel& self, Result<bool>&& result) {
                self.answerFlag(std::move(result), completion);
            }));
}

void LiveEnhancedViewModel::likeRoom(int64_t id, std::function<void(bool)> completion) {
    // The reply changes no room held here, so an owner that shows the like has to act on
    // completion.
    NetworkService::likeLiveRoom(
        id, whileAlive<LiveEnhancedViewModel>(
                [completion = std::move(completion)](LiveEnhancedViewModel& self, Result<bool>&& result) {
                    self.answerFlag(std::move(result), completion);
                }));
}

void LiveEnhancedViewModel::loadGifts() {
    // Runs without touching the loading state, unlike sendGift.
    NetworkService::getGifts(
        whileAlive<LiveEnhancedViewModel>([](LiveEnhancedViewModel& self, Result<std::vector<LiveGiftItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.gifts = std::move(*result);
            self.notifySuccess();
        }));
}

void LiveEnhancedViewModel::sendGift(int64_t roomId, int64_t giftId, int count, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::sendGift(roomId, giftId, count,
                             whileAlive<LiveEnhancedViewModel>([completion = std::move(completion)](
                                                                   LiveEnhancedViewModel& self, Result<bool>&& result) {
                                 self.setLoading(false);
                                 // Tested before the next line moves the result away. A sent gift
                                 // gives loading off, onSuccess, then completion(true); a failed
                                 // one gives loading off, onError, then completion(false).
                                 if (result) self.notifySuccess();
                                 self.answerFlag(std::move(result), completion);
                             }));
}

void LiveEnhancedViewModel::createRoom(std::string title, std::optional<std::string> coverUrl,
                                       std::optional<int64_t> categoryId,
                                       std::function<void(std::optional<LiveRoomItem>)> completion) {
    setLoading(true);
    // The new room becomes currentRoom through answerRoom, so completion gets the same room that
    // the view model now holds.
    NetworkService::createLiveRoom(
        std::move(title), std::move(coverUrl), categoryId,
        whileAlive<LiveEnhancedViewModel>(
            [completion = std::move(completion)](LiveEnhancedViewModel& self, Result<LiveRoomItem>&& result) {
                self.answerRoom(std::move(result), completion);
            }));
}

void LiveEnhancedViewModel::startLive(int64_t id, std::function<void(std::optional<LiveRoomItem>)> completion) {
    setLoading(true);
    // The room in the reply replaces currentRoom whichever room was held before; the id is not
    // compared with it.
    NetworkService::startLive(
        id, whileAlive<LiveEnhancedViewModel>(
                [completion = std::move(completion)](LiveEnhancedViewModel& self, Result<LiveRoomItem>&& result) {
                    self.answerRoom(std::move(result), completion);
                }));
}

void LiveEnhancedViewModel::stopLive(int64_t id, std::function<void(bool)> completion) {
    NetworkService::stopLive(
        id, whileAlive<LiveEnhancedViewModel>(
                [completion = std::move(completion)](LiveEnhancedViewModel& self, Result<bool>&& result) {
                    // currentRoom is not touched, so it still holds the room as it was before the
                    // stop. No loading state is shown here, unlike in startLive.
                    if (result) self.notifySuccess();
                    self.answerFlag(std::move(result), completion);
                }));
}

void LiveEnhancedViewModel::loadRankings(std::string type) {
    // Rankings of different types share one list: a reply replaces those held, whatever type they
    // were loaded for.
    NetworkService::getLiveRankings(std::move(type), 1, 20,
                                    whileAlive<LiveEnhancedViewModel>(
                                        [](LiveEnhancedViewModel& self, Result<std::vector<LiveRankingItem>>&& result) {
                                            if (!result) {
                                                self.handleError(result.error());
                                                return;
                                            }
                                            self.rankings = std::move(*result);
                                            self.notifySuccess();
                                        }));
}

void LiveEnhancedViewModel::loadReplays(bool refresh) {
    // Uses the same two paging modes as the rooms, but with progress hidden and no separate record
    // of a failure.
    loadPage(
        replaysPaging, refresh ? PageLoad::restart : PageLoad::next,
        [](int page, auto reply) { NetworkService::getLiveReplays(page, AppConstants::pageSize, std::move(reply)); },
        PageProgress::hidden);
}

void LiveEnhancedViewModel::selectCategory(std::optional<int64_t> categoryId) {
    // Stored before the load, because loadLiveRooms copies the selection into its request; the
    // other way round, the restart would fetch the old category. Choosing 3 after paging through
    // category 1 starts the list over with category 3.
    selectedCategoryId = categoryId;
    loadLiveRooms(true);
}
