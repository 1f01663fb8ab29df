/*
 * Checks the NetworkService operations for topics, games, search, notifications, tasks, gifts and
 * activities. Two large tables pair calls with the request they must send and a reply they must
 * decode, and a smaller one lists replies that must end in an error. Small sample records for a
 * topic, a game and a task are shared between rows, with the game also nested inside other
 * replies. The gift list without a game is tested outside the tables, because its raw URL has to
 * be inspected and not just its parsed query.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/EngagementEndpoints.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// Holds nothing itself; the table runner, the mock backend and the single-call helper are
// inherited.
class EngagementEndpointsTest : public testsupport::OperationTable {};

using Query = std::vector<std::pair<std::string, std::string>>;

// The paging sent when the caller gives none, used for topic posts and activities. Values are text
// because they are compared as query parameters.
const Query kFirstPage{{"page", "1"}, {"page_size", "20"}};
// Uses the number 1 for the follow state, which the topics row expects to read as true.
const json kTopic = {{"id", 3}, {"name", "王者荣耀"}, {"is_following", 1}};
// Appears as a list entry, inside a search result and inside a gift pack. Its name and release
// date are asserted below, so edit them together with those checks.
const json kGame = {{"id", 5}, {"name", "原神"}, {"rating", 4.5}, {"release_date", "2020-09-28"}};
// Has no target on purpose for the daily tasks row, which checks the value used in its place.
const json kTask = {{"id", 9}, {"title", "每日签到"}, {"points", 10}, {"is_completed", true}};

// Follow and unfollow are both POSTs and differ by path alone, so a DELETE would fail the row. A
// rating without text leaves content out of the body, while the number keeps its fraction, as in
// 4.5. The game detail reply holds one rating with nothing but an id: the detail must still
// decode, with ratings() empty, which is more lenient than the post lists.
TEST_F(EngagementEndpointsTest, TopicsGamesAndSearch) {
    // The type parameter is sent when given and left out on nullopt. The user search with
    // punctuation guards the escaping of q: a raw & would start a second parameter, a raw # would
    // cut the query off as a fragment, and a raw + may be read as a space. The text has to arrive
    // as one value, with its Chinese characters and emoji intact.
    runCases({
        expectValue<std::vector<TopicItem>>(
            "topics", noBody("GET", "/topic/list"), MockReply::envelope(json::array({kTopic})),
            [](auto done) { NetworkService::getTopics(done); },
            [](const std::vector<TopicItem>& topics) {
                // Ends the check before topics[0] is touched if the list came back empty.
                ASSERT_EQ(topics.size(), 1u);
                EXPECT_EQ(topics[0].isFollowing, true);
            }),
        expectValue<TopicDetailItem>(
            "topic detail", noBody("GET", "/topic/3"),
            MockReply::envelope({{"id", 3}, {"name", "王者荣耀"}, {"hotPosts", json::array({{{"id", 1}}})}}),
            [](auto done) { NetworkService::getTopicDetail(3, done); },
            [](const TopicDetailItem& topic) {
                // This reply leaves is_following out, so a missing follow state must read as not
                // following and not as an error.
                EXPECT_FALSE(topic.isFollowing);
                // The list is optional and dereferenced next, so its presence has to be settled
                // first. Its key is hotPosts in camel case, unlike the snake_case keys around it.
                ASSERT_TRUE(topic.hotPosts);
                EXPECT_EQ(topic.hotPosts->size(), 1u);
            }),
        expectValue<std::vector<Post>>("topic posts", noBody("GET", "/topic/3/posts", kFirstPage),
                                       MockReply::json(json::array({{{"id", 1}}})),
                                       [](auto done) { NetworkService::getTopicPosts(3, done); }),
        expectValue<bool>("follow a topic", noBody("POST", "/topic/3/follow"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::followTopic(3, done); }),
        expectValue<bool>("unfollow is a POST on its own path", noBody("POST", "/topic/3/unfollow"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::unfollowTopic(3, done); }),
        expectValue<std::vector<GameItem>>(
            "games", noBody("GET", "/game/list"), MockReply::envelope(json::array({kGame})),
            [](auto done) { NetworkService::getGames(done); },
            [](const std::vector<GameItem>& games) {
                ASSERT_EQ(games.size(), 1u);
                // The date stays the text the server sent, with no conversion.
                EXPECT_EQ(games[0].releaseDate, "2020-09-28");
            }),
        expectValue<GameDetailItem>(
            "game detail", noBody("GET", "/game/5"),
            MockReply::envelope({{"id", 5},
                                 {"name", "原神"},
                                 {"description", "开放世界"},
                                 {"rating", 4.5},
                                 {"rating_count", 100},
                                 {"download_count", 5000},
                                 {"ratings", json::array({{{"id", 1}}})}}),
            [](auto done) { NetworkService::getGameDetail(5, done); },
            [](const GameDetailItem& game) { EXPECT_TRUE(game.ratings().empty()); }),
        expectValue<std::vector<GameRatingItem>>(
            "ratings list ends in /ratings", noBody("GET", "/game/5/ratings", {{"page", "2"}, {"page_size", "5"}}),
            MockReply::envelope(json::array(
                {{{"id", 1}, {"user_id", 7}, {"game_id", 5}, {"rating", 4}, {"created_at", "2024-05-01"}}})),
            [](auto done) { NetworkService::getGameRatings(5, 2, 5, done); }),
        expectValue<GameRatingItem>(
            "rating without content", withBody("POST", "/game/12/rating", R"({"rating":4.5})"),
            MockReply::envelope(
                {{"id", 1}, {"user_id", 7}, {"game_id", 12}, {"rating", 4}, {"created_at", "2024-05-01"}}),
            [](auto done) { NetworkService::submitGameRating(12, 4.5, std::nullopt, done); }),
        expectValue<GameRatingItem>(
            "rating with content", withBody("POST", "/game/12/rating", R"({"rating":5.0,"content":"好玩"})"),
            MockReply::envelope(
                {{"id", 2}, {"user_id", 7}, {"game_id", 12}, {"rating", 5}, {"created_at", "2024-05-01"}}),
            [](auto done) { NetworkService::submitGameRating(12, 5.0, "好玩", done); }),
        expectValue<SearchResultItem>(
            "search without a type", noBody("GET", "/search", {{"q", "原神"}, {"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope({{"posts", json::array()}, {"games", json::array({kGame})}, {"total_count", 1}}),
            [](auto done) { NetworkService::search("原神", std::nullopt, done); },
            [](const SearchResultItem& result) {
                // Taken from total_count; the single game in the reply happens to match it.
                EXPECT_EQ(result.totalCount, 1);
                // A section missing from the reply stays absent, while posts below was sent as []
                // and must be present but empty. Callers can tell the two cases apart.
                EXPECT_FALSE(result.users);
                // Required before the dereference on the next line.
                ASSERT_TRUE(result.posts);
                EXPECT_TRUE(result.posts->empty());
            }),
        expectValue<SearchResultItem>(
            "search with a type",
            noBody("GET", "/search", {{"q", "abc"}, {"page", "2"}, {"page_size", "10"}, {"type", "user"}}),
            MockReply::envelope({{"total_count", 0}}),
            [](auto done) { NetworkService::search("abc", "user", 2, 10, done); }),
        expectValue<std::vector<UserItem>>(
            "user search keeps hostile text in one item",
            noBody("GET", "/search/users", {{"q", "a&b=c d+e#f?g 王者🎮"}, {"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({{{"id", 1}}})),
            [](auto done) { NetworkService::searchUsers("a&b=c d+e#f?g 王者🎮", done); }),
        expectValue<std::vector<GameItem>>(
            "game search", noBody("GET", "/search/games", {{"q", "abc"}, {"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kGame})), [](auto done) { NetworkService::searchGames("abc", done); }),
        expectValue<std::vector<Post>>(
            "post search", noBody("GET", "/search/posts", {{"q", "abc"}, {"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::searchPosts("abc", done); }),
    });
}

// Covers actions as well as lists: marking read and joining answer with a plain success, while
// claiming a task returns the point record with the new balance and claiming a gift returns its
// code as text.
TEST_F(EngagementEndpointsTest, NotificationsTasksGiftsAndActivities) {
    // Notifications default to 50 per page, whereas the other lists here default to 20. Both
    // notifications and activities can be called with just a type or nullopt, which gives page 1,
    // and the second notifications row shows the longer form with page and size first. The two
    // read operations differ in path: one puts the id 8 before /read, the other uses /read-all
    // without an id.
    runCases({
        expectValue<std::vector<NotificationItem>>(
            "notifications page by 50", noBody("GET", "/notification/list", {{"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope(json::array({{{"id", 1}, {"type", "like"}, {"is_read", 0}}})),
            [](auto done) { NetworkService::getNotifications(std::nullopt, done); },
            [](const std::vector<NotificationItem>& list) {
                ASSERT_EQ(list.size(), 1u);
                // The reply holds 0, so this covers the false side of the numeric flags.
                EXPECT_EQ(list[0].isRead, false);
            }),
        expectValue<std::vector<NotificationItem>>(
            "notifications of a type",
            noBody("GET", "/notification/list", {{"page", "2"}, {"page_size", "50"}, {"type", "system"}}),
            MockReply::envelope(json::array()),
            [](auto done) { NetworkService::getNotifications(2, 50, "system", done); }),
        expectValue<bool>("mark one read", noBody("POST", "/notification/8/read"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::markNotificationAsRead(8, done); }),
        expectValue<bool>("mark all read", noBody("POST", "/notification/read-all"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::markAllNotificationsAsRead(done); }),
        expectValue<std::vector<TaskItem>>(
            "daily tasks", noBody("GET", "/task/daily"), MockReply::envelope(json::array({kTask})),
            [](auto done) { NetworkService::getDailyTasks(done); },
            [](const std::vector<TaskItem>& tasks) {
                // Protects the two indexed reads that follow.
                ASSERT_EQ(tasks.size(), 1u);
                // Here the flag arrives as a real JSON true, where the topic and activity samples
                // use 1.
                EXPECT_TRUE(tasks[0].isCompleted);
                // kTask names no target, so 1 is the fallback: a task counts as needing one step
                // unless the server says otherwise.
                EXPECT_EQ(tasks[0].target, 1);
            }),
        expectValue<std::vector<TaskItem>>("growth tasks", noBody("GET", "/task/growth"),
                                           MockReply::json(json::array()),
                                           [](auto done) { NetworkService::getGrowthTasks(done); }),
        expectValue<PointRecordItem>(
            "claim a task reward", noBody("POST", "/task/9/claim"),
            MockReply::envelope({{"id", 1},
                                 {"user_id", 7},
                                 {"change_type", "task"},
                                 {"change_amount", 10},
                                 {"balance", 240},
                                 {"created_at", "2024-05-01 08:30:00"}}),
            [](auto done) { NetworkService::claimTaskReward(9, done); },
            [](const PointRecordItem& record) { EXPECT_EQ(record.balance, 240); }),
        expectValue<std::vector<GiftItem>>(
            "gift packs of a game", noBody("GET", "/tool/gifts", {{"game_id", "3"}}),
            MockReply::envelope(json::array({{{"id", 1}, {"codes_count", 100}, {"used_count", 30}, {"game", kGame}}})),
            [](auto done) { NetworkService::getToolGifts(int64_t{3}, done); },
            [](const std::vector<GiftItem>& gifts) {
                // Protects the indexed reads of the first pack.
                ASSERT_EQ(gifts.size(), 1u);
                // Filled from codes_count, despite the different name. The 30 used codes are not
                // subtracted, so the figure is 100 and not 70.
                EXPECT_EQ(gifts[0].totalCount, 100);
                // The nested game is decoded along with the pack. The direct dereference relies on
                // the reply including kGame.
                EXPECT_EQ(gifts[0].game->name, "原神");
            }),
        expectValue<std::string>(
            "claim a gift pack delivers its code", noBody("POST", "/tool/gifts/4/claim"),
            MockReply::envelope("QV-8K2M-77"), [](auto done) { NetworkService::claimGift(4, done); },
            [](const std::string& code) { EXPECT_EQ(code, "QV-8K2M-77"); }),
        expectValue<std::vector<MyGiftItem>>("my gift codes", noBody("GET", "/gift/my"),
                                             MockReply::envelope(json::array({{{"id", 1},
                                                                               {"gift_name", "新手礼包"},
                                                                               {"code", "ABC"},
                                                                               {"status", 0},
                                                                               {"received_at", "2024-05-01"}}})),
                                             [](auto done) { NetworkService::getMyGifts(done); }),
        expectValue<std::vector<ActivityItem>>(
            "activities", noBody("GET", "/activity/list", kFirstPage),
            MockReply::envelope(
                json::array({{{"id", 3}, {"is_joined", 1}, {"joined_count", 5}, {"participant_count", 6}}})),
            [](auto done) { NetworkService::getActivities(std::nullopt, done); },
            [](const std::vector<ActivityItem>& list) {
                ASSERT_EQ(list.size(), 1u);
                // A numeric 1 stands for joined, as with the follow state of a topic.
                EXPECT_TRUE(list[0].isJoined);
                // The reply gives 5 joined and 6 participants on purpose unequal, so reading one
                // field into the other would fail one of these two lines.
                EXPECT_EQ(list[0].joinedCount, 5);
                EXPECT_EQ(list[0].participantCount, 6);
            }),
        expectValue<std::vector<ActivityItem>>(
            "activities of a type",
            noBody("GET", "/activity/list", {{"page", "1"}, {"page_size", "20"}, {"type", "线下"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getActivities("线下", done); }),
        expectValue<ActivityItem>("activity detail", noBody("GET", "/activity/3"),
                                  MockReply::envelope({{"id", 3}, {"title", "周末开黑"}}),
                                  [](auto done) { NetworkService::getActivityDetail(3, done); }),
        expectValue<bool>("join an activity", noBody("POST", "/activity/3/join"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::joinActivity(3, done); }),
    });
}

// Without a game the gift list still passes a dictionary, an empty one: the URL ends in "?".
TEST_F(EngagementEndpointsTest, GiftPacksWithoutAGameAskWithAnEmptyQuery) {
    // Registered by path without a query, and the call below still has to be answered by it.
    backend().on("GET", "/tool/gifts", MockReply::envelope(json::array()));
    // Makes a single call outside the table, so the recorded request stays available for a closer
    // look afterwards.
    auto result = call<std::vector<GiftItem>>(
        [](Completion<std::vector<GiftItem>> done) { NetworkService::getToolGifts(std::nullopt, std::move(done)); });
    // The outer test must come first, since the second half dereferences the result. The reply is
    // an empty list, so the inner test is about success and not about having found gifts.
    ASSERT_TRUE(result && *result);
    const auto requests = backend().requests();
    // Keeps requests[0] valid and shows that the call was sent once, with no repeat.
    ASSERT_EQ(requests.size(), 1u);
    // No game_id parameter may appear, not even one with an empty value.
    EXPECT_TRUE(requests[0].query.empty());
    // An empty query and no query parse alike, so only the raw target can tell them apart. Leaving
    // out the trailing question mark would pass the line above and fail here; the target is
    // printed to make that visible.
    EXPECT_TRUE(requests[0].target.ends_with("/tool/gifts?")) << requests[0].target;
}

// Covers two sources of failure: a body that does not fit its record gives decodingError, and a
// refusal stated by the server gives serverError.
TEST_F(EngagementEndpointsTest, RepliesThatDoNotReadAsTheirRecordFail) {
    // Flags accept 1 or true as seen above, but the text "yes" is rejected. In the search reply
    // the first user is fine and the second lacks an id, which fails the whole result instead of
    // shortening the list. The gift row sets no HTTP status, so the refusal has to be recognised
    // from code 2001 in the envelope, before the null data is taken for a missing string.
    runCases({
        expectError<std::vector<TopicItem>>("a topic whose follow state is text", noBody("GET", "/topic/list"),
                                            MockReply::envelope(json::array({{{"id", 3}, {"is_following", "yes"}}})),
                                            NetworkError::Kind::decodingError,
                                            [](auto done) { NetworkService::getTopics(done); }),
        expectError<SearchResultItem>(
            "a search result with one broken user",
            noBody("GET", "/search", {{"q", "x"}, {"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope({{"users", json::array({{{"id", 1}}, {{"nickname", "no id"}}})}, {"total_count", 2}}),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::search("x", std::nullopt, done); }),
        expectError<std::string>("a gift pack that ran out", noBody("POST", "/tool/gifts/4/claim"),
                                 MockReply::envelope(nullptr, 2001, "礼包已领完"), NetworkError::Kind::serverError,
                                 [](auto done) { NetworkService::claimGift(4, done); }),
    });
}

} // namespace
