/*
 * Drives NetworkService against a mock back end and checks what goes out and how failures come
 * back: targets, headers and bodies, the bearer header, unusable addresses, redirects and
 * deadlines. The fixture's call runs an asynchronous operation and returns its result as an
 * optional, and the requests the back end recorded are read afterwards. The Authorization header
 * comes from the stored token, so a test stores one before it sends. The last two tests need no
 * back end and compare the error texts that users read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/Coding/Coding.h"
#include "Services/CacheService.h"
#include "Services/Network/FailureWords.h"
#include "Services/Network/RequestBuilder.h"
#include "Services/NetworkService.h"
#include "support/OperationTable.h"

using testsupport::ExpectedCall;
using testsupport::MockReply;

namespace {

// The smallest payload a reply can carry here; its id also tells which reply was delivered.
struct RoadItem {
    int64_t id = 0;
};

// Goes through finish instead of returning the item directly, so the caller gets a Decoded that
// can also stand for a failed read.
Decoded<RoadItem> readRoadItem(JsonObjectReader& r) {
    RoadItem item;
    r.required("id", item.id);
    return r.finish(std::move(item));
}

class RoadTest : public testsupport::OperationTable {};

} // namespace

TEST_F(RoadTest, RequestsAreBuiltFromMethodAndParameters) {
    signIn("abc");
    struct Case {
        const char* name;
        std::string method;
        std::string endpoint;
        // nullopt and an empty dictionary differ: the first leaves the endpoint's query as
        // written, while the second still sets a query, so /list becomes /list?.
        std::optional<Params> params;
        std::string expectedTarget;
        std::optional<std::string> contentType;
        std::string body;
    };
    // GET carries parameters in the query and has no Content-Type; POST carries them in a JSON
    // body, and POST and DELETE name application/json even when the body is empty. Among the value
    // forms, 1.0 keeps its fraction, and -9007199254740993 has a magnitude of 2^53 + 1, which a
    // double cannot hold, so it must stay an integer all the way. Text is percent-encoded byte by
    // byte from UTF-8: & becomes %26, a space %20 and 中 %E4%B8%AD.
    const std::vector<Case> cases = {
        {"GET with page parameters", "GET", "/list", Params{{"page", 1}, {"page_size", 20}},
         "/api/v1/list?page=1&page_size=20", std::nullopt, ""},
        {"POST with the same parameters", "POST", "/list", Params{{"page", 1}, {"page_size", 20}}, "/api/v1/list",
         "application/json", R"({"page":1,"page_size":20})"},
        {"DELETE without parameters", "DELETE", "/list", std::nullopt, "/api/v1/list", "application/json", ""},
        {"POST without parameters", "POST", "/list", std::nullopt, "/api/v1/list", "application/json", ""},
        {"written query replaced by parameters", "GET", "/list?old=1", Params{{"new", 2}}, "/api/v1/list?new=2",
         std::nullopt, ""},
        {"written query kept without parameters", "GET", "/list?old=1", std::nullopt, "/api/v1/list?old=1",
         std::nullopt, ""},
        {"empty dictionary gives an empty query", "GET", "/list", Params{}, "/api/v1/list?", std::nullopt, ""},
        {"query value forms", "GET", "/list",
         Params{{"flag", true}, {"off", false}, {"id", int64_t{-9007199254740993}}, {"ratio", 1.0}, {"half", 0.5}},
         "/api/v1/list?flag=true&off=false&id=-9007199254740993&ratio=1.0&half=0.5", std::nullopt, ""},
        {"user text cannot add parameters", "GET", "/search", Params{{"q", "a&b=c #?+ 中文"}},
         "/api/v1/search?q=a%26b%3Dc%20%23%3F%2B%20%E4%B8%AD%E6%96%87", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        // Replies are found by path without the query, so /list?old=1 is answered by the /list
        // entry. Both paths are registered again for each case because the method changes.
        backend().on(c.method, "/list", MockReply::envelope({{"id", 1}}));
        backend().on(c.method, "/search", MockReply::envelope({{"id", 1}}));
        auto result = call<RoadItem>([&](Completion<RoadItem> done) {
            NetworkService::request<RoadItem>(c.endpoint, c.method, c.params, readRoadItem, done);
        });
        // Stops the test before requests().back() is read, which needs at least one recorded
        // request.
        ASSERT_TRUE(result && *result);
        const auto sent = backend().requests().back();
        EXPECT_EQ(sent.target, c.expectedTarget);
        EXPECT_EQ(sent.header("Content-Type"), c.contentType);
        EXPECT_EQ(sent.header("Authorization"), std::optional<std::string>("Bearer abc"));
        // An empty expectation is compared as bytes, because parsing an empty text as JSON throws.
        // Other bodies are compared as parsed values, so key order and spacing do not matter.
        if (c.body.empty()) {
            EXPECT_TRUE(sent.body.empty()) << sent.body;
        } else {
            EXPECT_EQ(nlohmann::json::parse(sent.body), nlohmann::json::parse(c.body));
        }
    }
}

// The token goes straight into the cache between requests, so each header shows what was stored
// when that request was sent. No token means no header, while an empty token still produces one.
TEST_F(RoadTest, BearerHeaderFollowsTheStoredToken) {
    backend().on("GET", "/me", MockReply::envelope({{"id", 1}}));
    struct Case {
        std::optional<std::string> token;
        std::optional<std::string> header;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        // "Bearer " goes out; HTTP drops the trailing space of a header value on arrival.
        {"", "Bearer"},
        {"t-1", "Bearer t-1"},
    };
    for (const Case& c : cases) {
        CacheService::shared().setToken(c.token);
        backend().clearRequests();
        auto result = call<RoadItem>([](Completion<RoadItem> done) {
            NetworkService::request<RoadItem>("/me", "GET", std::nullopt, readRoadItem, done);
        });
        ASSERT_TRUE(result && *result);
        EXPECT_EQ(backend().requests().back().header("Authorization"), c.header);
    }
}

TEST_F(RoadTest, UnusableBaseOrEndpointGivesInvalidURLAtOnce) {
    struct Case {
        // nullptr selects the mock's own working base, which leaves the endpoint as the only thing
        // wrong with the case.
        const char* base;
        const char* endpoint;
    };
    const Case cases[] = {
        {"http://api.quenvaro.example/api/v1", "/x"}, // the session never travels in the clear
        {"ftp://127.0.0.1/api/v1", "/x"},
        {"not a url", "/x"},
        {nullptr, "/with space"},
        {nullptr, "/quote\"d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base ? c.base : "mock") + c.endpoint);
        // Set anew for each case, since the override of the case before would otherwise still
        // apply.
        NetworkService::setBaseURLOverride(c.base ? std::optional<std::string>(c.base) : backend().baseURL());
        // Read right after the call with no wait in between, so the check holds only if the
        // completion runs inside requestSimple itself.
        std::optional<Result<bool>> simple;
        NetworkService::requestSimple(c.endpoint, "POST", std::nullopt, [&](Result<bool> r) { simple = r; });
        ASSERT_TRUE(simple.has_value()) << "invalidURL reaches the completion before the carrier returns";
        ASSERT_FALSE(*simple);
        EXPECT_EQ(simple->error().kind(), NetworkError::Kind::invalidURL);

        // The carrier that decodes a payload must fail in the same immediate way as the one
        // without; here the text is compared instead of the kind.
        std::optional<Result<RoadItem>> plain;
        NetworkService::request<RoadItem>(c.endpoint, "GET", std::nullopt, readRoadItem,
                                          [&](Result<RoadItem> r) { plain = r; });
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(plain->error().errorDescription(), "无效的URL");
    }
    // Counted across both carriers and the whole table, so a single request that slipped through
    // to the mock would show.
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(RoadTest, RequestsFollowNoRedirectOffTheirOrigin) {
    // A second back end is another origin. Its id 666 and its token would turn up in a result if a
    // redirect to it were followed.
    testsupport::MockBackend elsewhere;
    elsewhere.on("GET", "/here", MockReply::envelope({{"id", 666}}));
    elsewhere.on("POST", "/auth/login", MockReply::envelope({{"id", 666}, {"token", "stolen"}}));
    backend().on("GET", "/here", MockReply::envelope({{"id", 1}}));
    backend().on("GET", "/moved", MockReply::empty(301).withHeader("Location", backend().baseURL() + "/here"));
    backend().on("GET", "/away", MockReply::empty(302).withHeader("Location", elsewhere.baseURL() + "/here"));
    backend().on("POST", "/auth/login",
                 MockReply::empty(307).withHeader("Location", elsewhere.baseURL() + "/auth/login"));
    signIn("session-token");

    // /moved answers 301 to /here on the same back end. The header is checked on the second
    // request, because the session has to be carried over the hop for the item to be fetched as
    // the signed-in user.
    auto moved = call<RoadItem>([](Completion<RoadItem> done) {
        NetworkService::request<RoadItem>("/moved", "GET", std::nullopt, readRoadItem, done);
    });
    ASSERT_TRUE(moved && *moved) << "a redirect within the origin is followed";
    EXPECT_EQ((*moved)->id, 1);
    EXPECT_EQ(backend().requests("GET", "/here").back().header("Authorization"),
              std::optional<std::string>("Bearer session-token"));

    auto away = call<RoadItem>([](Completion<RoadItem> done) {
        NetworkService::request<RoadItem>("/away", "GET", std::nullopt, readRoadItem, done);
    });
    ASSERT_TRUE(away);
    ASSERT_FALSE(*away) << "a redirect to another origin is a failure the caller sees";
    // Said as what it is: a network error naming the refused redirect, not unreadable data.
    EXPECT_EQ(away->error().kind(), NetworkError::Kind::networkError);
    // Asserted first because the next line reads the code through it.
    ASSERT_TRUE(away->error().transportError());
    EXPECT_EQ(away->error().transportError()->code, core::URLError::Code::redirectRefused);
    EXPECT_NE(away->error().errorDescription().find("服务器重定向到了不允许访问的地址"), std::string::npos)
        << away->error().errorDescription();
    EXPECT_EQ(backend().requests("GET", "/away").size(), 1u) << "a refused redirect is not asked for again";

    // A 307 asks for the same method and body to be sent again, so following it would have
    // repeated the password to the other origin. The zero count below covers the redirected GET
    // above as well.
    auto login = call<bool>([](Completion<bool> done) {
        NetworkService::requestSimple("/auth/login", "POST", Params{{"password", "p@ss"}}, done);
    });
    ASSERT_TRUE(login);
    ASSERT_FALSE(*login);
    EXPECT_EQ(login->error().kind(), NetworkError::Kind::networkError);
    EXPECT_EQ(elsewhere.requestCount(), 0u) << "neither the session nor the password left the origin";
}

// Builds a request without sending it. The interval is passed in and must arrive as 30 seconds,
// whereas the overall deadline and the same-origin policy are not arguments, so they must already
// be in place on what buildRequest returns.
TEST_F(RoadTest, EveryRequestHasADeadline) {
    const core::URL url = *core::URL::parse(backend().baseURL() + "/x");
    const core::URLRequest request =
        RequestBuilder::buildRequest(url, "GET", std::nullopt, NetworkService::timeoutInterval, std::nullopt);
    EXPECT_EQ(request.timeoutInterval, 30.0);
    EXPECT_EQ(request.resourceTimeoutInterval, NetworkService::requestDeadline);
    EXPECT_EQ(request.redirectPolicy, core::RedirectPolicy::sameOrigin);
}

TEST(NetworkErrorTexts, FixedChineseMessages) {
    core::URLError transport = core::URLError::make(core::URLError::Code::timedOut, false);
    struct Case {
        NetworkError error;
        std::string description;
        // Set where the text goes on with an underlying error whose wording is not fixed here;
        // such a case asks for the prefix and for something after it.
        bool prefixOnly;
    };
    // An empty server message stays empty, with no stock phrase put in its place. The number is
    // not part of the text either: serverError(404, "页面不存在") reads only 页面不存在, and 404 is reached
    // through code().
    const Case cases[] = {
        {NetworkError::decodingError(DecodeError{DecodeError::Kind::keyNotFound, "id", "no id"}),
         "数据解析失败: ", true},
        {NetworkError::serverError(404, "页面不存在"), "页面不存在", false},
        {NetworkError::serverError(1, ""), "", false},
        {NetworkError::networkError(transport), "网络错误: ", true},
        {NetworkError::invalidURL(), "无效的URL", false},
        {NetworkError::noData(), "没有数据返回", false},
        {NetworkError::unauthorized(), "登录已过期，请重新登录", false},
        {NetworkError::sessionEnded(), "登录状态已改变，请求已取消", false},
        {NetworkError::unknown(), "未知错误", false},
    };
    for (const Case& c : cases) {
        const std::string text = c.error.localizedDescription();
        if (c.prefixOnly) {
            EXPECT_TRUE(text.starts_with(c.description)) << text;
            EXPECT_GT(text.size(), c.description.size()) << "the underlying error follows the prefix";
        } else {
            EXPECT_EQ(text, c.description);
        }
    }
    EXPECT_EQ(NetworkError::serverError(404, "x").code(), 404);
}

// messageAfter joins the screen's words to the cause alone. A cannotConnectToHost error gives
// 设置保存失败: 无法连接到服务器, without 网络错误 in between, and a decoding error is reduced to a fixed phrase
// that leaves out the missing key. Errors that have no prefix of their own follow unchanged.
TEST(NetworkErrorTexts, AScreensOwnWordsTakeThePlaceOfTheErrorsOwnPrefix) {
    struct Case {
        NetworkError error;
        std::string message;
    };
    const Case cases[] = {
        {NetworkError::networkError(core::URLError::make(core::URLError::Code::cannotConnectToHost, true)),
         "设置保存失败: 无法连接到服务器"},
        {NetworkError::decodingError(DecodeError{DecodeError::Kind::keyNotFound, "id", "no id"}),
         "设置保存失败: 数据格式不正确"},
        {NetworkError::serverError(500, "服务繁忙"), "设置保存失败: 服务繁忙"},
        {NetworkError::unauthorized(), "设置保存失败: 登录已过期，请重新登录"},
        {NetworkError::noData(), "设置保存失败: 没有数据返回"},
    };
    for (const Case& c : cases) EXPECT_EQ(messageAfter("设置保存失败: ", c.error), c.message);
}
