/*
 * Covers the community side of the app by turning each call into one request with a path, a
 * method, optional parameters and a reader. Ids are written into the path, while paging, search
 * text and filters travel as parameters. Calls that need a model back go through request with a
 * record reader, wrapped in listOf for lists; calls that only report success go through
 * requestSimple. Nothing is stored between calls, so a follow, a claim or a read mark does not
 * update any list fetched earlier, and the caller has to refresh or adjust its own copy.
 */
#include "Services/Endpoints/EngagementEndpoints.h"

#include <utility>

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

namespace {

// Shared by the combined search and the three single-kind searches, which keeps their keys
// identical. Query "chess", page 2 and size 20 give q=chess, page=2 and page_size=20. The text is
// neither trimmed nor checked, so an empty query still produces a q entry.
Params searchParams(std::string query, int page, int pageSize) {
    return Params{{"q", std::move(query)}, {"page", page}, {"page_size", pageSize}};
}

} // namespace

void getTopics(Completion<std::vector<TopicItem>> completion) {
    request<std::vector<TopicItem>>("/topic/list", "GET", std::nullopt, listOf(readTopicItem), std::move(completion));
}

// The id becomes a path segment: 7 requests /topic/7. It is not checked here, so a zero or
// negative id is sent as it stands.
void getTopicDetail(int64_t id, Completion<TopicDetailItem> completion) {
    request<TopicDetailItem>("/topic/" + std::to_string(id), "GET", std::nullopt, readTopicDetailItem,
                             std::move(completion));
}

// The topic is chosen by the path and the slice by the parameters. The reply is a bare list
// without a total, so a caller that pages has to judge the end from what it receives.
void getTopicPosts(int64_t id, int page, int pageSize, Completion<std::vector<Post>> completion) {
    request<std::vector<Post>>("/topic/" + std::to_string(id) + "/posts", "GET", pageParams(page, pageSize),
                               listOf(readPost), std::move(completion));
}

// Following and unfollowing are two distinct paths rather than a toggle, so the caller must know
// the present state to choose between them. Only success is reported, not a new follower count.
void followTopic(int64_t id, Completion<bool> completion) {
    requestSimple("/topic/" + std::to_string(id) + "/follow", "POST", std::nullopt, std::move(completion));
}

void unfollowTopic(int64_t id, Completion<bool> completion) {
    requestSimple("/topic/" + std::to_string(id) + "/unfollow", "POST", std::nullopt, std::move(completion));
}

void getGames(Completion<std::vector<GameItem>> completion) {
    request<std::vector<GameItem>>("/game/list", "GET", std::nullopt, listOf(readGameItem), std::move(completion));
}

void getGameDetail(int64_t id, Completion<GameDetailItem> completion) {
    request<GameDetailItem>("/game/" + std::to_string(id), "GET", std::nullopt, readGameDetailItem,
                            std::move(completion));
}

// Reads the plural path /ratings, whereas submitGameRating posts to the singular /rating. Both use
// the same record reader, so a submitted rating can be shown beside the fetched ones.
void getGameRatings(int64_t id, int page, int pageSize, Completion<std::vector<GameRatingItem>> completion) {
    request<std::vector<GameRatingItem>>("/game/" + std::to_string(id) + "/ratings", "GET", pageParams(page, pageSize),
                                         listOf(readGameRatingItem), std::move(completion));
}

void submitGameRating(int64_t gameId, double rating, std::optional<std::string> content,
                      Completion<GameRatingItem> completion) {
    // The rating is passed on as a double without a range check or rounding, so 4.5 stays 4.5.
    // Keeping it within the permitted scale is up to the caller.
    Params params{{"rating", rating}};
    addIfPresent(params, "content", std::move(content));
    request<GameRatingItem>("/game/" + std::to_string(gameId) + "/rating", "POST", std::move(params),
                            readGameRatingItem, std::move(completion));
}

// One reply holds the results of the search as a single SearchResultItem, unlike searchUsers,
// searchGames and searchPosts, which each read a list of one kind from their own path.
void search(std::string query, std::optional<std::string> type, int page, int pageSize,
            Completion<SearchResultItem> completion) {
    Params params = searchParams(std::move(query), page, pageSize);
    // The type is added after the shared parameters, because searchParams serves calls that have
    // no such filter.
    addIfPresent(params, "type", std::move(type));
    request<SearchResultItem>("/search", "GET", std::move(params), readSearchResultItem, std::move(completion));
}

// The paging arguments come before the filter here, while getActivities takes its filter first.
void getNotifications(int page, int pageSize, std::optional<std::string> type,
                      Completion<std::vector<NotificationItem>> completion) {
    Params params = pageParams(page, pageSize);
    addIfPresent(params, "type", std::move(type));
    request<std::vector<NotificationItem>>("/notification/list", "GET", std::move(params), listOf(readNotificationItem),
                                           std::move(completion));
}

// Marks one notification by its id in the path; markAllNotificationsAsRead uses a fixed path and
// needs no ids.
void markNotificationAsRead(int64_t id, Completion<bool> completion) {
    requestSimple("/notification/" + std::to_string(id) + "/read", "POST", std::nullopt, std::move(completion));
}

void markAllNotificationsAsRead(Completion<bool> completion) {
    requestSimple("/notification/read-all", "POST", std::nullopt, std::move(completion));
}

void getDailyTasks(Completion<std::vector<TaskItem>> completion) {
    request<std::vector<TaskItem>>("/task/daily", "GET", std::nullopt, listOf(readTaskItem), std::move(completion));
}

void getGrowthTasks(Completion<std::vector<TaskItem>> completion) {
    request<std::vector<TaskItem>>("/task/growth", "GET", std::nullopt, listOf(readTaskItem), std::move(completion));
}

// Delivers a point record rather than the task, so the caller must update or refetch the task list
// itself to show the claim.
void claimTaskReward(int64_t taskId, Completion<PointRecordItem> completion) {
    request<PointRecordItem>("/task/" + std::to_string(taskId) + "/claim", "POST", std::nullopt, readPointRecordItem,
                             std::move(completion));
}

void getToolGifts(std::optional<int64_t> gameId, Completion<std::vector<GiftItem>> completion) {
    // Starts empty because the game is the only possible parameter. With game 12 the list holds
    // game_id=12.
    Params params;
    addIfPresent(params, "game_id", gameId);
    request<std::vector<GiftItem>>("/tool/gifts", "GET", std::move(params), listOf(readGiftItem),
                                   std::move(completion));
}

// The reply is a bare string, so no record reader is passed; the result type selects the decoding.
void claimGift(int64_t giftId, Completion<std::string> completion) {
    request<std::string>("/tool/gifts/" + std::to_string(giftId) + "/claim", "POST", std::nullopt,
                         std::move(completion));
}

void getMyGifts(Completion<std::vector<MyGiftItem>> completion) {
    request<std::vector<MyGiftItem>>("/gift/my", "GET", std::nullopt, listOf(readMyGiftItem), std::move(completion));
}

// The filter and the paging are sent together, so a caller that changes the type should start
// again from page 1.
void getActivities(std::optional<std::string> type, int page, int pageSize,
                   Completion<std::vector<ActivityItem>> completion) {
    Params params = pageParams(page, pageSize);
    addIfPresent(params, "type", std::move(type));
    request<std::vector<ActivityItem>>("/activity/list", "GET", std::move(params), listOf(readActivityItem),
                                       std::move(completion));
}

void getActivityDetail(int64_t id, Completion<ActivityItem> completion) {
    request<ActivityItem>("/activity/" + std::to_string(id), "GET", std::nullopt, readActivityItem,
                          std::move(completion));
}

void joinActivity(int64_t id, Completion<bool> completion) {
    requestSimple("/activity/" + std::to_string(id) + "/join", "POST", std::nullopt, std::move(completion));
}

// Differs from searchGames and searchPosts only in path, result type and reader; the parameters
// come from the same helper.
void searchUsers(std::string query, int page, int pageSize, Completion<std::vector<UserItem>> completion) {
    request<std::vector<UserItem>>("/search/users", "GET", searchParams(std::move(query), page, pageSize),
                                   listOf(readUserItem), std::move(completion));
}

void searchGames(std::string query, int page, int pageSize, Completion<std::vector<GameItem>> completion) {
    request<std::vector<GameItem>>("/search/games", "GET", searchParams(std::move(query), page, pageSize),
                                   listOf(readGameItem), std::move(completion));
}

void searchPosts(std::string query, int page, int pageSize, Completion<std::vector<Post>> completion) {
    request<std::vector<Post>>("/search/posts", "GET", searchParams(std::move(query), page, pageSize), listOf(readPost),
                               std::move(completion));
}

} // namespace NetworkService
