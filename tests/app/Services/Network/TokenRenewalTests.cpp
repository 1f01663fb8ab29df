/*
 * Exercises the renewal of an expired session: a 401 sends the refresh token to /auth/refresh, and
 * the answer decides whether the request goes out again with a new token, fails with the session
 * kept, or fails with the session cleared. CacheService is the shared state, holding both tokens
 * and the user, so tests store a session first and read the store back at the end. Gates hold
 * chosen replies, which lets a test fix the order of refusals, renewals and sign-outs. The last
 * test changes the session while such replies are out and checks that the late answers leave the
 * new one alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Services/Network/TokenRenewal.h"
#include "Services/Network/Uploads.h"
#include "Services/NetworkService.h"
#include "support/HostileInputs.h"
#include "support/OperationTable.h"
#include "platform/core/NotificationCenter.h"
#include "support/QuietWait.h"

using testsupport::MockReply;

namespace {

// The id tells replies apart when several requests are out, such as 1 for /a and 2 for /b.
struct RenewalItem {
    int64_t id = 0;
};

Decoded<RenewalItem> readRenewalItem(JsonObjectReader& r) {
    RenewalItem item;
    r.required("id", item.id);
    return r.finish(std::move(item));
}

// Flattens a result to one text, so that a case can state its expected outcome as a string. A
// server error shows its code too, as in "serverError 500 Token刷新失败", because its description
// alone would not tell a 500 from a 504.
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
    // Five values exist already, so values - 5 zeros are added: for 8, i runs over 0, 1 and 2 and
    // the list holds 0,0,0. The test is written i + 5 < values because the unsigned values - 5
    // would wrap for a count below 5; as it stands, such a count gives an empty list.
    for (std::size_t i = 0; i + 5 < values; ++i) text += i ? ",0" : "0";
    return text + "]}";
}

// Signs user 7 in with old-token and old-refresh before each test, so a 401 finds a refresh token
// to renew with and a cleared session can be told from a kept one.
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
        // Only the start of the expected text, since decoding and network errors continue with
        // details that are not fixed here.
        std::string result;
        // This and the next two fields describe the store afterwards. A session that ended loses
        // both tokens and the user together; a kept one still has all three.
        std::optional<std::string> token;
        std::optional<std::string> refreshToken;
        bool userKept;
    };
    const std::string unauthorized = "登录已过期，请重新登录";
    // Order of judgement matters in these rows. A failure code ends the session even when the data
    // beside it has the wrong shape, and an empty body ends it, while a body that is not JSON
    // keeps it. Among the 4xx answers, 408 and 429 count as passing trouble and keep the session,
    // unlike 400, 401, 403 and 422. When the reply brings only an access token, the old refresh
    // token stays in use.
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
        // The case before may have replaced or cleared the tokens and the user, so all of them are
        // put back before the next one runs.
        signIn("old-token", "old-refresh");
        CacheService::shared().setCurrentUser(UserItem(7, std::string("玩家"), std::nullopt));
        backend().clearRequests();
        backend().on("POST", "/auth/refresh", c.refreshReply);
        // The replies are served in turn: the first request is refused, and the item is reached
        // only by sending the request again.
        backend().on("GET", "/item", std::vector<MockReply>{MockReply::empty(401), MockReply::envelope({{"id", 1}})});

        const std::string result = describe(getItem());
        EXPECT_TRUE(result.starts_with(c.result)) << result;
        EXPECT_EQ(CacheService::shared().token(), c.token);
        EXPECT_EQ(CacheService::shared().refreshToken(), c.refreshToken);
        EXPECT_EQ(CacheService::shared().currentUser().has_value(), c.userKept);

        const auto refreshes = backend().requests("POST", "/auth/refresh");
        ASSERT_FALSE(refreshes.empty());
        // The exact count is asked only where a reply was delivered normally. A dropped connection
        // has to show at least one request, which the ASSERT above covers.
        if (c.refreshReply.fault == MockReply::Fault::none) {
            EXPECT_EQ(refreshes.size(), 1u) << "the renewal is sent once";
        }
        // The renewal identifies itself with the refresh token in the header, in the place where
        // other requests carry the access token, and sends no body.
        EXPECT_EQ(refreshes[0].header("Authorization"), std::optional<std::string>("Bearer old-refresh"));
        EXPECT_TRUE(refreshes[0].body.empty());
        const auto items = backend().requests("GET", "/item");
        // Success takes two requests, the refused one and its repeat under the new token. After a
        // failed renewal the repeat must not go out, as it would only carry a token already
        // refused.
        if (c.result == "ok") {
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(items[1].header("Authorization"), std::optional<std::string>("Bearer new-token"));
        } else {
            EXPECT_EQ(items.size(), 1u);
        }
    }
}

// Without a refresh token there is nothing to renew with, so the 401 itself ends the session: the
// access token and the user are cleared and the caller hears that the login expired.
TEST_F(TokenRenewalTest, WithoutRefreshTokenNothingIsSentAndTheSessionEnds) {
    CacheService::shared().setRefreshToken(std::nullopt);
    backend().on("GET", "/item", MockReply::empty(401));
    EXPECT_EQ(describe(getItem()), "登录已过期，请重新登录");
    EXPECT_TRUE(backend().requests("POST", "/auth/refresh").empty());
    EXPECT_FALSE(CacheService::shared().token());
    EXPECT_FALSE(CacheService::shared().currentUser());
}

// /item answers 401 every time. The first refusal leads to a renewal and one repeat, the second is
// final, which keeps a request from renewing in a loop. The new tokens remain stored, because the
// renewal itself succeeded and only this request was turned down.
TEST_F(TokenRenewalTest, SecondUnauthorizedAfterRenewalGivesUp) {
    backend().on("POST", "/auth/refresh", MockReply::envelope({{"token", "new-token"}, {"refresh_token", "r2"}}));
    backend().on("GET", "/item", MockReply::empty(401));
    EXPECT_EQ(describe(getItem()), "登录已过期，请重新登录");
    EXPECT_EQ(backend().requests("POST", "/auth/refresh").size(), 1u);
    EXPECT_EQ(backend().requests("GET", "/item").size(), 2u);
    EXPECT_EQ(CacheService::shared().token(), std::optional<std::string>("new-token"));
    EXPECT_EQ(CacheService::shared().refreshToken(), std::optional<std::string>("r2"));
}

// Both requests leave with the old token and are refused, and the single renewal must serve both.
// Each is then sent again on its own and has to receive its own item, 1 for a and 2 for b.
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
    // The held reply is the renewal's. Once the back end is quiet as well, both 401s have been
    // dealt with, and the total of two requests shows that neither was repeated before the renewal
    // answered.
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
        // Two gates set the order of events: renewed holds the renewal's answer, refused holds the
        // upload's first 401.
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
        // Sent while old-token is still stored, because the renewal cannot finish before its gate
        // opens. That is how this upload's 401 can arrive after the token has been replaced.
        NetworkService::uploadAvatar("img", [&](Result<UploadResultItem> r) { uploaded = r; });
        // The item's refusal started the renewal; the upload's refusal waits.
        ASSERT_TRUE(backend().waitForHeldReplies(2));
        // With refused opened first, the upload's 401 arrives during the renewal and the upload
        // waits for its result. With renewed opened first, the 401 concerns a token that has been
        // replaced since, so the upload is repeated with new-token and no renewal. The wait after
        // each opening lets that answer be handled in full before the next one is released.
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
        // The two headers show that the refusal was for the old token and that the repeat picked
        // up the new one.
        EXPECT_EQ(uploads[0].header("Authorization"), std::optional<std::string>("Bearer old-token"));
        EXPECT_EQ(uploads[1].header("Authorization"), std::optional<std::string>("Bearer new-token"));
    }
}

// Renewal has to work the same for the carriers that return a page of items or no payload, not
// just for request.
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

    // Only the access token is replaced. old-refresh is still stored, since the renewal above
    // returned no refresh token, so the 401 on /like has something to renew with.
    CacheService::shared().setToken("stale");
    // The repeat is answered 204 without a body, which counts as success for a carrier that
    // expects no payload.
    backend().on("POST", "/like", std::vector<MockReply>{MockReply::empty(401), MockReply::empty(204)});
    auto liked =
        call<bool>([](Completion<bool> done) { NetworkService::requestSimple("/like", "POST", std::nullopt, done); });
    ASSERT_TRUE(liked && *liked);
    // One renewal for the page and one for the like: they follow each other, and a renewal is
    // shared only by requests that it can still serve.
    EXPECT_EQ(backend().requests("POST", "/auth/refresh").size(), 2u);
}

// Called directly, with no 401 before it, the operation hands the new access token to its
// completion. The request names a JSON content type although renewals carry no body.
TEST_F(TokenRenewalTest, RefreshTokenOperationDeliversTheNewToken) {
    backend().on("POST", "/auth/refresh", MockReply::envelope({{"token", "fresh"}}));
    auto token = call<std::string>([](Completion<std::string> done) { NetworkService::refreshToken(done); });
    ASSERT_TRUE(token && *token);
    // The first star opens the optional that says whether a completion came, the second the Result
    // inside it.
    EXPECT_EQ(**token, "fresh");
    const auto sent = backend().requests("POST", "/auth/refresh");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Content-Type"), std::optional<std::string>("application/json"));
}

namespace {

// What ends the first user's session while something of it is still out, and what the store holds
// once it has ended.
enum class SessionChange { signedOut, anotherSignedIn, sameUserAgain };

// A snapshot of the store that can be compared field by field. Its default, with all three empty,
// is the store after a sign-out.
struct StoredSession {
    std::optional<std::string> token;
    std::optional<std::string> refreshToken;
    std::optional<int64_t> userId;
};

// The switch has no default, so a compiler can warn when an enumerator is added without a text;
// the return after it serves values outside the named ones.
const char* describe(SessionChange change) {
    switch (change) {
    case SessionChange::signedOut: return "after sign-out";
    case SessionChange::anotherSignedIn: return "after sign-out and another user's sign-in";
    case SessionChange::sameUserAgain: return "after the same user signed in again";
    }
    return "";
}

// Signs the first user out as the settings screen does, and signs the next one in as the sign-in
// screen does; returns what the store then holds.
StoredSession changeSession(SessionChange change) {
    // Clearing comes first in all three changes, so the old session has ended even when the same
    // user returns. A plain sign-out stops here and returns the empty snapshot.
    CacheService::shared().clearAll();
    if (change == SessionChange::signedOut) return {};
    // The same user keeps id 7 but receives a2-token and a2-refresh. A check by user id alone
    // would therefore mistake the new session for the old one, which is what this variant is there
    // to catch. Another user gets id 8 and the b tokens.
    const bool same = change == SessionChange::sameUserAgain;
    const StoredSession next{same ? "a2-token" : "b-token", same ? "a2-refresh" : "b-refresh", same ? 7 : 8};
    CacheService::shared().setSession(*next.token, next.refreshToken);
    CacheService::shared().setCurrentUser(UserItem(*next.userId, std::string(same ? "甲" : "乙"), std::nullopt));
    return next;
}

// Reads the store into the same shape that changeSession returns, with an empty id when no user is
// stored.
StoredSession storedNow() {
    const std::optional<UserItem> user = CacheService::shared().currentUser();
    return {CacheService::shared().token(), CacheService::shared().refreshToken(),
            user ? std::optional<int64_t>(user->id) : std::nullopt};
}

} // namespace

// Whatever the first user's session began (a renewal, the requests waiting on it, a write refused
// with a 401) and answers after that session ended belongs to no one: it stores nothing, clears
// nothing, signs no one out, sends nothing again, and never runs under the session that followed.
TEST_F(TokenRenewalTest, WhatAnEndedSessionBeganBelongsToNoOne) {
    // Says what the first session has pending when it ends. For writeRefused and uploadRefused it
    // is a POST whose 401 is itself held; for the others it is a renewal already sent, with one
    // GET waiting on it, or two for severalWaiters. newSessionMeanwhile adds a request of the next
    // session while that renewal is out.
    enum class Outcome { renewed, refused, failed, writeRefused, uploadRefused, severalWaiters, newSessionMeanwhile };
    struct Case {
        const char* name;
        Outcome outcome;
        // The first user's renewal's answer, held until the session has changed.
        MockReply refreshReply;
    };
    const std::vector<Case> cases = {
        {"the renewal succeeds", Outcome::renewed,
         MockReply::envelope({{"token", "a-new-token"}, {"refresh_token", "a-new-refresh"}})},
        {"the renewal is refused", Outcome::refused, MockReply::empty(401)},
        {"the renewal fails", Outcome::failed, MockReply::empty(500)},
        {"a write answered 401", Outcome::writeRefused, MockReply::empty(500)},
        {"an upload answered 401", Outcome::uploadRefused, MockReply::empty(500)},
        {"several requests wait on the renewal", Outcome::severalWaiters,
         MockReply::envelope({{"token", "a-new-token"}, {"refresh_token", "a-new-refresh"}})},
        {"the next session meets a 401 while the renewal is out", Outcome::newSessionMeanwhile,
         MockReply::envelope({{"token", "a-new-token"}, {"refresh_token", "a-new-refresh"}})},
    };
    // Counts the announcements that the session ended, which send the window to the sign-in screen.
    struct Announcements {
        // Declared before observation because members are initialised in order and the observer
        // copies this pointer. The copy shares the same counter, so resetting it through
        // sessionEnds is seen by the observer.
        std::shared_ptr<int> count = std::make_shared<int>(0);
        core::NotificationCenter::ObserverToken observation = core::NotificationCenter::defaultCenter().addObserver(
            TokenRenewal::sessionEndedNotification, nullptr, [count = count](const core::Notification&) { ++*count; });
        // Runs also when a failed ASSERT returns early, so the observer does not stay registered
        // beyond this test.
        ~Announcements() { core::NotificationCenter::defaultCenter().removeObserver(observation); }
    } sessionEnds;

    for (const Case& c : cases) {
        for (const SessionChange change :
             {SessionChange::signedOut, SessionChange::anotherSignedIn, SessionChange::sameUserAgain}) {
            // After a plain sign-out there is no next session to meet a 401, so this pair is left
            // out: 7 outcomes times 3 changes, less one, makes 20 runs.
            if (c.outcome == Outcome::newSessionMeanwhile && change == SessionChange::signedOut) continue;
            SCOPED_TRACE(std::string(c.name) + ", " + describe(change));
            // The run before left the next session's tokens and user in the store; they are
            // cleared so that this one begins with the first user alone.
            CacheService::shared().clearAll();
            signIn("a-token", "a-refresh");
            CacheService::shared().setCurrentUser(UserItem(7, std::string("甲"), std::nullopt));
            backend().clearRequests();
            *sessionEnds.count = 0;

            // The first user's requests are refused as expired; a write's refusal is held until the
            // session has changed, and so is the first user's renewal.
            auto held = std::make_shared<testsupport::MockGate>();
            const bool writes = c.outcome == Outcome::writeRefused || c.outcome == Outcome::uploadRefused;
            // Answers depend on the bearer token, so one path serves all sessions. a-token is
            // refused, with the refusal held for writes, and b-token and a2-token are refused at
            // once so that the next session must renew too. Other requests get an item whose id
            // names the token that fetched it: 1 for a-new-token, 2 otherwise. The url beside it
            // lets the same reply satisfy an upload.
            const auto byToken = [held, writes](const testsupport::RecordedRequest& request) {
                const std::string bearer = request.header("Authorization").value_or("");
                if (bearer == "Bearer a-token")
                    return writes ? MockReply::empty(401).heldUntil(held) : MockReply::empty(401);
                if (bearer == "Bearer b-token" || bearer == "Bearer a2-token") return MockReply::empty(401);
                return MockReply::envelope({{"id", bearer == "Bearer a-new-token" ? 1 : 2}, {"url", "u"}});
            };
            backend().on("GET", "/item", byToken);
            backend().on("GET", "/other", byToken);
            backend().on("POST", "/follow", byToken);
            backend().on("POST", "/upload/avatar", byToken);
            // The row serves several runs, each with a gate of its own, so the gate is put on a
            // copy and the table's reply stays unheld.
            const MockReply heldRefresh = MockReply(c.refreshReply).heldUntil(held);
            // Only a-refresh meets the gate. b-refresh and a2-refresh are answered immediately,
            // which allows the next session to complete its renewal while the first one's is still
            // out.
            backend().on("POST", "/auth/refresh", [heldRefresh](const testsupport::RecordedRequest& request) {
                if (request.header("Authorization") == std::optional<std::string>("Bearer a-refresh"))
                    return heldRefresh;
                return MockReply::envelope({{"token", "next-new-token"}, {"refresh_token", "next-new-refresh"}});
            });

            // One slot for each request of the first user, empty until its completion runs, then
            // "ok" or the error's text.
            std::vector<std::optional<std::string>> firstUsers;
            // Adds a slot and starts the operation with a completion that fills it. The completion
            // keeps the index and not a reference to the slot, because adding a second slot may
            // move the first in memory. The index must match the slot just added, so calls go 0,
            // then 1.
            const auto start = [&](std::size_t index, auto operation) {
                firstUsers.emplace_back();
                operation([&firstUsers, index](auto result) {
                    firstUsers[index] = result ? std::string("ok") : result.error().errorDescription();
                });
            };
            // Returns an operation that start can run with whatever completion it makes. The path
            // is captured by value, since getFrom has returned by the time the operation runs.
            const auto getFrom = [](std::string path) {
                return [path](auto done) {
                    NetworkService::request<RenewalItem>(path, "GET", std::nullopt, readRenewalItem,
                                                         [done](Result<RenewalItem> r) { done(r); });
                };
            };
            switch (c.outcome) {
            case Outcome::writeRefused:
                start(0, [](auto done) {
                    NetworkService::requestSimple("/follow", "POST", std::nullopt, [done](Result<bool> r) { done(r); });
                });
                break;
            case Outcome::uploadRefused:
                start(0, [](auto done) {
                    NetworkService::uploadAvatar("img", [done](Result<UploadResultItem> r) { done(r); });
                });
                break;
            case Outcome::severalWaiters:
                start(0, getFrom("/item"));
                start(1, getFrom("/other"));
                break;
            // Covers renewed, refused, failed and newSessionMeanwhile, which begin alike and
            // differ in the renewal's answer or in what follows.
            default: start(0, getFrom("/item"));
            }
            // The held reply is a write's 401 or the renewal's answer; two waiting requests still
            // lead to one renewal. Quiet after that means every other refusal has been handled, so
            // the session changes at a known point.
            ASSERT_TRUE(backend().waitForHeldReplies(1));
            ASSERT_TRUE(testsupport::waitUntilQuiet(&backend()));

            const StoredSession next = changeSession(change);
            std::optional<Result<RenewalItem>> nextUsers;
            if (c.outcome == Outcome::newSessionMeanwhile) {
                // Goes out with b-token or a2-token, is refused, renews with that session's own
                // refresh token and is answered, all before the gate opens.
                NetworkService::request<RenewalItem>("/item", "GET", std::nullopt, readRenewalItem,
                                                     [&](Result<RenewalItem> r) { nextUsers = r; });
                ASSERT_TRUE(testsupport::waitUntilQuiet(&backend()));
                // The next session renews its own session; it waits for nothing of the first's.
                EXPECT_TRUE(nextUsers.has_value()) << "the next session's request waits on the first's renewal";
                if (nextUsers && !*nextUsers) ADD_FAILURE() << nextUsers->error().errorDescription();
            }
            // A next session that renewed itself holds the next-new tokens with its user
            // unchanged. In the other runs the store must stay exactly as changeSession left it.
            const StoredSession expected = c.outcome == Outcome::newSessionMeanwhile
                                               ? StoredSession{"next-new-token", "next-new-refresh", next.userId}
                                               : next;
            // Emptied just before the gate opens, so anything recorded from here on was set off by
            // the first session's late answers.
            backend().clearRequests();

            held->open();
            ASSERT_TRUE(waitUntil([&] {
                return std::ranges::all_of(firstUsers, [](const auto& result) { return result.has_value(); });
            }));
            // The completions may run before the rest has settled, so a further wait gives a stray
            // repeat or renewal time to appear before the store and the requests are read.
            ASSERT_TRUE(testsupport::waitUntilQuiet(&backend()));
            // The first user's requests hear that their session ended, and nothing else; a refusal
            // that came while no one is signed in says so as it is.
            const bool refusedSignedOut = writes && change == SessionChange::signedOut;
            const NetworkError heard = refusedSignedOut ? NetworkError::unauthorized() : NetworkError::sessionEnded();
            for (const auto& result : firstUsers) EXPECT_EQ(*result, heard.errorDescription());
            if (nextUsers && *nextUsers) {
                EXPECT_EQ((*nextUsers)->id, 2) << "the next session was answered the first's data";
            }
            const StoredSession stored = storedNow();
            EXPECT_EQ(stored.token, expected.token);
            EXPECT_EQ(stored.refreshToken, expected.refreshToken);
            EXPECT_EQ(stored.userId, expected.userId);
            // Holds for the signed-out runs as well: neither the sign-out through clearAll nor a
            // late refusal may announce an end of session.
            EXPECT_EQ(*sessionEnds.count, 0) << "the session that followed was told it ended";
            // The loop body runs only if something was sent. It would report a write repeated
            // under the next user's token as well as a renewal started for a session that is gone.
            for (const auto& sent : backend().requests())
                ADD_FAILURE() << "sent after the first session's answers: " << sent.method << " " << sent.path << " "
                              << sent.header("Authorization").value_or("without a token");
        }
    }
}
