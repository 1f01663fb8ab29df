#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URLSession.h"
#include "support/ManualClockTest.h"
#include "support/MockBackend.h"

using core::URL;
using core::URLError;
using core::URLRequest;
using core::URLSession;
using testsupport::MockBackend;
using testsupport::MockReply;

namespace {

struct Outcome {
    std::optional<std::string> data;
    std::optional<core::HTTPURLResponse> response;
    std::optional<URLError> error;
    int calls = 0;
};

class URLSessionTest : public testsupport::ManualClockTest {
protected:
    std::shared_ptr<URLSession> makeSession(std::size_t maxBytes = 1024 * 1024) {
        URLSession::Configuration configuration;
        configuration.maxResponseBytes = maxBytes;
        configuration.callbackQueue = URLSession::processQueue(core::DispatchQueue::main());
        return URLSession::make(configuration);
    }

    URLRequest request(const std::string& pathAndQuery, std::string method = "GET") {
        URLRequest r(*URL::parse(backend.baseURL() + pathAndQuery), 5.0);
        r.httpMethod = std::move(method);
        return r;
    }

    // Runs one task to its completion, with completions delivered on the main run loop.
    Outcome run(URLSession& session, URLRequest r) {
        auto outcome = std::make_shared<Outcome>();
        auto task = session.dataTask(std::move(r), [outcome](auto data, auto response, auto error) {
            outcome->data = std::move(data);
            outcome->response = std::move(response);
            outcome->error = std::move(error);
            ++outcome->calls;
        });
        task->resume();
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return outcome->calls > 0; }, 10.0));
        return *outcome;
    }

    MockBackend backend;
    std::shared_ptr<URLSession> session = makeSession();
};

TEST_F(URLSessionTest, GetDeliversBodyStatusAndHeadersAndSendsHeadersAndQuery) {
    backend.on("GET", "/content/posts", MockReply::json({{"list", {1, 2}}}).withHeader("X-Trace", "abc"));
    auto r = request("/content/posts?page=1&q=%E4%BD%A0%20%26%3D");
    r.setValue("Bearer t0k", "Authorization");
    const auto outcome = run(*session, r);

    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->value("x-trace"), "abc") << "header names compare case-insensitively";
    EXPECT_EQ(nlohmann::json::parse(*outcome.data), (nlohmann::json{{"list", {1, 2}}}));

    ASSERT_EQ(backend.requestCount(), 1u);
    const auto sent = backend.requests().front();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/content/posts");
    EXPECT_EQ(sent.header("authorization"), "Bearer t0k");
    EXPECT_FALSE(sent.header("Content-Type")) << "a GET carries no Content-Type of the transport's own";
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sent.query, (Items{{"page", "1"}, {"q", "你 &="}}));
}

TEST_F(URLSessionTest, PostSendsTheBodyAndOnlyTheHeadersGiven) {
    backend.on("POST", "/auth/login", MockReply::envelope({{"token", "abc"}}));
    backend.on("DELETE", "/content/posts/{id}", MockReply::empty(204));

    auto login = request("/auth/login", "POST");
    login.setValue("application/json", "Content-Type");
    login.httpBody = R"({"username":"小明","password":"p&w=1"})";
    const auto created = run(*session, login);
    ASSERT_FALSE(created.error);
    EXPECT_EQ(nlohmann::json::parse(*created.data)["data"]["token"], "abc");

    const auto removed = run(*session, request("/content/posts/42", "DELETE"));
    ASSERT_FALSE(removed.error);
    EXPECT_EQ(removed.response->statusCode, 204);
    EXPECT_EQ(removed.data, std::string()) << "a reply without a body still delivers (empty) data";

    auto emptyPost = request("/auth/login", "POST");
    run(*session, emptyPost);

    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].json(), nlohmann::json::parse(login.httpBody));
    EXPECT_FALSE(sent[0].header("Expect")) << "no 100-continue round trip";
    EXPECT_EQ(sent[1].method, "DELETE");
    EXPECT_EQ(sent[1].path, "/content/posts/42");
    EXPECT_EQ(sent[2].body, "");
    EXPECT_FALSE(sent[2].header("Content-Type")) << "no form type is invented for a POST without one";
}

TEST_F(URLSessionTest, AConnectionDroppedWithoutAnAnswerNeverSendsAPostTwice) {
    // The first request leaves a kept-alive connection behind; the server then drops the next one
    // without answering. An idempotent GET may be resent by the transport, a POST never.
    backend.on("GET", "/warm", MockReply::text("ok"));
    backend.on("POST", "/orders", MockReply::drop());

    ASSERT_FALSE(run(*session, request("/warm")).error);
    auto order = request("/orders", "POST");
    order.httpBody = R"({"product_id":7})";
    const auto sent = run(*session, order);
    ASSERT_TRUE(sent.error);
    std::size_t orders = 0;
    for (const auto& r : backend.requests()) orders += r.path == "/orders" ? 1 : 0;
    EXPECT_EQ(orders, 1u) << "the order reached the server exactly once";
}

TEST_F(URLSessionTest, HttpErrorStatusesAreRepliesAndRoutesAnswerInSequence) {
    backend.on("GET", "/app/versions/latest",
               std::vector<MockReply>{MockReply::text("down", 500), MockReply::envelope({{"version", "2.0"}})});
    const auto first = run(*session, request("/app/versions/latest"));
    const auto second = run(*session, request("/app/versions/latest"));
    const auto third = run(*session, request("/app/versions/latest"));
    const auto unrouted = run(*session, request("/nowhere"));

    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.response->statusCode, 500);
    EXPECT_EQ(first.data, "down");
    EXPECT_EQ(second.response->statusCode, 200);
    EXPECT_EQ(third.response->statusCode, 200) << "the last reply of a sequence repeats";
    ASSERT_FALSE(unrouted.error);
    EXPECT_EQ(unrouted.response->statusCode, 404);
    EXPECT_EQ(nlohmann::json::parse(*unrouted.data)["code"], 404);
}

TEST_F(URLSessionTest, TransportFailuresSayWhetherTheRequestLeft) {
    // A port that was listening and is closed again refuses connections.
    std::uint16_t closedPort;
    {
        MockBackend gone;
        closedPort = gone.port();
    }
    auto tiny = makeSession(1000);
    backend.on("GET", "/drop", MockReply::drop());
    backend.on("GET", "/truncated", MockReply::truncated(std::string(400, 'x')));
    backend.on("GET", "/garbage", MockReply::garbage());
    backend.on("GET", "/slow", MockReply::json({{"late", true}}).withDelay(2000));
    backend.on("GET", "/big", MockReply::text(std::string(5000, 'b')));

    struct Case {
        const char* name;
        URLRequest request;
        URLSession* session;
        URLError::Code code;
        bool neverMade;
    };
    URLRequest refused(*URL::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/api/v1/x"), 5.0);
    URLRequest slow = request("/slow");
    slow.timeoutInterval = 0.3;
    URLRequest ftp(*URL::parse("ftp://127.0.0.1:" + std::to_string(backend.port()) + "/file"), 5.0);
    URLRequest file(*URL::parse("file:///etc/passwd"), 5.0);
    URLRequest tls(*URL::parse("https://127.0.0.1:" + std::to_string(backend.port()) + "/api/v1/tls"), 5.0);
    URLRequest injected = request("/injected");
    injected.setValue("abc\r\nX-Admin: 1", "Authorization");
    const Case cases[] = {
        {"refused", refused, session.get(), URLError::Code::cannotConnectToHost, true},
        {"dropped", request("/drop"), session.get(), URLError::Code::networkConnectionLost, false},
        {"truncated", request("/truncated"), session.get(), URLError::Code::networkConnectionLost, false},
        {"garbage", request("/garbage"), session.get(), URLError::Code::badServerResponse, false},
        {"timed out", slow, session.get(), URLError::Code::timedOut, false},
        {"too big", request("/big"), tiny.get(), URLError::Code::dataLengthExceedsMaximum, false},
        {"ftp", ftp, session.get(), URLError::Code::unsupportedURL, true},
        {"file", file, session.get(), URLError::Code::unsupportedURL, true},
        {"header with a line break", injected, session.get(), URLError::Code::badURL, true},
        {"https to a plain server", tls, session.get(), URLError::Code::secureConnectionFailed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = run(*c.session, c.request);
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code) << outcome.error->localizedDescription();
        EXPECT_EQ(outcome.error->connectionNeverMade, c.neverMade);
        EXPECT_FALSE(outcome.data);
        EXPECT_FALSE(outcome.response);
        EXPECT_FALSE(outcome.error->localizedDescription().empty());
    }
    for (const auto& sent : backend.requests()) {
        EXPECT_NE(sent.path, "/file") << "a refused scheme does no I/O";
        EXPECT_NE(sent.path, "/injected") << "a refused header does no I/O";
    }
}

TEST_F(URLSessionTest, MockRoutesMatchWildcardsHandlersAndRootPaths) {
    backend.on("GET", "/users/{id}/posts", MockReply::json({{"which", "wildcard"}}));
    backend.on("POST", "/echo", [](const testsupport::RecordedRequest& r) {
        return MockReply::json({{"method", r.method}, {"body", r.json()}, {"q", r.queryValue("q").value_or("")}});
    });
    backend.onRoot("GET", "/health", MockReply::text("up"));

    const auto wildcard = run(*session, request("/users/7/posts"));
    EXPECT_EQ(wildcard.response->statusCode, 200);
    const auto tooDeep = run(*session, request("/users/7/posts/extra"));
    EXPECT_EQ(tooDeep.response->statusCode, 404) << "a wildcard matches exactly one segment";
    auto echo = request("/echo?q=a%26b", "POST");
    echo.httpBody = R"({"n":1})";
    const auto echoed = run(*session, echo);
    EXPECT_EQ(nlohmann::json::parse(*echoed.data), (nlohmann::json{{"method", "POST"}, {"body", {{"n", 1}}}, {"q", "a&b"}}));
    URLRequest health(*URL::parse(backend.origin() + "/health"), 5.0);
    EXPECT_EQ(run(*session, health).data, "up");

    EXPECT_EQ(backend.requests("GET", "/users/{id}/posts").size(), 1u);
    EXPECT_EQ(backend.requests().back().path, "/health") << "paths outside the API prefix are logged whole";
}

TEST_F(URLSessionTest, CancelEndsTheTaskOnceWithCancelled) {
    backend.on("GET", "/slow", MockReply::json({{"late", true}}).withDelay(3000));
    std::atomic<int> calls{0};
    std::optional<URLError> error;
    auto task = session->dataTask(request("/slow"), [&](auto, auto, auto e) {
        error = e;
        ++calls;
    });
    task->resume();
    ASSERT_TRUE(backend.waitForRequests(1));
    task->cancel();
    task->cancel();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return calls > 0; }, 5.0));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, URLError::Code::cancelled);
    EXPECT_EQ(task->state(), core::URLSessionDataTask::State::completed);

    // Cancelling before resume completes without any request.
    int earlyCalls = 0;
    auto early = session->dataTask(request("/slow"), [&](auto, auto, auto e) {
        EXPECT_EQ(e->code, URLError::Code::cancelled);
        ++earlyCalls;
    });
    early->cancel();
    early->resume();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return earlyCalls > 0; }, 5.0));
    core::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(earlyCalls, 1);
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(URLSessionTest, RedirectsAreFollowedOnlyToHttp) {
    backend.on("GET", "/moved", MockReply::empty(302).withHeader("Location", backend.baseURL() + "/here"));
    backend.on("GET", "/here", MockReply::text("arrived"));
    backend.on("GET", "/to-file", MockReply::empty(302).withHeader("Location", "file:///etc/passwd"));

    const auto moved = run(*session, request("/moved"));
    ASSERT_FALSE(moved.error);
    EXPECT_EQ(moved.data, "arrived");
    EXPECT_EQ(moved.response->url.path(), "/api/v1/here") << "the response names the final URL";

    const auto toFile = run(*session, request("/to-file"));
    ASSERT_TRUE(toFile.error);
    EXPECT_EQ(toFile.error->code, URLError::Code::unsupportedURL);
}

TEST_F(URLSessionTest, ImageFetchDeliversBytesOrAnError) {
    auto session = makeSession(64);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0');
    backend.on("GET", "/img/{id}", MockReply::text(png, 200, "image/png"));
    backend.on("GET", "/big", MockReply::text(std::string(100, 'x'), 200, "image/png"));

    struct Case {
        const char* path;
        std::optional<std::string> data;
        std::optional<URLError::Code> code;
        std::optional<int> status;
    };
    const Case cases[] = {
        {"/img/7", png, std::nullopt, std::nullopt},
        {"/missing.png", std::nullopt, URLError::Code::badServerResponse, 404},
        {"/big", std::nullopt, URLError::Code::dataLengthExceedsMaximum, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool done = false;
        std::optional<std::string> data;
        std::optional<URLError> error;
        session->fetchImageData(*URL::parse(backend.baseURL() + c.path), [&](auto d, auto e) {
            data = std::move(d);
            error = std::move(e);
            done = true;
        });
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done; }, 5.0));
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(error ? std::optional(error->code) : std::nullopt, c.code);
        if (c.status) {
            EXPECT_EQ(error->httpStatus, c.status);
        }
    }
}

TEST_F(URLSessionTest, DefaultCallbackQueueIsTheSessionsOwnAndDestructionCancels) {
    backend.on("GET", "/ok", MockReply::text("ok"));
    backend.on("GET", "/slow", MockReply::text("late").withDelay(3000));
    auto own = URLSession::make({});
    std::atomic<bool> offMain{false};
    std::atomic<int> done{0};
    own->dataTask(request("/ok"), [&](auto, auto, auto) {
        offMain = !core::RunLoop::isMainThread();
        ++done;
    })->resume();
    std::optional<URLError> cancelled;
    own->dataTask(request("/slow"), [&](auto, auto, auto error) {
        cancelled = error;
        ++done;
    })->resume();
    ASSERT_TRUE(backend.waitForRequests(2));
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done.load() >= 1; }, 5.0));
    own.reset();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done.load() == 2; }, 5.0));
    EXPECT_TRUE(offMain.load());
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->code, URLError::Code::cancelled);
}

} // namespace
