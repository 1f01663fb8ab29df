/*
 * Signs in as the sample user, performs a write through the client's endpoints, then reads the
 * affected data back to see the change. Most tests take a baseline first and compare differences,
 * so they depend little on the exact sample data. Successful answers are unwrapped directly, while
 * refusals are kept as results so that the back end's message can be checked. The last two tests
 * look at the back end's request log instead: one for the order of a token renewal, the other for
 * secrets that must not appear there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/CommunityEndpoints.h"
#include "Services/Endpoints/ContentEndpoints.h"
#include "Services/Endpoints/MallEndpoints.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "support/SampleBackendTest.h"

using Flags = std::map<std::string, bool>;

namespace {

// Writes on the sample back end change what the next read returns, for the client as it reads.
class SampleBackendStateTest : public testsupport::SampleBackendTest {
protected:
    void SetUp() override {
        SampleBackendTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before signing in against a back end that may not be running.
        if (!HasFatalFailure()) signInAsSample();
    }

    // Asks the back end afresh on each call, which lets the tests compare counts before and after
    // a write.
    std::optional<Post> post(int64_t id) {
        return value<Post>([id](auto done) { NetworkService::getPostDetail(id, done); });
    }
};

// The same call likes and unlikes. With a starting count of 7, the reads after the two calls must
// give 8 and then 7.
TEST_F(SampleBackendStateTest, LikeToggles) {
    const int64_t before = post(2001).value().likeCount;
    EXPECT_EQ(value<Flags>([](auto done) { NetworkService::togglePostLike(2001, done); }), (Flags{{"liked", true}}));
    EXPECT_EQ(post(2001).value().likeCount, before + 1);
    EXPECT_EQ(value<Flags>([](auto done) { NetworkService::togglePostLike(2001, done); }), (Flags{{"liked", false}}));
    EXPECT_EQ(post(2001).value().likeCount, before);
}

TEST_F(SampleBackendStateTest, CommentIsAppendedAndCounted) {
    const int64_t before = post(2002).value().commentCount;
    std::optional<Comment> added =
        value<Comment>([](auto done) { NetworkService::addComment(2002, "先练雷神", done); });
    ASSERT_TRUE(added);
    EXPECT_EQ(added->userId, 10001);

    std::optional<std::vector<Comment>> comments =
        value<std::vector<Comment>>([](auto done) { NetworkService::getComments(2002, done); });
    ASSERT_TRUE(comments && !comments->empty());
    // Comparing ids shows that the last comment is the one just added, not an older one with the
    // same text.
    EXPECT_EQ(comments->back().id, added->id);
    EXPECT_EQ(comments->back().content, "先练雷神");
    ASSERT_TRUE(comments->back().user);
    EXPECT_EQ(comments->back().user->nickname, "夜行者");
    EXPECT_EQ(post(2002).value().commentCount, before + 1);
}

TEST_F(SampleBackendStateTest, FollowShowsInFollowingsAndStats) {
    const auto followings = [this] {
        std::vector<int64_t> ids;
        // value_or returns the vector by value, so the loop keeps it alive although the optional
        // it came from is gone by the first iteration.
        for (const UserItem& user : value<std::vector<UserItem>>([](auto done) {
                                        NetworkService::getFollowings(done);
                                    }).value_or(std::vector<UserItem>{}))
            ids.push_back(user.id);
        return ids;
    };
    const int64_t before =
        value<UserStatsItem>([](auto done) { NetworkService::getUserStats(done); }).value().followingCount;
    // The sample user must not follow 10003 at the start, or the follow below would change nothing
    // and the count could not rise by one.
    ASSERT_EQ(std::ranges::count(followings(), 10003), 0);

    ASSERT_TRUE(value<bool>([](auto done) { NetworkService::followUser(10003, done); }));
    EXPECT_EQ(std::ranges::count(followings(), 10003), 1);
    EXPECT_EQ(value<UserStatsItem>([](auto done) { NetworkService::getUserStats(done); }).value().followingCount,
              before + 1);

    ASSERT_TRUE(value<bool>([](auto done) { NetworkService::unfollowUser(10003, done); }));
    EXPECT_EQ(std::ranges::count(followings(), 10003), 0);
}

TEST_F(SampleBackendStateTest, OrderTakesStockAndBalanceAndMovesThroughItsStates) {
    // Stock and balance are read before ordering because they fall at different steps: stock when
    // the order is created, balance when it is paid.
    const int64_t stock =
        value<ProductItem>([](auto done) { NetworkService::getProductDetail(1, done); }).value().stock;
    const double balance = value<BalanceInfoItem>([](auto done) { NetworkService::getBalance(done); }).value().balance;

    std::optional<TradeOrderItem> order = value<TradeOrderItem>([](auto done) {
        // Two pieces of product 1 are ordered, so a stock of 50 must read 48 right after creation,
        // before any payment.
        NetworkService::createOrder({{{"product_id", int64_t{1}}, {"quantity", 2}}}, std::nullopt, std::nullopt, 0,
                                    std::nullopt, done);
    });
    ASSERT_TRUE(order);
    EXPECT_EQ(order->status, 0);
    EXPECT_EQ(value<ProductItem>([](auto done) { NetworkService::getProductDetail(1, done); }).value().stock,
              stock - 2);
    std::optional<std::vector<TradeOrderItem>> orders =
        value<std::vector<TradeOrderItem>>([](auto done) { NetworkService::getTradeOrders(std::nullopt, done); });
    ASSERT_TRUE(orders && !orders->empty());
    EXPECT_EQ(orders->front().id, order->id) << "the newest order comes first";

    const int64_t id = order->id;
    ASSERT_TRUE(value<bool>([id](auto done) { NetworkService::payOrder(id, done); }));
    std::optional<TradeOrderItem> paid =
        value<TradeOrderItem>([id](auto done) { NetworkService::getTradeOrderDetail(id, done); });
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->status, 1);
    // The amounts are doubles, so the difference is compared within a small tolerance and not for
    // exact equality.
    EXPECT_NEAR(value<BalanceInfoItem>([](auto done) { NetworkService::getBalance(done); }).value().balance,
                balance - order->payAmount, 0.001);

    // Paying twice is refused with the back end's own words, and nothing is charged again.
    std::optional<Result<bool>> again = call<bool>([id](auto done) { NetworkService::payOrder(id, done); });
    // The outer optional says whether an answer came at all, the inner result whether it was a
    // success; a refusal is an answer that holds an error.
    ASSERT_TRUE(again && !*again);
    EXPECT_EQ(again->error().errorDescription(), "订单不是待付款状态");
}

TEST_F(SampleBackendStateTest, CheckInOnceADay) {
    std::optional<CheckInResponseItem> first =
        value<CheckInResponseItem>([](auto done) { NetworkService::checkIn(done); });
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->checkedIn);
    EXPECT_GT(first->pointsEarned, 0);

    std::optional<Result<CheckInResponseItem>> second =
        call<CheckInResponseItem>([](auto done) { NetworkService::checkIn(done); });
    ASSERT_TRUE(second && !*second);
    EXPECT_EQ(second->error().errorDescription(), "今天已经签到过了");
    // The refused second attempt must not add points, so the total still equals the one from the
    // first check-in.
    EXPECT_EQ(value<CheckInResponseItem>([](auto done) { NetworkService::getCheckInStatus(done); }).value().totalPoints,
              first->totalPoints);
}

TEST_F(SampleBackendStateTest, MessageIsAppendedToItsConversation) {
    ASSERT_TRUE(value<MessageItem>([](auto done) { NetworkService::sendMessage(3002, "明晚继续", done); }));
    std::optional<std::vector<MessageItem>> messages =
        value<std::vector<MessageItem>>([](auto done) { NetworkService::getMessages(3002, done); });
    ASSERT_TRUE(messages && !messages->empty());
    EXPECT_EQ(messages->back().content, "明晚继续");
}

TEST_F(SampleBackendStateTest, AnExpiredTokenIsRenewedAndTheRequestAnswered) {
    const std::optional<std::string> oldToken = CacheService::shared().token();
    // The client is not told and goes on holding the old token, so it learns of the expiry only
    // from the 401 to its next request.
    ASSERT_TRUE(backend().expireTokens());

    std::optional<UserItem> profile = value<UserItem>([](auto done) { NetworkService::getUserProfile(done); });
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->id, 10001);
    EXPECT_NE(CacheService::shared().token(), oldToken);

    const std::vector<std::string> lines = backend().requestLines();
    // Gives the index of the first matching line, or the number of lines when there is none. A
    // correct log might give 4, 5 and 6 out of 7 lines.
    const auto at = [&lines](const std::string& line) { return std::ranges::find(lines, line) - lines.begin(); };
    EXPECT_LT(at("GET /api/v1/user/profile 401"), at("POST /api/v1/auth/refresh 200"));
    EXPECT_LT(at("POST /api/v1/auth/refresh 200"), at("GET /api/v1/user/profile 200"));
    // A missing last line would have index lines.size() and still pass the comparison above, so
    // its presence is checked separately.
    EXPECT_LT(at("GET /api/v1/user/profile 200"), static_cast<std::ptrdiff_t>(lines.size()));
}

TEST_F(SampleBackendStateTest, TheLogHoldsNoSecrets) {
    ASSERT_TRUE(value<MessageItem>([](auto done) { NetworkService::sendMessage(3001, "悄悄话内容", done); }));
    // Read after signing in and sending the message, so that the password, the tokens and the
    // private text have all had their chance to be logged.
    const std::string log = backend().log();
    for (const std::string& secret :
         {std::string(samplePassword), std::string("悄悄话内容"), CacheService::shared().token().value_or("?"),
          CacheService::shared().refreshToken().value_or("?")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

} // namespace
