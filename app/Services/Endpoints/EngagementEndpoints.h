#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/ActivityModels.h"
#include "Models/GameModels.h"
#include "Models/GiftPackModels.h"
#include "Models/MessageModels.h"
#include "Models/PostModels.h"
#include "Models/SearchModels.h"
#include "Models/TaskModels.h"
#include "Models/UserModels.h"
#include "Services/NetworkService.h"

// Topics and their posts, the game catalogue and ratings, search, notifications, the task centre,
// the tool centre's gift packs and community activities. The paged lists here send "page" and
// "page_size" but read a plain list with no total; search texts go out under "q".
namespace NetworkService {

void getTopics(Completion<std::vector<TopicItem>> completion);
void getTopicDetail(int64_t id, Completion<TopicDetailItem> completion);
void getTopicPosts(int64_t id, int page, int pageSize, Completion<std::vector<Post>> completion);
// Page 1 of 20.
inline void getTopicPosts(int64_t id, Completion<std::vector<Post>> completion) {
    getTopicPosts(id, 1, 20, std::move(completion));
}
void followTopic(int64_t id, Completion<bool> completion);
// A POST on its own path, not a DELETE of the follow.
void unfollowTopic(int64_t id, Completion<bool> completion);

void getGames(Completion<std::vector<GameItem>> completion);
void getGameDetail(int64_t id, Completion<GameDetailItem> completion);
void getGameRatings(int64_t id, int page, int pageSize, Completion<std::vector<GameRatingItem>> completion);
// Page 1 of 20.
inline void getGameRatings(int64_t id, Completion<std::vector<GameRatingItem>> completion) {
    getGameRatings(id, 1, 20, std::move(completion));
}
// "content" only when given.
void submitGameRating(int64_t gameId, double rating, std::optional<std::string> content,
                      Completion<GameRatingItem> completion);

// Every kind at once; "type" only when given.
void search(std::string query, std::optional<std::string> type, int page, int pageSize,
            Completion<SearchResultItem> completion);
// Page 1 of 20.
inline void search(std::string query, std::optional<std::string> type, Completion<SearchResultItem> completion) {
    search(std::move(query), std::move(type), 1, 20, std::move(completion));
}

void getNotifications(int page, int pageSize, std::optional<std::string> type,
                      Completion<std::vector<NotificationItem>> completion);
// Page 1 of 50.
inline void getNotifications(std::optional<std::string> type, Completion<std::vector<NotificationItem>> completion) {
    getNotifications(1, 50, std::move(type), std::move(completion));
}
void markNotificationAsRead(int64_t id, Completion<bool> completion);
void markAllNotificationsAsRead(Completion<bool> completion);

void getDailyTasks(Completion<std::vector<TaskItem>> completion);
void getGrowthTasks(Completion<std::vector<TaskItem>> completion);
void claimTaskReward(int64_t taskId, Completion<PointRecordItem> completion);

// Always passes a dictionary: empty without a game (so the query is empty).
void getToolGifts(std::optional<int64_t> gameId, Completion<std::vector<GiftItem>> completion);
// Delivers the redemption code of the claimed pack.
void claimGift(int64_t giftId, Completion<std::string> completion);
void getMyGifts(Completion<std::vector<MyGiftItem>> completion);

void getActivities(std::optional<std::string> type, int page, int pageSize,
                   Completion<std::vector<ActivityItem>> completion);
// Page 1 of 20.
inline void getActivities(std::optional<std::string> type, Completion<std::vector<ActivityItem>> completion) {
    getActivities(std::move(type), 1, 20, std::move(completion));
}
// One community activity; the dashboard's activity series is getDashboardActivityDetail.
void getActivityDetail(int64_t id, Completion<ActivityItem> completion);
void joinActivity(int64_t id, Completion<bool> completion);

void searchUsers(std::string query, int page, int pageSize, Completion<std::vector<UserItem>> completion);
// Page 1 of 20.
inline void searchUsers(std::string query, Completion<std::vector<UserItem>> completion) {
    searchUsers(std::move(query), 1, 20, std::move(completion));
}
void searchGames(std::string query, int page, int pageSize, Completion<std::vector<GameItem>> completion);
// Page 1 of 20.
inline void searchGames(std::string query, Completion<std::vector<GameItem>> completion) {
    searchGames(std::move(query), 1, 20, std::move(completion));
}
void searchPosts(std::string query, int page, int pageSize, Completion<std::vector<Post>> completion);
// Page 1 of 20.
inline void searchPosts(std::string query, Completion<std::vector<Post>> completion) {
    searchPosts(std::move(query), 1, 20, std::move(completion));
}

} // namespace NetworkService
