#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

#include "Models/Coding/Coding.h"
#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Services/Network/Uploads.h"
#include "Services/NetworkService.h"
#include "support/HostileInputs.h"
#include "support/OperationTable.h"
#include "support/QuietWait.h"

using testsupport::MockReply;

namespace {

struct RenewalItem {
    int64_t id = 0;
};

Decoded<RenewalItem> readRenewalItem(JsonObjectReader& r) {
    RenewalItem item;
    r.required("id", item.id);
    return r.finish(std::move(item));
}

std::string describe(const std::optional<Result<RenewalItem>>& result) {
    if (!result) return "no completion";
    if (*result) return "ok";
    const NetworkError& e = result->error();
    if (e.kind() == NetworkError::Kind::serverError)
        return "serverError " + std::to_string(e.code()) + " " + e.message();
    return e.errorDescription();
}

// A renewal envelope carrying a new access token, padded with zeros to `values` JSON values.
std::string envelopeWithValues(std::size_t values) {
    // The object, the code, the data object, the token and the padding list: five values.
    std::string text = R"({"code":0,"data":{"token":"new-token"},"padding":[)";
    for (std::size_t i = 0; i + 5 < values; ++i) text += i ? ",0" : "0";
    return text + "]}";
}

class TokenRenewalTest : public testsupport::OperationTable {
protected:
    void SetUp() override {
        OperationTable::SetUp();
        signIn("old-token", "old-refresh");
        CacheService::shared().setCurrentUser(UserItem(7, std::string("玩家"), std::nullopt));
    }

    // The bound is generous: a renewal reply of half a million values takes seconds to read on a
    // loaded machine under the sanitizers, and the wait ends as soon as the item is answered.
    std::optional<Result<RenewalItem>> getItem() {
        return call<RenewalItem>(
            [](Completion<RenewalItem> done) {
                NetworkService::request<RenewalItem>("/item", "GET", std::nullopt, readRenewalItem, done);
            },
            60.0);
    }
};

} // namespace

TEST_F(TokenRenewalTest, OutcomesOfTheRenewal) {
    struct Case {
        const char* name;
        MockReply refreshReply;
        std::string result;
        std::optional<std::string> token;
        std::optional<std::string> refreshToken;
        bool userKept;
    };
    const std::string unauthorized = "登录已过期，请重新登录";
    const std::vector<Case> cases = {
        {"both tokens", MockReply::envelope({{"token", "new-token"}, {"refresh_token", "new-refresh"}}), "ok",
         "new-token", "new-refresh", true},
        {"access token only", MockReply::envelope({{"token", "new-token"}}), "ok", "new-token", "old-refresh", true},
        {"undecodable", MockReply::text("oops"), "数据解析失败", "old-token", "old-refresh", true},
        // A 2xx answer without usable tokens refuses the renewal: there is nothing to go on with.
        {"no token in data", MockReply::jsonText(R"({"code":0,"data":{}})"), unauthorized, std::nullopt, std::nullopt,
         false},
        {"no data", MockReply::jsonText(R"({"code":0})"), unauthorized, std::nullopt, std::nullopt, false},
        {"empty new token", MockReply::envelope({{"token", ""}}), unauthorized, std::nullopt, std::nullopt, false},
        {"empty body", MockReply::empty(200), unauthorized, std::nullopt, std::nullopt, false},
        {"no content", MockReply::empty(204), unauthorized, std::nullopt, std::nullopt, false},
        {"a redirect", MockReply::empty(302), unauthorized, std::nullopt, std::nullopt, false},
        // Tokens that could not be sent back are never stored.
        {"CR LF in the new token", MockReply::envelope({{"token", "new\r\nX-Evil: 1"}, {"refresh_token", "r2"}}),
         unauthorized, std::nullopt, std::nullopt, false},
        {"line feed in the new refresh token", MockReply::envelope({{"token", "new-token"}, {"refresh_token", "r\n2"}}),
         unauthorized, std::nullopt, std::nullopt, false},
        // The back end refusing the refresh token ends the session: any 4xx, or a failure code.
        {"refused with 401", MockReply::empty(401), unauthorized, std::nullopt, std::nullopt, false},
        {"refused with 403", MockReply::jsonText(R"({"code":403,"msg":"禁止"})", 403), unauthorized, std::nullopt,
         std::nullopt, false},
        {"refused with 400", MockReply::jsonText(R"({"code":400,"msg":"bad refresh token"})", 400), unauthorized,
         std::nullopt, std::nullopt, false},
        {"refused with 422", MockReply::empty(422), unauthorized, std::nullopt, std::nullopt, false},
        {"refused in the envelope", MockReply::jsonText(R"({"code":401,"msg":"refresh token expired"})"), unauthorized,
         std::nullopt, std::nullopt, false},
        {"failure code on 200", MockReply::jsonText(R"({"code":10002,"msg":"会话已失效"})"), unauthorized, std::nullopt,
         std::nullopt, false},
        {"failure code on 200 around odd data", MockReply::jsonText(R"({"code":10002,"data":[]})"), unauthorized,
         std::nullopt, std::nullopt, false},
        // A server error, a time-out, a network blip or a reply that cannot be read keep the session for
        // a later try.
        {"server error", MockReply::empty(500), "serverError 500 Token刷新失败", "old-token", "old-refresh", true},
        {"gateway time-out", MockReply::empty(504), "serverError 504 Token刷新失败", "old-token", "old-refresh", true},
        {"request time-out", MockReply::empty(408), "serverError 408 Token刷新失败", "old-token", "old-refresh", true},
        {"too many requests", MockReply::empty(429), "serverError 429 Token刷新失败", "old-token", "old-refresh", true},
        {"connection dropped", MockReply::drop(), "网络错误", "old-token", "old-refresh", true},
        // The renewal's reply is counted like every other: a small gzip body of more values than a
        // reply may hold is refused before any tree is built, and the session stays for a later try.
        {"more values than a reply may hold",
         MockReply::jsonText(testsupport::gzipped(envelopeWithValues(NetworkService::maxReplyValues + 1)))
             .withHeader("Content-Encoding", "gzip"),
         "数据解析失败", "old-token", "old-refresh", true},
        {"as many values as a reply may hold", MockReply::jsonText(envelopeWithValues(NetworkService::maxReplyValues)),
         "ok", "new-token", "old-refresh", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn("old-token", "old-refresh");
        CacheService::shared().setCurrentUser(UserItem(7, std::string("玩家"), std::nullopt));
        backend().clearRequests();
        backend().on("POST", "/auth/refresh", c.refreshReply);
        backend().on("GET", "/item", std::vector<MockReply>{MockReply::empty(401), MockReply::envelope({{"id", 1}})});

        const std::string result = describe(getItem());
        EXPECT_TRUE(result.starts_with(c.result)) << result;
        EXPECT_EQ(CacheService::shared().token(), c.token);
        EXPECT_EQ(CacheService::shared().refreshToken(), c.refreshToken);
        EXPECT_EQ(CacheService::shared().currentUser().has_value(), c.userKept);

        const auto refreshes = backend().requests("POST", "/auth/refresh");
        ASSERT_FALSE(refreshes.empty());
        if (c.refreshReply.fault == MockReply::Fault::none) {
            EXPECT_EQ(refreshes.size(), 1u) << "the renewal is sent once";
        }
        EXPECT_EQ(refreshes[0].header("Authorization"), std::optional<std::string>("Bearer old-refresh"));
        EXPECT_TRUE(refreshes[0].body.empty());
        const auto items = backend().requests("GET", "/item");
        if (c.result == "ok") {
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(items[1].header("Authorization"), std::optional<std::string>("Bearer new-token"));
        } else {
            EXPECT_EQ(items.size(), 1u);
        }
    }
}

TEST_F(TokenRenewalTest, WithoutRefreshTokenNothingIsSentAndTheSessionEnds) {
    CacheService::shared().setRefreshToken(std::nullopt);
    backend().on("GET", "/item", MockReply::empty(401));
    EXPECT_EQ(describe(getItem()), "登录已过期，请重新登录");
    EXPECT_TRUE(backend().requests("POST", "/auth/refresh").empty());
    EXPECT_FALSE(CacheService::shared().token());
    EXPECT_FALSE(CacheService::shared().currentUser());
}

TEST_F(TokenRenewalTest, SecondUnauthorizedAfterRenewalGivesUp) {
    backend().on("POST", "/auth/refresh", MockReply::envelope({{"token", "new-token"}, {"refresh_token", "r2"}}));
    backend().on("GET", "/item", MockReply::empty(401));
    EXPECT_EQ(describe(getItem()), "登录已过期，请重新登录");
    EXPECT_EQ(backend().requests("POST", "/auth/refresh").size(), 1u);
    EXPECT_EQ(backend().requests("GET", "/item").size(), 2u);
    EXPECT_EQ(CacheService::shared().token(), std::optional<std::string>("new-token"));
    EXPECT_EQ(CacheService::shared().refreshToken(), std::optional<std::string>("r2"));
}

TEST_F(TokenRenewalTest, ParallelUnauthorizedRequestsShareOneRenewal) {
    // The renewal answers once both refusals have been handled.
    auto renewed = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/auth/refresh",
                 MockReply::envelope({{"token", "new-token"}, {"refresh_token", "r2"}}).heldUntil(renewed));
    backend().on("GET", "/a", std::vector<MockReply>{MockReply::empty(401), MockReply::envelope({{"id", 1}})});
    backend().on("GET", "/b", std::vector<MockReply>{MockReply::empty(401), MockReply::envelope({{"id", 2}})});
    std::optional<Result<RenewalItem>> a;
    std::optional<Result<RenewalItem>> b;
    NetworkService::request<RenewalItem>("/a", "GET", std::nullopt, readRenewalItem,
                                         [&](Result<RenewalItem> r) { a = r; });
    NetworkService::request<RenewalItem>("/b", "GET", std::nullopt, readRenewalItem,
                                         [&](Result<RenewalItem> r) { b = r; });
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    ASSERT_TRUE(testsupport::waitUntilQuiet(&backend()));
    ASSERT_EQ(backend().requests("GET", "/a").size() + backend().requests("GET", "/b").size(), 2u);
    renewed->open();
    ASSERT_TRUE(waitUntil([&] { return a.has_value() && b.has_value(); }));
    ASSERT_TRUE(*a);
    ASSERT_TRUE(*b);
    EXPECT_EQ((*a)->id, 1);
    EXPECT_EQ((*b)->id, 2);
    EXPECT_EQ(backend().requests("POST", "/auth/refresh").size(), 1u);
    EXPECT_EQ(backend().requests("GET", "/b").back().header("Authorization"),
              std::optional<std::string>("Bearer new-token"));
}

TEST_F(TokenRenewalTest, UploadsJoinTheOneRenewal) {
    // The upload's 401 comes while the renewal that another request started is running, or after
    // it has finished: either way no second renewal goes out.
    for (const bool whileRenewing : {true, false}) {
        SCOPED_TRACE(whileRenewing ? "while the renewal runs" : "after the renewal");
        signIn("old-token", "old-refresh");
        backend().clearRequests();
        auto renewed = std::make_shared<testsupport::MockGate>();
        auto refused = std::make_shared<testsupport::MockGate>();
        backend().on("POST", "/auth/refresh",
                     MockReply::envelope({{"token", "new-token"}, {"refresh_token", "r2"}}).heldUntil(renewed));
        backend().on("GET", "/item", std::vector<MockReply>{MockReply::empty(401), MockReply::envelope({{"id", 1}})});
        backend().on(
            "POST", "/upload/avatar",
            std::vector<MockReply>{MockReply::empty(401).heldUntil(refused), MockReply::envelope({{"url", "u"}})});
        std::optional<Result<RenewalItem>> item;
        std::optional<Result<UploadResultItem>> uploaded;
        NetworkService::request<RenewalItem>("/item", "GET", std::nullopt, readRenewalItem,
                                             [&](Result<RenewalItem> r) { item = r; });
        NetworkService::uploadAvatar("img", [&](Result<UploadResultItem> r) { uploaded = r; });
        // The item's refusal started the renewal; the upload's refusal waits.
        ASSERT_TRUE(backend().waitForHeldReplies(2));
        for (const auto& gate : whileRenewing ? std::vector{refused, renewed} : std::vector{renewed, refused}) {
            gate->open();
            ASSERT_TRUE(testsupport::waitUntilQuiet(&backend()));
        }
        ASSERT_TRUE(waitUntil([&] { return item.has_value() && uploaded.has_value(); }));
        ASSERT_TRUE(*item);
        ASSERT_TRUE(*uploaded) << uploaded->error().errorDescription();
        EXPECT_EQ(backend().requests("POST", "/auth/refresh").size(), 1u);
        const auto uploads = backend().requests("POST", "/upload/avatar");
        ASSERT_EQ(uploads.size(), 2u);
        EXPECT_EQ(uploads[0].header("Authorization"), std::optional<std::string>("Bearer old-token"));
        EXPECT_EQ(uploads[1].header("Authorization"), std::optional<std::string>("Bearer new-token"));
    }
}

TEST_F(TokenRenewalTest, PagedAndPayloadFreeCarriersRenewToo) {
    backend().on("POST", "/auth/refresh", MockReply::envelope({{"token", "new-token"}}));
    backend().on("GET", "/page",
                 std::vector<MockReply>{MockReply::empty(401),
                                        MockReply::jsonText(R"({"code":0,"data":{"list":[{"id":1}],"total":1}})")});
    auto page = call<PagedResponse<RenewalItem>>([](Completion<PagedResponse<RenewalItem>> done) {
        NetworkService::requestPaged<RenewalItem>("/page", "GET", std::nullopt, readRenewalItem, done);
    });
    ASSERT_TRUE(page && *page);
    EXPECT_EQ(backend().requests("GET", "/page").back().header("Authorization"),
              std::optional<std::string>("Bearer new-token"));

    CacheService::shared().setToken("stale");
    backend().on("POST", "/like", std::vector<MockReply>{MockReply::empty(401), MockReply::empty(204)});
    auto liked =
        call<bool>([](Completion<bool> done) { NetworkService::requestSimple("/like", "POST", std::nullopt, done); });
    ASSERT_TRUE(liked && *liked);
    EXPECT_EQ(backend().requests("POST", "/auth/refresh").size(), 2u);
}

TEST_F(TokenRenewalTest, RefreshTokenOperationDeliversTheNewToken) {
    backend().on("POST", "/auth/refresh", MockReply::envelope({{"token", "fresh"}}));
    auto token = call<std::string>([](Completion<std::string> done) { NetworkService::refreshToken(done); });
    ASSERT_TRUE(token && *token);
    EXPECT_EQ(**token, "fresh");
    const auto sent = backend().requests("POST", "/auth/refresh");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Content-Type"), std::optional<std::string>("application/json"));
}
