/*
 * Runs real HTTP exchanges between a URL session and a mock server in the same process, then
 * compares what the completion received with what the server recorded. The fixture delivers
 * completions on the main queue, so they run only while a test waits in runUntil and can write to
 * plain locals. Replies that must come late are held by a gate, which lets a test cancel, time out
 * or count while an exchange is certain to be open. The redirect rules are tested both through the
 * server and directly, without any network.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/DispatchQueue.h"
#include "platform/core/HTTPRedirect.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URLSession.h"
#include "support/ManualClockTest.h"
#include "support/MockBackend.h"
#include "support/QuietWait.h"

using core::URL;
using core::URLError;
using core::URLRequest;
using core::URLSession;
using testsupport::MockBackend;
using testsupport::MockReply;

namespace {

// Collects what one completion was given. A failure fills only the error; an answer, whatever its
// status, fills data and response.
struct Outcome {
    std::optional<std::string> data;
    std::optional<core::HTTPURLResponse> response;
    std::optional<URLError> error;
    // Counts completions, so that a test can tell exactly one from several.
    int calls = 0;
};

class URLSessionTest : public testsupport::ManualClockTest {
protected:
    std::shared_ptr<URLSession> makeSession(std::size_t maxBytes = 1024 * 1024) {
        URLSession::Configuration configuration;
        configuration.maxResponseBytes = maxBytes;
        // Sends completions to the main queue, the one that runUntil serves on the test's thread.
        // Left at its default, the session would call back on another thread.
        configuration.callbackQueue = URLSession::processQueue(core::DispatchQueue::main());
        return URLSession::make(configuration);
    }

    URLRequest request(const std::string& pathAndQuery, std::string method = "GET") {
        // The base URL already carries the API prefix, so callers pass the path without it, and
        // the server records such paths without it too.
        URLRequest r(*URL::parse(backend.baseURL() + pathAndQuery), 5.0);
        r.httpMethod = std::move(method);
        return r;
    }

    // Runs one task to its completion, with completions delivered on the main run loop.
    Outcome run(URLSession& session, URLRequest r) {
        // Shared with the completion rather than kept on the stack: if the wait below gives up, a
        // late completion still writes to memory that exists.
        auto outcome = std::make_shared<Outcome>();
        auto task = session.dataTask(std::move(r), [outcome](auto data, auto response, auto error) {
            outcome->data = std::move(data);
            outcome->response = std::move(response);
            outcome->error = std::move(error);
            ++outcome->calls;
        });
        task->resume();
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // to return one. A wait that runs out is reported and the outcome comes back with zero
        // calls.
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return outcome->calls > 0; }, 10.0));
        return *outcome;
    }

    MockBackend backend;
    // Declared after the backend, so it is destroyed first, while the server it talks to still
    // exists.
    std::shared_ptr<URLSession> session = makeSession();
};

TEST_F(URLSessionTest, GetDeliversBodyStatusAndHeadersAndSendsHeadersAndQuery) {
    backend.on("GET", "/content/posts", MockReply::json({{"list", {1, 2}}}).withHeader("X-Trace", "abc"));
    // The query value decodes to a Chinese character, a space, "&" and "=". Because the last two
    // are escaped, the server must see them as part of q and not as the start of another pair.
    auto r = request("/content/posts?page=1&q=%E4%BD%A0%20%26%3D");
    r.setValue("Bearer t0k", "Authorization");
    const auto outcome = run(*session, r);

    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->value("x-trace"), "abc") << "header names compare case-insensitively";
    // Compared as parsed JSON, so spacing and key order in the body do not matter.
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
    // The password contains "&" and "=", which would be altered if the body were handled as a form
    // instead of being sent as it is.
    login.httpBody = R"({"username":"小明","password":"p&w=1"})";
    const auto created = run(*session, login);
    ASSERT_FALSE(created.error);
    EXPECT_EQ(nlohmann::json::parse(*created.data)["data"]["token"], "abc");

    const auto removed = run(*session, request("/content/posts/42", "DELETE"));
    ASSERT_FALSE(removed.error);
    EXPECT_EQ(removed.response->statusCode, 204);
    // Compares an optional with an empty string: absent data would fail here, so the difference
    // between empty and absent is part of the check.
    EXPECT_EQ(removed.data, std::string()) << "a reply without a body still delivers (empty) data";

    auto emptyPost = request("/auth/login", "POST");
    run(*session, emptyPost);

    // Each run finishes before the next begins, so the records stand in the order login, delete,
    // empty post.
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

    // Has to come first and succeed, since it is what leaves an open connection for the order to
    // reuse.
    ASSERT_FALSE(run(*session, request("/warm")).error);
    auto order = request("/orders", "POST");
    order.httpBody = R"({"product_id":7})";
    const auto sent = run(*session, order);
    ASSERT_TRUE(sent.error);
    std::size_t orders = 0;
    // Counts by path because the warming GET is in the same record.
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

    // An error status is still an answer: the error stays empty for the 500 and for the 404, and
    // the body is delivered with them.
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
        // Copied out before the closing brace destroys the server and frees the port.
        closedPort = gone.port();
    }
    // Accepts at most 1000 bytes and serves only the "too big" case, whose reply has 5000.
    auto tiny = makeSession(1000);
    backend.on("GET", "/drop", MockReply::drop());
    backend.on("GET", "/truncated", MockReply::truncated(std::string(400, 'x')));
    backend.on("GET", "/garbage", MockReply::garbage());
    // The slow answer comes only after the case is over: the request's own timeout ends it.
    auto late = std::make_shared<testsupport::MockGate>();
    backend.on("GET", "/slow", MockReply::json({{"late", true}}).heldUntil(late));
    backend.on("GET", "/big", MockReply::text(std::string(5000, 'b')));

    struct Case {
        const char* name;
        URLRequest request;
        URLSession* session;
        URLError::Code code;
        // Expected value of connectionNeverMade. It is also true for the failed TLS handshake,
        // where no connection fit for a request came about, and false once a request may have
        // reached the server.
        bool neverMade;
    };
    URLRequest refused(*URL::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/api/v1/x"), 5.0);
    URLRequest slow = request("/slow");
    // Shorter than the five seconds that request() gives, so the held reply leads to a time-out
    // quickly.
    slow.timeoutInterval = 0.3;
    // Aimed at the mock server's own port, so that a request sent in spite of the scheme would
    // show up in its records, which are checked after the loop.
    URLRequest ftp(*URL::parse("ftp://127.0.0.1:" + std::to_string(backend.port()) + "/file"), 5.0);
    URLRequest file(*URL::parse("file:///etc/passwd"), 5.0);
    URLRequest tls(*URL::parse("https://127.0.0.1:" + std::to_string(backend.port()) + "/api/v1/tls"), 5.0);
    URLRequest injected = request("/injected");
    // Sent as it is, the line break would end this header and begin a second one. The request has
    // to fail before anything is sent.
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
        // Nothing partial is handed over: the truncated reply did bring some bytes, yet the
        // completion gets neither data nor response.
        EXPECT_FALSE(outcome.data);
        EXPECT_FALSE(outcome.response);
        EXPECT_FALSE(outcome.error->localizedDescription().empty());
    }
    for (const auto& sent : backend.requests()) {
        EXPECT_NE(sent.path, "/file") << "a refused scheme does no I/O";
        EXPECT_NE(sent.path, "/injected") << "a refused header does no I/O";
    }
    late->open();
}

TEST_F(URLSessionTest, MockRoutesMatchWildcardsHandlersAndRootPaths) {
    backend.on("GET", "/users/{id}/posts", MockReply::json({{"which", "wildcard"}}));
    // The reply is computed from the recorded request, so the test can see the method, body and
    // decoded query as the server understood them.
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
    EXPECT_EQ(nlohmann::json::parse(*echoed.data),
              (nlohmann::json{{"method", "POST"}, {"body", {{"n", 1}}}, {"q", "a&b"}}));
    // Built from the origin instead of the base URL, because this route lies outside the API
    // prefix that request() would add.
    URLRequest health(*URL::parse(backend.origin() + "/health"), 5.0);
    EXPECT_EQ(run(*session, health).data, "up");

    // Filtering by the route's pattern leaves out the deeper path, which was answered with 404, so
    // one request remains.
    EXPECT_EQ(backend.requests("GET", "/users/{id}/posts").size(), 1u);
    EXPECT_EQ(backend.requests().back().path, "/health") << "paths outside the API prefix are logged whole";
}

TEST_F(URLSessionTest, CancelEndsTheTaskOnceWithCancelled) {
    // The answer waits until the test is over: the cancel comes first.
    auto late = std::make_shared<testsupport::MockGate>();
    backend.on("GET", "/slow", MockReply::json({{"late", true}}).heldUntil(late));
    std::atomic<int> calls{0};
    std::optional<URLError> error;
    auto task = session->dataTask(request("/slow"), [&](auto, auto, auto e) {
        error = e;
        ++calls;
    });
    task->resume();
    // Waits until the server has the request, so that the cancel meets an exchange in progress and
    // not one that has yet to start.
    ASSERT_TRUE(backend.waitForRequests(1));
    task->cancel();
    // The second cancel must not bring a second completion, which the count at the end of the test
    // confirms.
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
    // Lets all activity settle before counting. Without this wait a stray completion or request
    // could arrive just after the checks and go unnoticed.
    ASSERT_TRUE(testsupport::waitUntilQuiet(&backend));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(earlyCalls, 1);
    EXPECT_EQ(backend.requestCount(), 1u);
    late->open();
}

// A started task is counted until its completion has returned on the callback queue (here the
// main queue), so one waiting for the network to go quiet then finds what the completion queued.
TEST_F(URLSessionTest, AStartedTaskIsInFlightUntilItsCompletionHasRun) {
    using core::URLSessionDataTask;
    // Tasks from elsewhere may still be open, so every check is relative to this count.
    const std::size_t before = URLSessionDataTask::inFlightCount();
    auto gate = std::make_shared<testsupport::MockGate>();
    backend.on("GET", "/held", MockReply::json({{"ok", true}}).heldUntil(gate));
    int calls = 0;
    auto task = session->dataTask(request("/held"), [&](auto, auto, auto) { ++calls; });
    // Kept alive but never resumed, to show that neither creating nor destroying a task moves the
    // count.
    auto never = session->dataTask(request("/held"), [](auto, auto, auto) {});
    EXPECT_EQ(URLSessionDataTask::inFlightCount(), before) << "created is not started";
    task->resume();
    EXPECT_EQ(URLSessionDataTask::inFlightCount(), before + 1);
    ASSERT_TRUE(backend.waitForHeldReplies(1)) << "the request arrived and waits on its gate";
    gate->open();
    // The exchange ends and its completion waits on the main queue, which nothing runs yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of running the main loop, because running it would deliver the completion and
    // end the very state to be checked. The deadline keeps a failure from hanging the test.
    while (task->state() != URLSessionDataTask::State::completed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(task->state(), URLSessionDataTask::State::completed);
    EXPECT_EQ(backend.heldReplyCount(), 0u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(URLSessionDataTask::inFlightCount(), before + 1) << "still counted before the completion runs";
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return calls > 0; }, 10.0));
    // Awaited separately, as calls rises inside the completion while the task leaves the count
    // only after the completion has returned.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return URLSessionDataTask::inFlightCount() == before; }, 10.0));

    // A cancelled task leaves the count too, and one never started was never in it.
    auto cancelled = session->dataTask(request("/held"), [](auto, auto, auto) {});
    cancelled->resume();
    // The gate is open by now, so the reply may win the race against this cancel. The check holds
    // either way, since it asks only that the count return to its start.
    cancelled->cancel();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return URLSessionDataTask::inFlightCount() == before; }, 10.0));
    never.reset();
    EXPECT_EQ(URLSessionDataTask::inFlightCount(), before);
}

TEST_F(URLSessionTest, RedirectsAreFollowedOnlyAsTheRequestsPolicyAllows) {
    MockBackend elsewhere; // another port: another origin
    elsewhere.on("GET", "/here", MockReply::text("elsewhere"));
    elsewhere.on("POST", "/here", MockReply::text("elsewhere"));
    backend.on("GET", "/here", MockReply::text("arrived"));
    // Echoes the method and body it received, so the answer itself shows what the redirected
    // request looked like.
    backend.on("POST", "/here",
               [](const testsupport::RecordedRequest& r) { return MockReply::text(r.method + " " + r.body); });
    // Answers the request that follows a 303. A GET without a body gives "GET " with the trailing
    // space, which is what the table expects.
    backend.on("GET", "/here-get",
               [](const testsupport::RecordedRequest& r) { return MockReply::text(r.method + " " + r.body); });
    const auto redirect = [](int status, std::string location) {
        return MockReply::text("moved", status).withHeader("Location", std::move(location));
    };
    backend.on("GET", "/same-301", redirect(301, backend.baseURL() + "/here"));
    // A relative location is resolved against the URL that was asked for, so only the last path
    // segment is replaced and the request arrives at the same route as the 301.
    backend.on("GET", "/relative-302", redirect(302, "here"));
    backend.on("POST", "/same-307", redirect(307, backend.baseURL() + "/here"));
    backend.on("POST", "/same-303", redirect(303, backend.baseURL() + "/here-get"));
    backend.on("GET", "/away-302", redirect(302, elsewhere.baseURL() + "/here"));
    backend.on("POST", "/away-307", redirect(307, elsewhere.baseURL() + "/here"));
    backend.on("GET", "/to-file", redirect(302, "file:///etc/passwd"));
    backend.on("GET", "/loop", redirect(302, backend.baseURL() + "/loop"));

    struct Case {
        const char* name;
        std::string path;
        std::string method;
        core::RedirectPolicy policy;
        int status;            // of the answer the task completes with
        std::string body;      // of that answer
        bool reachedElsewhere; // the other origin saw a request
    };
    using core::RedirectPolicy;
    // A redirect that is not followed is not an error: the task completes with the redirect reply
    // itself, its 3xx status and the body "moved". The 307 to the other origin stays unfollowed
    // under both policies because following it would resend the body.
    const Case cases[] = {
        {"same-origin 301 followed", "/same-301", "GET", RedirectPolicy::sameOrigin, 200, "arrived", false},
        {"relative 302 followed", "/relative-302", "GET", RedirectPolicy::sameOrigin, 200, "arrived", false},
        {"same-origin 307 resends the body", "/same-307", "POST", RedirectPolicy::sameOrigin, 200, "POST secret",
         false},
        {"303 turns a POST into a GET", "/same-303", "POST", RedirectPolicy::sameOrigin, 200, "GET ", false},
        {"cross-origin 302 is the answer", "/away-302", "GET", RedirectPolicy::sameOrigin, 302, "moved", false},
        {"cross-origin 307 never resends the body", "/away-307", "POST", RedirectPolicy::sameOrigin, 307, "moved",
         false},
        {"nor under the picture policy", "/away-307", "POST", RedirectPolicy::anyHTTP, 307, "moved", false},
        {"pictures follow to another origin", "/away-302", "GET", RedirectPolicy::anyHTTP, 200, "elsewhere", true},
        {"no redirect at all", "/same-301", "GET", RedirectPolicy::none, 301, "moved", false},
        {"other schemes are not followed", "/to-file", "GET", RedirectPolicy::anyHTTP, 302, "moved", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the check on the other origin concerns this request alone.
        elsewhere.clearRequests();
        URLRequest r = request(c.path, c.method);
        r.redirectPolicy = c.policy;
        r.setValue("Bearer secret-token", "Authorization");
        if (c.method == "POST") r.httpBody = "secret";
        const auto outcome = run(*session, r);
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
        EXPECT_EQ(outcome.response->statusCode, c.status);
        EXPECT_EQ(outcome.data, c.body);
        EXPECT_EQ(elsewhere.requestCount() > 0, c.reachedElsewhere);
        // Has something to look at only in the case that does reach the other origin, where the
        // request must arrive without the header set above.
        for (const auto& sent : elsewhere.requests()) {
            EXPECT_FALSE(sent.header("Authorization")) << "credentials stay with their origin";
            EXPECT_TRUE(sent.body.empty());
        }
    }
    // Sets no policy, so this also shows that a redirect within the origin is followed by default.
    const auto followed = run(*session, request("/same-301"));
    EXPECT_EQ(followed.response->url.path(), "/api/v1/here") << "the response names the final URL";
    const auto same = backend.requests("GET", "/here");
    ASSERT_FALSE(same.empty());
    // The last record belongs to the request just sent. Earlier ones in the list did carry the
    // header, so looking at the first would fail.
    EXPECT_EQ(same.back().header("Authorization"), std::nullopt) << "this request carried none";

    const auto loop = run(*session, request("/loop"));
    // A route that redirects to itself must end in an error after a limited number of hops instead
    // of running on.
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->code, URLError::Code::httpTooManyRedirects);
}

TEST_F(URLSessionTest, HTTPRedirectRules) {
    const URL api = *URL::parse("https://api.example.com/api/v1/login");
    struct Case {
        const char* name;
        core::RedirectPolicy policy;
        std::string method;
        int status;
        std::string location;
        std::optional<std::string> method2; // nullopt: not followed
        bool keepsBody;
        bool keepsAuthorization;
    };
    using core::RedirectPolicy;
    // An origin is scheme, host and port together. Naming port 443 for https and writing the host
    // in capitals change nothing, so the 308 keeps method, body and credentials. The 302 turns the
    // POST into a GET and drops the body, but keeps the credentials because the origin is the
    // same.
    const Case cases[] = {
        {"https to http is another origin", RedirectPolicy::sameOrigin, "GET", 302, "http://api.example.com/x",
         std::nullopt, false, false},
        {"another port is another origin", RedirectPolicy::sameOrigin, "GET", 302, "https://api.example.com:8443/x",
         std::nullopt, false, false},
        {"the default port is the same origin", RedirectPolicy::sameOrigin, "POST", 308,
         "https://API.example.com:443/y", "POST", true, true},
        {"pictures may go from https to http, without credentials", RedirectPolicy::anyHTTP, "GET", 301,
         "http://cdn.example.net/a.png", "GET", false, false},
        {"a body never leaves the origin", RedirectPolicy::anyHTTP, "POST", 307, "https://other.example.com/y",
         std::nullopt, false, false},
        {"a POST after 302 becomes a GET", RedirectPolicy::sameOrigin, "POST", 302, "https://api.example.com/z", "GET",
         false, true},
        {"not a redirect status", RedirectPolicy::anyHTTP, "GET", 300, "https://api.example.com/z", std::nullopt, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLRequest r(api, 30);
        r.httpMethod = c.method;
        r.redirectPolicy = c.policy;
        r.setValue("Bearer t", "Authorization");
        if (c.method == "POST") {
            r.httpBody = R"({"password":"p"})";
            r.setValue("application/json", "Content-Type");
        }
        // Gives the request to send next, or nothing if the redirect is not to be followed.
        const auto next = core::HTTPRedirect::follow(r, c.status, c.location);
        // Must stop the case on a mismatch: past this check a next request implies that method2
        // has a value, which is read below.
        ASSERT_EQ(next.has_value(), c.method2.has_value());
        if (!next) continue;
        EXPECT_EQ(next->httpMethod, *c.method2);
        EXPECT_EQ(!next->httpBody.empty(), c.keepsBody);
        EXPECT_EQ(next->value("Authorization").has_value(), c.keepsAuthorization);
    }
}

TEST_F(URLSessionTest, ATricklingAnswerEndsAtTheDeadline) {
    // A byte every 100 ms is never idle for the 2-second time-out, but the whole answer would take
    // minutes: the 0.8-second deadline ends it as a time-out.
    backend.on("GET", "/trickle", MockReply::trickle(std::string(4000, 't'), 100));
    backend.on("GET", "/quick", MockReply::text("quick"));
    URLRequest slow = request("/trickle");
    // The time-out limits how long the exchange may be idle and the resource time-out how long it
    // may last. The full answer would need 4000 × 0.1 = 400 seconds, so only the second limit can
    // end it.
    slow.timeoutInterval = 2.0;
    slow.resourceTimeoutInterval = 0.8;
    const auto outcome = run(*session, slow);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::Code::timedOut) << outcome.error->localizedDescription();
    EXPECT_FALSE(outcome.error->connectionNeverMade);
    EXPECT_FALSE(outcome.response);

    // An answer that finishes within the same deadline is delivered as usual.
    URLRequest quick = request("/quick");
    quick.resourceTimeoutInterval = 0.8;
    EXPECT_EQ(run(*session, quick).data, "quick");
}

TEST_F(URLSessionTest, ImageFetchDeliversBytesOrAnError) {
    // Hides the fixture's session with one that accepts 64 bytes. The picture has 8 + 40 = 48
    // bytes and fits; the reply of 100 does not.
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
    // Unlike a data task, which delivers a 404 as an answer, the image fetch turns it into an
    // error and keeps the status in it. A reply over the limit has no status to check.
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
    auto late = std::make_shared<testsupport::MockGate>();
    backend.on("GET", "/slow", MockReply::text("late").heldUntil(late));
    // Uses the default configuration, so completions run off the main thread, and the flags they
    // share with this test are atomic.
    auto own = URLSession::make({});
    std::atomic<bool> offMain{false};
    std::atomic<int> done{0};
    own->dataTask(request("/ok"),
                  [&](auto, auto, auto) {
                      offMain = !core::RunLoop::isMainThread();
                      ++done;
                  })
        ->resume();
    // Not atomic itself: it is written before done is raised and read only after done has been
    // seen at 2, which orders the two accesses.
    std::optional<URLError> cancelled;
    own->dataTask(request("/slow"),
                  [&](auto, auto, auto error) {
                      cancelled = error;
                      ++done;
                  })
        ->resume();
    ASSERT_TRUE(backend.waitForRequests(2));
    // The quick task has to finish first. Otherwise dropping the session could cancel it as well,
    // and offMain would not come from a normal completion.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done.load() >= 1; }, 5.0));
    // Drops the test's only reference to the session while one reply is still held. The open task
    // must still complete, with the cancelled error, though its session is gone.
    own.reset();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done.load() == 2; }, 5.0));
    EXPECT_TRUE(offMain.load());
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->code, URLError::Code::cancelled);
    late->open();
}

} // namespace
