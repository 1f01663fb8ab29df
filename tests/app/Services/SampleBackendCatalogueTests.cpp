/*
 * Runs the client's network operations against the sample back end and checks that the replies
 * decode. A catalogue test lists operations as rows: answers wraps a typed call so that its
 * completion reports plain text, and runRows starts the rows one after another, waiting for a
 * reply before it moves on. An empty text means success and other text is the error to show. The
 * write catalogue depends on its order, because later rows use constant ids for things that
 * earlier rows create or change. The tests after the catalogues follow password reset,
 * certification and registration step by step and check particular outcomes, including refusals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Services/Endpoints/AIToolEndpoints.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/AppUpdateEndpoints.h"
#include "Services/Endpoints/CS2Endpoints.h"
#include "Services/Endpoints/CertificationEndpoints.h"
#include "Services/Endpoints/CommunityEndpoints.h"
#include "Services/Endpoints/ContentEndpoints.h"
#include "Services/Endpoints/DashboardEndpoints.h"
#include "Services/Endpoints/DeviceEndpoints.h"
#include "Services/Endpoints/EngagementEndpoints.h"
#include "Services/Endpoints/LiveRoomEndpoints.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "Services/Endpoints/MallEndpoints.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "Services/Endpoints/RechargeEndpoints.h"
#include "Services/Endpoints/SettingsEndpoints.h"
#include "Services/Endpoints/TournamentEndpoints.h"
#include "Services/Network/Uploads.h"
#include "support/SampleBackend.h"
#include "support/SampleBackendTest.h"

using Flags = std::map<std::string, bool>;

namespace {

// One catalogue operation run against the sample back end: it must answer, and the reply must
// decode into the record the client asks for.
struct Row {
    // Only a label: it goes into the trace of a failing row and has no effect on the request, so
    // two rows may share one, as the two "recharge" rows among the writes do.
    std::string name;
    // Sends the request and later hands the outcome to the callback it is given: an empty string
    // for success, otherwise the error's description. The result type is already gone at this
    // point, which is what lets rows for different records sit in one vector.
    std::function<void(std::function<void(std::string failure)>)> start;
};

// Turns a typed operation into an untyped Row. T has to be written out at each use, since it
// cannot be deduced from a generic lambda; it then fixes the type of done in that lambda, so a row
// naming the wrong record for its operation normally fails to compile. For example, answers<Post>
// calls its lambda with a Completion<Post>.
template <class T>
Row answers(std::string name, std::function<void(Completion<T>)> operation) {
    // The operation is copied into the closure, so the row owns it and can run long after the
    // argument of answers is gone. Nothing is sent here; the request leaves only when start is
    // called.
    return {std::move(name), [operation](std::function<void(std::string)> finish) {
                // The completion captures finish by value because it may run after this call has
                // returned. A decoded value is dropped and becomes an empty string, so a catalogue
                // row proves that decoding worked and says nothing about the contents of the
                // record.
                operation(
                    [finish](Result<T> result) { finish(result ? std::string() : result.error().errorDescription()); });
            }};
}

// A real one-pixel PNG, as the upload operations send a picture.
std::string samplePng() {
    // Each byte is written as a hex escape because such an escape takes in as many hex digits as
    // follow it. A plain letter such as A put straight after one would become part of that byte.
    // The breaks between the literals add no bytes, as adjacent literals are joined.
    static const char png[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
        "\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9"
        "\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is passed explicitly because the data holds zero bytes. Built from the pointer
    // alone, the string would end before the ninth byte, which is zero. The array also counts the
    // terminator that the compiler adds, so one is subtracted to keep that extra byte out of the
    // picture.
    return std::string(png, sizeof png - 1);
}

// Adds the row runner to the shared sample back-end fixture. The tests below rely on that fixture
// for signing in and for waiting on replies, so this class holds no state of its own, and whatever
// one row leaves for the next lives in the back end and the client.
class SampleBackendCatalogueTest : public testsupport::SampleBackendTest {
protected:
    // Runs the rows strictly in order and blocks on each, so a row can count on the effects of the
    // ones before it. A failed row does not stop the run: the check is an EXPECT, so one pass
    // reports all the broken operations. A row that builds on a failed one may then fail as well,
    // so read the first failure first.
    void runRows(const std::vector<Row>& rows) {
        // One request at a time: the next row starts only once this one has answered or the wait
        // has given up.
        for (const Row& row : rows) {
            // Without this a failure would point at the same line for all rows. The trace adds the
            // row's name to failures reported inside this turn of the loop and ends with it.
            SCOPED_TRACE(row.name);
            // The slot is on the heap and shared with the callback, so a reply that arrives after
            // the wait has given up still writes to live memory and not to a dead local. The
            // optional separates "no answer yet" from "answered without error", which is an empty
            // string and would otherwise look the same as the starting state.
            auto failure = std::make_shared<std::optional<std::string>>();
            // The callback holds its own reference to the slot. It may fire before start returns
            // or later during the wait; both work, because the wait looks at the slot and not at
            // the moment of the call.
            row.start([failure](std::string text) { *failure = std::move(text); });
            // The text is compared only when the wait succeeded. After a failed wait the slot may
            // still be empty, and dereferencing an empty optional is undefined.
            if (waitUntil([failure] { return failure->has_value(); })) {
                // The first star goes through the shared pointer and the second through the
                // optional. Comparing with an empty string, and not just testing for emptiness,
                // makes the failure message print the error's description.
                EXPECT_EQ(**failure, "");
            }
        }
    }
};

// Covers the operations that fetch data. The ids are constants that must exist in the sample data,
// such as post 2001, topic 301 and activity 401, so changing that data means changing the rows
// too. Operations with optional filters are mostly run with std::nullopt, and a few have a second
// row that fills the filters in.
TEST_F(SampleBackendCatalogueTest, ReadsAnswerAndDecode) {
    // Signing in comes first because many rows ask for the signed-in user's own things, such as
    // own posts, cart, balance and orders, and name no user in the call.
    signInAsSample();
    // The whole list is built before the first row starts, and building it sends nothing. The
    // temporary vector lives until runRows returns, so holding it by reference there is enough.
    runRows({
        // the app's own releases
        answers<UpdateInfo>("latest version", [](auto done) { NetworkService::getLatestVersion(done); }),
        // content
        answers<PagedResponse<Post>>("feed", [](auto done) { NetworkService::getPosts(done); }),
        answers<PagedResponse<Post>>("feed page 2", [](auto done) { NetworkService::getPosts(2, 10, done); }),
        answers<Post>("post detail", [](auto done) { NetworkService::getPostDetail(2001, done); }),
        answers<std::vector<Comment>>("comments", [](auto done) { NetworkService::getComments(2001, done); }),
        answers<std::vector<Post>>("collections", [](auto done) { NetworkService::getCollections(done); }),
        answers<std::vector<Post>>("own posts", [](auto done) { NetworkService::getUserPosts(done); }),
        answers<std::vector<AnnouncementItem>>("announcements",
                                               [](auto done) { NetworkService::getAnnouncements(done); }),
        // account and social
        answers<UserItem>("profile", [](auto done) { NetworkService::getUserProfile(done); }),
        answers<UserStatsItem>("stats", [](auto done) { NetworkService::getUserStats(done); }),
        answers<CheckInResponseItem>("check-in status", [](auto done) { NetworkService::getCheckInStatus(done); }),
        answers<UserItem>("another user", [](auto done) { NetworkService::getUserById(10002, done); }),
        answers<std::vector<UserItem>>("followings", [](auto done) { NetworkService::getFollowings(done); }),
        answers<std::vector<UserItem>>("followers", [](auto done) { NetworkService::getFollowers(done); }),
        // topics, games, search, notifications, tasks, gift packs, activities
        answers<std::vector<TopicItem>>("topics", [](auto done) { NetworkService::getTopics(done); }),
        answers<std::vector<TopicItem>>("topic strip",
                                        [](auto done) {
                                            // This row goes through the general request function
                                            // and not a named wrapper, so it spells out the path,
                                            // the method and the decoder itself. The decoder must
                                            // produce the type given to answers: listOf makes a
                                            // reader for a whole list out of the reader for one
                                            // TopicItem.
                                            NetworkService::request<std::vector<TopicItem>>(
                                                NetworkService::Topic::list, "GET", std::nullopt, listOf(readTopicItem),
                                                done);
                                        }),
        answers<TopicDetailItem>("topic", [](auto done) { NetworkService::getTopicDetail(301, done); }),
        answers<std::vector<Post>>("topic posts", [](auto done) { NetworkService::getTopicPosts(301, done); }),
        answers<std::vector<GameItem>>("games", [](auto done) { NetworkService::getGames(done); }),
        answers<GameDetailItem>("game", [](auto done) { NetworkService::getGameDetail(1, done); }),
        answers<SearchResultItem>("search", [](auto done) { NetworkService::search("王者", std::nullopt, done); }),
        answers<std::vector<UserItem>>("search users", [](auto done) { NetworkService::searchUsers("星", done); }),
        answers<std::vector<GameItem>>("search games", [](auto done) { NetworkService::searchGames("原神", done); }),
        answers<std::vector<Post>>("search posts", [](auto done) { NetworkService::searchPosts("打野", done); }),
        answers<std::vector<NotificationItem>>("notifications",
                                               [](auto done) { NetworkService::getNotifications(std::nullopt, done); }),
        answers<std::vector<TaskItem>>("daily tasks", [](auto done) { NetworkService::getDailyTasks(done); }),
        answers<std::vector<TaskItem>>("growth tasks", [](auto done) { NetworkService::getGrowthTasks(done); }),
        answers<std::vector<GiftItem>>("gift packs",
                                       [](auto done) { NetworkService::getToolGifts(std::nullopt, done); }),
        answers<std::vector<MyGiftItem>>("my gifts", [](auto done) { NetworkService::getMyGifts(done); }),
        answers<std::vector<ActivityItem>>("activities",
                                           [](auto done) { NetworkService::getActivities(std::nullopt, done); }),
        answers<ActivityItem>("activity", [](auto done) { NetworkService::getActivityDetail(401, done); }),
        // messages, team-up, badge centre, wallpapers, settings
        answers<std::vector<ConversationItem>>("conversations",
                                               [](auto done) { NetworkService::getConversations(done); }),
        answers<std::vector<MessageItem>>("messages", [](auto done) { NetworkService::getMessages(3001, done); }),
        answers<std::vector<MessageNotificationItem>>("message notifications",
                                                      [](auto done) { NetworkService::getMessageNotifications(done); }),
        answers<std::vector<TeamPostItem>>("team-up posts",
                                           [](auto done) { NetworkService::getTeamPosts(std::nullopt, done); }),
        answers<std::vector<AuthLevelItem>>("badge levels", [](auto done) { NetworkService::getAuthLevels(done); }),
        answers<std::vector<AuthApplicationItem>>("badge applications",
                                                  [](auto done) { NetworkService::getMyAuthApplications(done); }),
        answers<std::vector<WallpaperItem>>("wallpapers",
                                            [](auto done) { NetworkService::getWallpapers(std::nullopt, done); }),
        answers<std::map<std::string, int64_t>>("notification settings",
                                                [](auto done) { NetworkService::getNotificationSettings(done); }),
        answers<TeamPostItem>("team-up post", [](auto done) { NetworkService::getTeamPostDetail(801, done); }),
        answers<WallpaperItem>("wallpaper", [](auto done) { NetworkService::getWallpaperDetail(1, done); }),
        answers<std::vector<OrderItem>>("orders", [](auto done) { NetworkService::getOrders(std::nullopt, done); }),
        answers<OrderItem>("order", [](auto done) { NetworkService::getOrderDetail(1, done); }),
        answers<AuthApplicationItem>("badge application",
                                     [](auto done) { NetworkService::getAuthApplicationDetail(11, done); }),
        answers<std::vector<GameRatingItem>>("game ratings",
                                             [](auto done) { NetworkService::getGameRatings(1, done); }),
        // mall
        answers<std::vector<ProductItem>>(
            "products", [](auto done) { NetworkService::getProducts(std::nullopt, std::nullopt, std::nullopt, done); }),
        answers<std::vector<ProductItem>>("products by keyword and price",
                                          [](auto done) {
                                              // The row before this one passes std::nullopt in all
                                              // three places. Filling them here runs the same
                                              // operation with its filters present, including
                                              // Chinese text, which has to survive being put into
                                              // the request.
                                              NetworkService::getProducts(int64_t{1}, std::string("键盘"),
                                                                          std::string("price_asc"), done);
                                          }),
        answers<ProductItem>("product", [](auto done) { NetworkService::getProductDetail(1, done); }),
        answers<std::vector<ProductCategory>>("categories",
                                              [](auto done) { NetworkService::getProductCategories(done); }),
        answers<std::vector<CartItem>>("cart", [](auto done) { NetworkService::getCart(done); }),
        answers<std::vector<TradeOrderItem>>("trade orders",
                                             [](auto done) { NetworkService::getTradeOrders(std::nullopt, done); }),
        answers<TradeOrderItem>("trade order", [](auto done) { NetworkService::getTradeOrderDetail(1, done); }),
        answers<std::vector<AddressItem>>("addresses", [](auto done) { NetworkService::getAddresses(done); }),
        answers<std::vector<CouponItem>>("coupons", [](auto done) { NetworkService::getCoupons(std::nullopt, done); }),
        answers<std::vector<CouponItem>>("coupons to receive",
                                         [](auto done) { NetworkService::getCoupons(std::string("available"), done); }),
        // banners, membership, balance, points
        answers<std::vector<BannerAdItem>>("banners", [](auto done) { NetworkService::getBanners(done); }),
        answers<std::vector<FeedAdItem>>("feed ads", [](auto done) { NetworkService::getFeedAds(done); }),
        answers<std::vector<VipPackageItem>>("membership packages",
                                             [](auto done) { NetworkService::getVipPackages(done); }),
        answers<VipStatusItem>("membership", [](auto done) { NetworkService::getMyVipStatus(done); }),
        answers<std::vector<VipBenefitItem>>("membership benefits",
                                             [](auto done) { NetworkService::getVipBenefits(done); }),
        answers<BalanceInfoItem>("balance", [](auto done) { NetworkService::getBalance(done); }),
        answers<std::vector<PointsProductItem>>(
            "points mall", [](auto done) { NetworkService::getPointsProducts(std::nullopt, done); }),
        answers<std::vector<PointsRecordItem>>("points history",
                                               [](auto done) { NetworkService::getPointsRecords(std::nullopt, done); }),
        // live
        answers<std::vector<LiveStreamItem>>("streams",
                                             [](auto done) { NetworkService::getLiveStreams(std::nullopt, done); }),
        answers<LiveStreamItem>("stream", [](auto done) { NetworkService::getLiveStreamDetail(1, done); }),
        answers<std::vector<GameItem>>("live games", [](auto done) { NetworkService::getLiveGames(done); }),
        answers<std::vector<LiveDanmakuItem>>("room danmaku",
                                              [](auto done) { NetworkService::getLiveDanmakus(1, done); }),
        answers<std::vector<LiveDanmakuItem>>("danmaku since",
                                              [](auto done) { NetworkService::getDanmakus(1, int64_t{1}, done); }),
        answers<LiveRoomItem>("room", [](auto done) { NetworkService::getLiveRoomDetail(1, done); }),
        answers<std::vector<LiveRoomItem>>("rooms",
                                           [](auto done) { NetworkService::getLiveRooms(std::nullopt, done); }),
        answers<std::vector<LiveCategoryItem>>("live categories",
                                               [](auto done) { NetworkService::getLiveCategories(done); }),
        answers<std::vector<std::string>>("live category names",
                                          [](auto done) { NetworkService::getLiveCategoryNames(done); }),
        answers<std::vector<LiveRankingItem>>("rankings", [](auto done) { NetworkService::getLiveRankings(done); }),
        answers<std::vector<LiveReplayItem>>("replays", [](auto done) { NetworkService::getLiveReplays(done); }),
        answers<std::vector<LiveRoomItem>>("followed lives",
                                           [](auto done) { NetworkService::getFollowingLives(done); }),
        answers<std::vector<LiveGiftItem>>("gift catalogue", [](auto done) { NetworkService::getGifts(done); }),
        answers<std::vector<LiveGiftSendItem>>("gifts sent", [](auto done) { NetworkService::getGiftSends(1, done); }),
        answers<std::vector<FollowerItem>>("live followers",
                                           [](auto done) { NetworkService::getLiveRoomFollowers(done); }),
        // settings
        answers<std::map<std::string, bool>>("privacy", [](auto done) { NetworkService::getPrivacySettings(done); }),
        answers<std::vector<GameItem>>("my games", [](auto done) { NetworkService::getGameRecords(done); }),
        // tournaments
        answers<std::vector<TournamentItem>>(
            "tournaments",
            [](auto done) { NetworkService::getTournaments(std::nullopt, std::nullopt, std::nullopt, done); }),
        answers<TournamentItem>("tournament", [](auto done) { NetworkService::getTournamentDetail(1, done); }),
        answers<std::vector<TournamentMatchItem>>("matches",
                                                  [](auto done) { NetworkService::getTournamentMatches(1, done); }),
        answers<std::vector<TournamentRankingItem>>("standings",
                                                    [](auto done) { NetworkService::getTournamentRanking(1, done); }),
        answers<std::vector<TournamentItem>>("tournament banners",
                                             [](auto done) { NetworkService::getTournamentBanners(done); }),
        answers<std::vector<TournamentItem>>("my tournaments",
                                             [](auto done) { NetworkService::getMyTournaments(done); }),
        // CS2 and Steam
        answers<CS2RankInfo>("rank", [](auto done) { NetworkService::getCS2RankInfo(done); }),
        answers<PagedResponse<CS2RankListItem>>("rank list", [](auto done) { NetworkService::getCS2RankList(done); }),
        answers<PagedResponse<CS2MatchRecord>>("match records",
                                               [](auto done) { NetworkService::getCS2MatchRecords(done); }),
        answers<PagedResponse<CS2CustomRoom>>("custom rooms",
                                              [](auto done) { NetworkService::getCS2CustomRoomList(done); }),
        answers<CS2CustomRoom>("custom room", [](auto done) { NetworkService::getCS2CustomRoomDetail(1, done); }),
        answers<std::vector<CS2CustomRoomPlayer>>("custom room players",
                                                  [](auto done) { NetworkService::getCS2CustomRoomPlayers(1, done); }),
        answers<CS2SteamBindInfo>("Steam binding", [](auto done) { NetworkService::getCS2SteamBindInfo(done); }),
        // creator dashboard
        answers<DataDashboardOverviewItem>("dashboard", [](auto done) { NetworkService::getDashboardOverview(done); }),
        answers<ActivityDataItem>("activity data", [](auto done) { NetworkService::getActivityData(done); }),
        answers<std::vector<ActivityDataItem>>(
            "activity series",
            [](auto done) { NetworkService::getDashboardActivityDetail("daily", std::nullopt, std::nullopt, done); }),
        answers<ContentDataItem>("content data", [](auto done) { NetworkService::getContentData(done); }),
        answers<InteractionDataItem>("interaction data", [](auto done) { NetworkService::getInteractionData(done); }),
        answers<RevenueDataItem>("revenue", [](auto done) { NetworkService::getRevenueData(done); }),
        answers<CreatorRevenueData>("creator revenue", [](auto done) { NetworkService::getCreatorRevenueData(done); }),
        answers<std::vector<RevenueDataItem>>(
            "revenue series",
            [](auto done) { NetworkService::getRevenueDetail("daily", std::nullopt, std::nullopt, done); }),
        answers<std::vector<AISuggestionItem>>("suggestions",
                                               [](auto done) { NetworkService::getAISuggestions(done); }),
        // feedback and AI tools
        answers<std::vector<FeedbackTypeItem>>("feedback types",
                                               [](auto done) { NetworkService::getFeedbackTypes(done); }),
        answers<std::vector<AIToolItem>>("AI tools", [](auto done) { NetworkService::getAITools(done); }),
        answers<AIToolStatusItem>("AI tool status",
                                  [](auto done) { NetworkService::getAIToolStatus("copywriting", done); }),
        answers<std::vector<AIToolUsageRecordItem>>(
            "AI usage", [](auto done) { NetworkService::getAIUsageRecords(std::nullopt, done); }),
        answers<std::vector<AICompanionSessionItem>>("companion sessions",
                                                     [](auto done) { NetworkService::getCompanionSessions(done); }),
        answers<std::vector<AICustomerServiceMessageItem>>(
            "customer-service messages", [](auto done) { NetworkService::getCustomerServiceMessages(1, done); }),
        // recharge
        answers<std::vector<RechargeAmountItem>>("recharge amounts",
                                                 [](auto done) { NetworkService::getRechargeAmounts(done); }),
        answers<std::vector<PaymentMethodItem>>("payment methods",
                                                [](auto done) { NetworkService::getPaymentMethods(done); }),
        answers<std::vector<RechargeRecordItem>>("recharge records",
                                                 [](auto done) { NetworkService::getRechargeRecords(done); }),
        answers<RechargeOrderItem>("recharge order",
                                   [](auto done) { NetworkService::getRechargeOrderStatus(1, done); }),
        answers<std::vector<RechargePackage>>("web recharge packages",
                                              [](auto done) { NetworkService::getRechargePackages(done); }),
        answers<std::vector<RechargeRecord>>("recharge records by page",
                                             [](auto done) { NetworkService::getRechargeRecordPage(1, done); }),
    });
}

// Covers the operations that change something. The order of the rows is part of the test: pairs
// such as join and leave, or edit and delete, work on the same id, and the deletion has to come
// second. No row sees another row's reply, so ids are written as constants that match what the
// sample back end holds by then. Adding, removing or moving a row can therefore break rows further
// down.
TEST_F(SampleBackendCatalogueTest, WritesAnswerAndDecode) {
    // The rows edit and delete the user's own posts, team-up posts, addresses and orders, so they
    // need to run as the user who owns them.
    signInAsSample();
    // Fetched once before the list is built; the row that binds Steam keeps its own copy of it.
    const std::string steamAssertion = sampleSteamAssertion();
    // Team-up post 804 shows why order matters here: one row edits it and the next deletes it, so
    // swapping them would send the edit to a post that is gone. Post 801 is likewise joined and
    // then left, user 10003 followed and then unfollowed, and the check-in row stands ahead of the
    // one that claims the check-in task.
    runRows({
        answers<Flags>("like", [](auto done) { NetworkService::togglePostLike(2001, done); }),
        answers<Flags>("collect", [](auto done) { NetworkService::togglePostCollect(2001, done); }),
        answers<Comment>("comment", [](auto done) { NetworkService::addComment(2001, "说得好", done); }),
        answers<Post>("new post",
                      [](auto done) {
                          // The created post is decoded but its id is not kept. The rows that edit
                          // and delete a post near the end name 2004 as a constant. The 301 passed
                          // here is the same id that the read catalogue opens as a topic.
                          NetworkService::createPost("周末开黑", "来人", std::nullopt, int64_t{301}, int64_t{1}, done);
                      }),
        answers<CheckInResponseItem>("check in", [](auto done) { NetworkService::checkIn(done); }),
        answers<bool>("follow", [](auto done) { NetworkService::followUser(10003, done); }),
        answers<bool>("unfollow", [](auto done) { NetworkService::unfollowUser(10003, done); }),
        answers<bool>("profile update",
                      [](auto done) {
                          // Only one of the three optional values is given, so this row covers a
                          // partial update. The row after it sends a full set of details.
                          NetworkService::updateUserProfile(std::nullopt, std::string("新的简介"), std::nullopt, done);
                      }),
        answers<UserItem>("profile details",
                          [](auto done) {
                              // Unlike the shorter update above, which is read as a bool, this
                              // operation answers with a user record, so the row also checks that
                              // the changed profile decodes. The birthday is sent as text in
                              // year-month-day order.
                              NetworkService::updateUserProfileDetails("夜行者", "签名", "male", "1998-06-18", "上海",
                                                                       done);
                          }),
        answers<MessageItem>("send message", [](auto done) { NetworkService::sendMessage(3001, "晚上开黑吗", done); }),
        answers<ConversationItem>("open a conversation",
                                  [](auto done) { NetworkService::createOrGetConversation(10006, done); }),
        answers<bool>("follow topic", [](auto done) { NetworkService::followTopic(302, done); }),
        answers<bool>("unfollow topic", [](auto done) { NetworkService::unfollowTopic(302, done); }),
        answers<GameRatingItem>("rate a game",
                                [](auto done) { NetworkService::submitGameRating(2, 4.5, std::string("好玩"), done); }),
        answers<bool>("read a notification", [](auto done) { NetworkService::markNotificationAsRead(9001, done); }),
        answers<bool>("read all notifications", [](auto done) { NetworkService::markAllNotificationsAsRead(done); }),
        answers<PointRecordItem>("claim the check-in task",
                                 [](auto done) { NetworkService::claimTaskReward(701, done); }),
        answers<std::string>("claim a gift pack", [](auto done) { NetworkService::claimGift(603, done); }),
        answers<bool>("join an activity", [](auto done) { NetworkService::joinActivity(401, done); }),
        answers<int64_t>("create a team-up post",
                         [](auto done) { NetworkService::createTeamPost("今晚上分", "来两个", int64_t{1}, done); }),
        answers<TeamPostItem>("edit own team-up post",
                              [](auto done) { NetworkService::updateTeamPost(804, "今晚上分", "来三个", 4, done); }),
        answers<bool>("delete own team-up post", [](auto done) { NetworkService::deleteTeamPost(804, done); }),
        answers<bool>("join a team-up post", [](auto done) { NetworkService::joinTeamPost(801, done); }),
        answers<bool>("leave a team-up post", [](auto done) { NetworkService::leaveTeamPost(801, done); }),
        answers<int64_t>("create a team-up post for a chosen limit",
                         [](auto done) { NetworkService::createTeamPost("周末开黑", "", std::nullopt, 20, done); }),
        answers<Flags>("like a wallpaper", [](auto done) { NetworkService::toggleWallpaperLike(2, done); }),
        answers<bool>("download a wallpaper", [](auto done) { NetworkService::downloadWallpaper(2, done); }),
        answers<AuthApplicationItem>("apply for a badge",
                                     [](auto done) {
                                         // The outer braces are the collection of form fields and
                                         // the inner pair is one field with its name and value. A
                                         // further field would be another inner pair.
                                         NetworkService::applyAuth("purple", {{"reason", "主播"}}, done);
                                     }),
        answers<bool>("report a post", [](auto done) { NetworkService::reportPost(2002, "广告", done); }),
        answers<bool>("report a user", [](auto done) { NetworkService::reportUser(10003, "骚扰", done); }),
        answers<bool>("report a comment", [](auto done) { NetworkService::reportComment(5001, "不友善", done); }),
        answers<bool>("notification settings",
                      [](auto done) {
                          // The value is the number 1 and not true, in line with the read
                          // catalogue, where notification settings decode into a map of int64_t.
                          // Privacy settings use bool on both sides. Only the one changed key is
                          // sent.
                          NetworkService::updateNotificationSettings({{"like_notification", 1}}, done);
                      }),
        // mall: cart, address, coupon, order and its life
        answers<bool>("add to cart", [](auto done) { NetworkService::addToCart(4, 2, done); }),
        answers<bool>("change a cart line", [](auto done) { NetworkService::updateCartItem(1, 2, done); }),
        answers<bool>("remove a cart line", [](auto done) { NetworkService::removeCartItem(2, done); }),
        answers<AddressItem>("new address",
                             [](auto done) {
                                 // The two address rows that follow refer to address 3 as a
                                 // constant, so they must stay behind this one. The id in the
                                 // reply is not passed on.
                                 NetworkService::createAddress("林夜", "13800138000", "广东省", "深圳市", "南山区",
                                                               "科技园 1 号", done);
                             }),
        answers<bool>("change an address",
                      [](auto done) {
                          // Sends all the address fields again although only the street text
                          // differs from the row above. Address 3 is then made the default, while
                          // the deletion after the orders names address 2, so 3 stays in place for
                          // the rows between.
                          NetworkService::updateAddress(3, "林夜", "13800138000", "广东省", "深圳市", "南山区",
                                                        "科技园 2 号", false, done);
                      }),
        answers<bool>("default address", [](auto done) { NetworkService::setDefaultAddress(3, done); }),
        answers<bool>("receive a coupon", [](auto done) { NetworkService::receiveCoupon(3, done); }),
        answers<TradeOrderItem>("order",
                                [](auto done) {
                                    // The outermost braces are the list of order lines, the next
                                    // pair is one line, and the inner pairs are its keys and
                                    // values. This first order fills all the optional arguments,
                                    // where the later ones leave them out. The next two rows pay
                                    // for order 2 and then confirm its receipt, and payment has to
                                    // come first.
                                    NetworkService::createOrder({{{"product_id", int64_t{1}}, {"quantity", 1}}},
                                                                int64_t{3}, int64_t{1}, 100, std::string("尽快发货"),
                                                                done);
                                }),
        answers<bool>("pay", [](auto done) { NetworkService::payOrder(2, done); }),
        answers<bool>("confirm receipt", [](auto done) { NetworkService::confirmReceive(2, done); }),
        answers<TradeOrderItem>("second order",
                                [](auto done) {
                                    // This order leaves out the optional arguments, so it covers
                                    // the shortest form of the call. The next row cancels it as
                                    // order 3 without a payment in between. The orders created in
                                    // this test are addressed as 2, 3, 4 and 5 in turn, so another
                                    // createOrder row put in ahead of them would shift which order
                                    // each later row means.
                                    NetworkService::createOrder({{{"product_id", int64_t{2}}, {"quantity", 1}}},
                                                                std::nullopt, std::nullopt, 0, std::nullopt, done);
                                }),
        answers<bool>("cancel", [](auto done) { NetworkService::cancelTradeOrder(3, std::string("不要了"), done); }),
        answers<TradeOrderItem>("third order",
                                [](auto done) {
                                    // Made so that there is an order to refund: the rows after it
                                    // pay for order 4 and then ask for the money back. Orders 2
                                    // and 3 cannot serve, because by now one has been received and
                                    // the other cancelled.
                                    NetworkService::createOrder({{{"product_id", int64_t{3}}, {"quantity", 1}}},
                                                                std::nullopt, std::nullopt, 0, std::nullopt, done);
                                }),
        answers<bool>("pay the third", [](auto done) { NetworkService::payOrder(4, done); }),
        answers<bool>("refund", [](auto done) { NetworkService::applyRefund(4, "尺码不对", done); }),
        answers<TradeOrderItem>("fourth order",
                                [](auto done) {
                                    // A fresh order is needed because there are two ways to
                                    // cancel. Order 3 went through cancelTradeOrder with a reason;
                                    // this one, order 5, goes through cancelOrder, which takes no
                                    // reason. The cart is cleared only after all four orders have
                                    // been placed.
                                    NetworkService::createOrder({{{"product_id", int64_t{5}}, {"quantity", 1}}},
                                                                std::nullopt, std::nullopt, 0, std::nullopt, done);
                                }),
        answers<bool>("cancel from the order list", [](auto done) { NetworkService::cancelOrder(5, done); }),
        answers<bool>("clear the cart", [](auto done) { NetworkService::clearCart(done); }),
        answers<bool>("delete an address", [](auto done) { NetworkService::deleteAddress(2, done); }),
        // membership, balance, points
        answers<BalanceInfoItem>("recharge", [](auto done) { NetworkService::rechargeBalance(100.0, done); }),
        answers<VipStatusItem>("subscribe", [](auto done) { NetworkService::subscribeVip(1, done); }),
        answers<bool>("exchange points", [](auto done) { NetworkService::exchangePointsProduct(3, done); }),
        // own content last: edit and delete
        answers<bool>("edit own post", [](auto done) { NetworkService::updatePost(2004, "新标题", "新内容", done); }),
        answers<bool>("delete own comment", [](auto done) { NetworkService::deleteComment(5015, done); }),
        answers<bool>("delete own post", [](auto done) { NetworkService::deletePost(2004, done); }),
        answers<bool>("block", [](auto done) { NetworkService::blockUser(10003, done); }),
        answers<bool>("unblock", [](auto done) { NetworkService::unblockUser(10003, done); }),
        // live: watch, talk, give, go live
        answers<bool>("enter a stream", [](auto done) { NetworkService::enterLiveStream(1, done); }),
        answers<Flags>("like a stream", [](auto done) { NetworkService::likeLiveStream(1, done); }),
        answers<Flags>("follow a streamer", [](auto done) { NetworkService::followLiveStreamer(2, done); }),
        answers<bool>("follow a streamer by id", [](auto done) { NetworkService::followStreamer(10005, done); }),
        answers<LiveDanmakuItem>("danmaku", [](auto done) { NetworkService::sendLiveDanmaku(1, "主播加油", done); }),
        answers<bool>("coloured danmaku",
                      [](auto done) { NetworkService::sendDanmaku(1, "好看", std::string("#FF4D4F"), done); }),
        answers<bool>("enter a room", [](auto done) { NetworkService::enterLiveRoom(1, done); }),
        answers<bool>("like a room", [](auto done) { NetworkService::likeLiveRoom(1, done); }),
        answers<bool>("send a gift", [](auto done) { NetworkService::sendGift(1, 2, 3, done); }),
        answers<bool>("leave a room", [](auto done) { NetworkService::leaveLiveRoom(1, done); }),
        answers<LiveRoomItem>(
            "own room", [](auto done) { NetworkService::createLiveRoom("晚间开黑", std::nullopt, int64_t{1}, done); }),
        answers<bool>("mute a viewer", [](auto done) { NetworkService::muteUserInLiveRoom(5, 10003, done); }),
        answers<bool>("kick a viewer", [](auto done) { NetworkService::kickUserFromLiveRoom(5, 10003, done); }),
        answers<LiveRoomItem>("go live", [](auto done) { NetworkService::startLive(5, done); }),
        answers<bool>("stop", [](auto done) { NetworkService::stopLive(5, done); }),
        answers<bool>("delete own room", [](auto done) { NetworkService::deleteLiveRoom(5, done); }),
        // settings, device, uploads
        answers<bool>("privacy",
                      [](auto done) {
                          // Sends just the one key with a bool value, the same type that the
                          // privacy row of the read catalogue decodes.
                          NetworkService::updatePrivacySettings({{"show_online_status", false}}, done);
                      }),
        answers<bool>("bind a phone", [](auto done) { NetworkService::updatePhone("13900139000", "123456", done); }),
        answers<bool>("bind an e-mail",
                      [](auto done) { NetworkService::updateEmail("me@example.com", "123456", done); }),
        answers<QrCodeConfirmResponse>("desktop sign-in",
                                       [](auto done) { NetworkService::confirmQrCode("QVPC-DEMO-0001", done); }),
        answers<UploadResultItem>("upload a picture",
                                  [](auto done) { NetworkService::uploadImage(samplePng(), done); }),
        answers<UploadResultItem>("upload an avatar",
                                  [](auto done) { NetworkService::uploadAvatar(samplePng(), done); }),
        answers<UploadResultItem>("upload a post picture",
                                  [](auto done) { NetworkService::uploadPostImage(samplePng(), done); }),
        // tournaments, CS2, feedback, AI tools, recharge
        answers<bool>(
            "sign up for a tournament",
            [](auto done) { NetworkService::registerTournament(1, std::string("夜行者战队"), std::nullopt, done); }),
        answers<bool>("withdraw", [](auto done) { NetworkService::unregisterTournament(1, done); }),
        answers<int64_t>("create a team",
                         [](auto done) { NetworkService::createTeam("示例战队", std::nullopt, 5, 1, done); }),
        answers<bool>("enter a tournament with a team", [](auto done) { NetworkService::joinTournament(1, 2, done); }),
        answers<CS2CustomRoom>(
            "create a custom room",
            [](auto done) { NetworkService::createCS2CustomRoom("练枪房", "de_dust2", "competitive", 10, done); }),
        answers<CS2CustomRoom>("join a custom room", [](auto done) { NetworkService::joinCS2CustomRoom(1, done); }),
        answers<bool>("leave a custom room", [](auto done) { NetworkService::leaveCS2CustomRoom(1, done); }),
        answers<bool>("unbind Steam", [](auto done) { NetworkService::unbindCS2Steam(done); }),
        answers<CS2SteamBindInfo>("bind Steam with the provider's answer",
                                  [steamAssertion](auto done) {
                                      // The row before this one removes the Steam binding, so this
                                      // call starts from an unbound account; keep the two in that
                                      // order. The assertion is captured by value, since the row
                                      // runs after the lambda that holds it has been copied into
                                      // the list.
                                      NetworkService::bindCS2Steam("76561198000000001", "nightwalker", std::nullopt, 1,
                                                                   0, 1200, std::nullopt, steamAssertion, done);
                                  }),
        answers<bool>("feedback",
                      [](auto done) {
                          // The two optional arguments are left out, so this is the smallest
                          // feedback the call accepts here: a type and a text.
                          NetworkService::submitFeedback("bug", "列表偶尔不刷新", std::nullopt, std::nullopt, done);
                      }),
        answers<AICopywritingResponse>(
            "copywriting",
            [](auto done) {
                // The braces hold two separate keywords. Further down the order matters again: a
                // companion session is created before session 2 is ended, customer-service session
                // 1 is asked a question before it is rated and completed, and a recharge order is
                // created before order 1 is confirmed. The password change is the last row, so no
                // other row has to run after the account's password has changed.
                NetworkService::generateCopywriting("post", {"开黑", "上分"}, std::nullopt, std::nullopt, done);
            }),
        answers<AIImageGenResponse>(
            "image generation",
            [](auto done) { NetworkService::generateAIImage("赛博朋克城市", std::nullopt, std::nullopt, done); }),
        answers<AIStrategyResponse>("strategy",
                                    [](auto done) { NetworkService::generateStrategy(1, "beginner", done); }),
        answers<AIDataAnalysisResponse>("data analysis",
                                        [](auto done) { NetworkService::analyzeData("match", std::nullopt, done); }),
        answers<AICompanionSessionItem>("companion",
                                        [](auto done) { NetworkService::createCompanionSession("friend", done); }),
        answers<bool>("end companion", [](auto done) { NetworkService::endCompanionSession(2, done); }),
        answers<AICustomerServiceSessionItem>(
            "customer service", [](auto done) { NetworkService::createCustomerServiceSession(std::nullopt, done); }),
        answers<AICustomerServiceMessageItem>(
            "ask customer service", [](auto done) { NetworkService::sendCustomerServiceMessage(1, "怎么充值", done); }),
        answers<bool>("rate customer service",
                      [](auto done) { NetworkService::completeCustomerServiceSession(1, 5, done); }),
        answers<RechargeOrderItem>("recharge", [](auto done) { NetworkService::createRechargeOrder(1, 1, done); }),
        answers<RechargeOrderItem>("confirm a recharge",
                                   [](auto done) { NetworkService::confirmRechargeOrder(1, done); }),
        answers<OrderResponse>("web pay order", [](auto done) { NetworkService::createPayOrder(1, "1", 6, done); }),
        answers<bool>("send a code", [](auto done) { NetworkService::sendVerificationCode("13800138000", done); }),
        answers<std::map<std::string, bool>>(
            "check a code", [](auto done) { NetworkService::verifyCode("13800138000", "123456", done); }),
        answers<bool>("registration code", [](auto done) { NetworkService::sendVerifyCode("13800138000", done); }),
        answers<bool>("change password",
                      [](auto done) { NetworkService::changePassword("quenvaro2026", "quenvaro2027", done); }),
    });
}

// Follows a reset from the request for a code to signing in with the new password. It never signs
// in beforehand, because someone who has forgotten a password has no session to use.
TEST_F(SampleBackendCatalogueTest, PasswordResetByCode) {
    // The reset is requested first, so that the attempts below answer a request that has been made
    // for this phone.
    EXPECT_TRUE(value<bool>([](auto done) { NetworkService::forgotPassword(samplePhone, done); }));
    // Uses call and not value, because an error is the expected outcome and the test needs the
    // Result itself. The optional around it is empty when no answer came, and the Result inside
    // tells success from failure.
    std::optional<Result<bool>> wrongCode =
        call<bool>([](auto done) { NetworkService::resetPassword(samplePhone, "000000", "newsecret1", done); });
    // Stops the test if no answer came at all, since the next line dereferences the optional.
    ASSERT_TRUE(wrongCode);
    // Tests the Result and not the bool inside it: false here means that the operation ended in an
    // error. Without the star the check would only ask whether an answer arrived.
    EXPECT_FALSE(*wrongCode);
    // The phone and the new password are the same as in the refused attempt and only the code
    // differs, so the refusal above can be put down to the code. It also shows that one wrong try
    // does not use up the reset.
    EXPECT_TRUE(
        value<bool>([](auto done) { NetworkService::resetPassword(samplePhone, "123456", "newsecret1", done); }));
    // A successful reset reply alone would not show that the password was stored. Signing in with
    // it does, and decoding the UserItem covers the login reply too.
    EXPECT_TRUE(value<UserItem>([](auto done) { NetworkService::login(samplePhone, "newsecret1", done); }))
        << "the new password signs in";
}

// Walks through the certification states with two accounts: the sample user, who is already
// verified, and a newly registered one, who goes from not verified to pending and is then refused
// a second application.
TEST_F(SampleBackendCatalogueTest, CertificationIsAppliedForOnceAndThenUnderReview) {
    // The sample user supplies the verified case, which the new account below does not reach in
    // this test.
    signInAsSample();
    // The variable is declared here and assigned again after each later step, so every check below
    // looks at a newly fetched status and not at an old reply.
    std::optional<CertificationStatusResponse> status =
        value<CertificationStatusResponse>([](auto done) { NetworkService::getCertificationStatus(done); });
    // An ASSERT, because the lines below read through the optional.
    ASSERT_TRUE(status);
    // Compares the resolved status, an enum value, and not the raw fields of the reply; the
    // verification date is checked separately on the next line.
    EXPECT_EQ(status->resolvedStatus(), CertificationStatus::verified) << "the sample user has a verification date";
    EXPECT_TRUE(status->verifiedAt);

    // A second account is needed because the sample user is already verified and so cannot show
    // the not-verified and pending states. This number differs from the one in the registration
    // test below.
    std::optional<UserItem> user =
        value<UserItem>([](auto done) { NetworkService::registerUser("13700137001", "secret12", "123456", done); });
    // Checks the user before looking inside it; the short-circuit keeps the second half from
    // reading an empty optional. Without a token the rest of the test could not act as the new
    // user.
    ASSERT_TRUE(user && user->token);
    // Registration gives back the tokens, and the test puts them in the cache itself. From here on
    // requests are made as the new user in place of the sample user.
    CacheService::shared().setToken(user->token);
    // The refresh token is replaced along with the access token, so that the stored pair belongs
    // to one account.
    CacheService::shared().setRefreshToken(user->refreshToken);
    // Kept in a variable because the same application is sent twice. With identical fields both
    // times, the second refusal must come from the application already waiting and not from a
    // difference in the data. The generic parameter lets value and call each pass in their own
    // completion.
    const auto apply = [](auto done) {
        NetworkService::applyCertification({{"cert_type", "personal"},
                                            {"real_name", "王五"},
                                            {"id_card_number", "110101199003074518"}},
                                           done);
    };
    // Read before applying, to fix the starting point. Without it a pending status later would not
    // prove that the application caused it.
    status = value<CertificationStatusResponse>([](auto done) { NetworkService::getCertificationStatus(done); });
    ASSERT_TRUE(status);
    // This also confirms that the change of tokens took effect: as the sample user the answer
    // would still be verified, as it was above.
    EXPECT_EQ(status->resolvedStatus(), CertificationStatus::notVerified);
    // The first application has to be accepted, or the refusal checked below would prove nothing.
    EXPECT_TRUE(value<bool>(apply));
    // The application's own reply is read only as a bool, so the new state has to be fetched
    // separately.
    status = value<CertificationStatusResponse>([](auto done) { NetworkService::getCertificationStatus(done); });
    ASSERT_TRUE(status);
    EXPECT_EQ(status->resolvedStatus(), CertificationStatus::pending);
    // The repeat goes through call, since its error is the thing under test and must remain
    // readable.
    std::optional<Result<bool>> again = call<bool>(apply);
    // Two checks in a row for two levels: this one that an answer came, the next that the answer
    // is an error.
    ASSERT_TRUE(again);
    // An ASSERT and not an EXPECT, because the next line reads error(), which only makes sense on
    // a failed Result.
    ASSERT_FALSE(*again);
    // Compares the exact text, so that a refusal for some other reason, such as a missing field,
    // does not pass. If the back end's wording changes, this line has to change with it.
    EXPECT_EQ(again->error().errorDescription(), "已有认证申请在审核中");
}

// Starts without signing in and looks only at the registration reply. The certification test above
// relies on the same behaviour when it takes over the new user's session.
TEST_F(SampleBackendCatalogueTest, RegistrationSignsTheNewUserIn) {
    std::optional<UserItem> user =
        value<UserItem>([](auto done) { NetworkService::registerUser("13700137000", "secret12", "123456", done); });
    // Guards the two checks below, which read through the optional.
    ASSERT_TRUE(user);
    // Both tokens must arrive with the registration reply itself, so a new user needs no separate
    // login call to get a session.
    EXPECT_TRUE(user->token && user->refreshToken);
    // The phone number in the reply must be the one that was sent, which ties the returned record
    // to the account just registered.
    EXPECT_EQ(user->phone, "13700137000");
}

} // namespace
