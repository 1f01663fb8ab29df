/*
 * Drives core::WebSocketTask against a mock server on the loopback address, from the opening
 * handshake to each way a connection can end. A test registers an endpoint for a path, opens a
 * task on it and runs the main loop until the callbacks have filled `messages` or `failure`.
 * Nothing arrives unless that loop runs, so waits go through runUntil or the backend's own wait
 * methods. The endings covered are refusal, server close, drop, cancel, overflow, silence and
 * release of the task; each must reach the caller as a particular URLError, or show on the
 * server's side.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <deque>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URLSession.h"
#include "platform/core/WebSocketTask.h"
#include "support/ManualClockTest.h"
#include "support/MockBackend.h"

using core::URL;
using core::URLError;
using core::URLRequest;
using core::WebSocketTask;
using testsupport::MockBackend;
using testsupport::MockFrame;
using testsupport::MockSocketEndpoint;
using Message = WebSocketTask::Message;

namespace {

// The descriptors of this process that are TCP connections to `port`, each with whether it is
// close-on-exec.
std::vector<std::pair<int, bool>> connectionsTo(int port) {
    // Linux lists a process's open descriptors as entries named by number in /proc/self/fd. If the
    // folder can't be opened, the result is empty, and a caller expecting one connection fails.
    std::vector<std::pair<int, bool>> found;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // The name check skips "." and "..", which atoi would turn into descriptor 0. getpeername
        // fails for files, pipes and listening sockets. A server's accepted socket has the
        // client's port as its peer, so only client ends match `port`.
        if (entry->d_name[0] == '.' || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        // Ports are stored in network byte order, hence ntohs. Another address family gives -1,
        // which equals no real port.
        const int peerPort = peer.ss_family == AF_INET    ? ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port)
                             : peer.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port)
                                                          : -1;
        if (peerPort == port) found.emplace_back(fd, (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    ::closedir(dir);
    return found;
}

// Holds the server and the results the receive loop collects. The callbacks write to these members
// through `this`, so a test that opens several connections in turn must clear them between runs.
class WebSocketTaskTest : public testsupport::ManualClockTest {
protected:
    // Opens `path` on the mock server and returns the task already resumed. The handshake is still
    // under way at that point, so a test that needs an open connection has to wait for a message
    // or for the backend to count it.
    std::shared_ptr<WebSocketTask> open(const std::string& path,
                                        std::vector<std::pair<std::string, std::string>> headers = {},
                                        core::WebSocketLimits limits = {}, double timeout = 5.0) {
        const auto origin = "ws://127.0.0.1:" + std::to_string(backend.port());
        URLRequest request(*URL::parse(origin + path), timeout);
        for (const auto& [name, value] : headers) request.setValue(value, name);
        auto task = WebSocketTask::make(request, core::URLSession::processQueue(core::DispatchQueue::main()), limits);
        task->resume();
        return task;
    }

    // Keeps one receive armed, as a client's receive loop does, and collects what arrives.
    void receiveLoop(const std::shared_ptr<WebSocketTask>& task) {
        // One receive delivers one result, so the handler arms the next. It holds the task weakly:
        // a strong pointer would let the pending receive keep its own task alive. An error ends
        // the loop, since nothing is armed after it.
        task->receive([this, weak = std::weak_ptr(task)](std::expected<Message, URLError> result) {
            if (!result) {
                failure = result.error();
                return;
            }
            messages.push_back(*result);
            if (auto t = weak.lock()) receiveLoop(t);
        });
    }

    // `count` is the total since `messages` was last cleared, not the number still to come. False
    // means that five seconds passed without reaching it.
    bool waitForMessages(std::size_t count) {
        return core::RunLoop::main().runUntil([&] { return messages.size() >= count; }, 5.0);
    }
    bool waitForFailure() {
        return core::RunLoop::main().runUntil([&] { return failure.has_value(); }, 5.0);
    }

    MockBackend backend;
    std::vector<Message> messages;
    std::optional<URLError> failure;
};

TEST_F(WebSocketTaskTest, TextAndBinaryFramesTravelBothWaysWithTheOpeningHeaders) {
    // The frame given to accept() is sent by the server as soon as the connection opens, so the
    // first message needs no request.
    backend.onWebSocket("/ws/live/{id}", MockSocketEndpoint::accept({MockFrame::text(R"({"type":"system"})")}));
    auto task = open("/ws/live/42", {{"Authorization", "Bearer abc"}});
    receiveLoop(task);

    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(messages[0], Message::text(R"({"type":"system"})"));
    EXPECT_EQ(task->state(), WebSocketTask::State::open);

    // The length is explicit because the data starts with a zero byte, which would end a C string
    // at once: two raw bytes and the seven characters of {"a":1} make 9.
    const std::string binary("\x00\xff{\"a\":1}", 9);
    backend.sendToWebSockets(MockFrame::data(binary));
    backend.sendToWebSockets(MockFrame::text("弹幕 🎉"));
    ASSERT_TRUE(waitForMessages(3));
    EXPECT_EQ(messages[1], Message::data(binary));
    EXPECT_EQ(messages[2], Message::text("弹幕 🎉"));

    // Counts both completions, while `sendError` records only the first send's outcome.
    int sent = 0;
    std::optional<URLError> sendError;
    task->send(Message::text(R"({"type":"ping"})"), [&](auto error) {
        sendError = error;
        ++sent;
    });
    task->send(Message::data(binary), [&](auto) { ++sent; });
    // The frames' arrival at the server and the completions on the client are separate events, so
    // each is waited for.
    ASSERT_TRUE(backend.waitForFrames(2));
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return sent == 2; }, 5.0));
    EXPECT_FALSE(sendError);
    // Compares kind as well as content, in sending order: a text message must not arrive as binary
    // or overtake the other.
    EXPECT_EQ(backend.receivedFrames(),
              (std::vector<MockFrame>{MockFrame::text(R"({"type":"ping"})"), MockFrame::data(binary)}));

    const auto handshake = backend.requests();
    ASSERT_EQ(handshake.size(), 1u);
    EXPECT_TRUE(handshake[0].webSocketUpgrade);
    EXPECT_EQ(handshake[0].path, "/ws/live/42");
    EXPECT_EQ(handshake[0].header("Authorization"), "Bearer abc");

    // The connection is the task's alone: a program this one starts does not inherit it.
    const auto connections = connectionsTo(backend.port());
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0].second) << "descriptor " << connections[0].first << " is inherited by programs started";
}

TEST_F(WebSocketTaskTest, ARefusedHandshakeFailsTheReceiveWithItsStatus) {
    backend.onWebSocket("/ws/live/{id}", MockSocketEndpoint::refuse(401, "unauthorized"));
    auto task = open("/ws/live/1");
    std::optional<URLError> sendError;
    // Sent before the main loop has run, so it waits for an opening that never succeeds. Its
    // completion must still be called, or a caller would wait forever.
    task->send(Message::text("queued before open"), [&](auto error) { sendError = error; });
    receiveLoop(task);

    ASSERT_TRUE(waitForFailure());
    EXPECT_EQ(failure->code, URLError::Code::badServerResponse);
    EXPECT_EQ(failure->httpStatus, 401);
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return sendError.has_value(); }, 5.0))
        << "a send queued before the failed open completes with the error";
    EXPECT_EQ(task->state(), WebSocketTask::State::completed);

    // Later receives and sends fail at once with the same error.
    std::optional<URLError> late;
    // The task has already completed, so this receive has no connection to wait on and gets the
    // stored failure, status 401 included.
    task->receive([&](auto result) { late = result.error(); });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return late.has_value(); }, 5.0));
    EXPECT_EQ(late->httpStatus, 401);
}

TEST_F(WebSocketTaskTest, ServerCloseAndDropEndTheReceiveLoop) {
    struct Case {
        const char* name;
        bool drop;
        // Empty for a drop, where no close frame arrives to carry a code. It is dereferenced below
        // only when `drop` is false.
        std::optional<std::uint16_t> closeCode;
        std::string reason;
    };
    const Case cases[] = {
        {"close 4001", false, 4001, "room ended"},
        {"close 1000", false, 1000, ""},
        {"drop", true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        failure.reset();
        backend.onWebSocket("/ws/live/{id}", MockSocketEndpoint::accept({MockFrame::text("hello")}));
        // The backend outlives the cases, so its count of accepted connections is taken before
        // opening and one more is awaited. Waiting for a fixed 1 would be met at once by an
        // earlier case's connection.
        const auto accepted = backend.acceptedWebSocketCount();
        auto task = open("/ws/live/9");
        receiveLoop(task);
        ASSERT_TRUE(waitForMessages(1));
        ASSERT_TRUE(backend.waitForWebSocketConnections(accepted + 1));
        if (c.drop) {
            backend.dropWebSockets();
        } else {
            backend.closeWebSockets(*c.closeCode, c.reason);
        }
        ASSERT_TRUE(waitForFailure());
        // Even an orderly close with 1000 is reported as a lost connection; closeCode() and
        // closeReason() are what tell the three endings apart.
        EXPECT_EQ(failure->code, URLError::Code::networkConnectionLost) << failure->localizedDescription();
        EXPECT_EQ(task->closeCode(), c.closeCode);
        EXPECT_EQ(task->closeReason(), c.reason);
        EXPECT_EQ(messages.size(), 1u);

        std::optional<URLError> sendError;
        // A send after the end must complete with an error rather than stay queued.
        task->send(Message::text("after the end"), [&](auto error) { sendError = error; });
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return sendError.has_value(); }, 5.0));
    }
}

TEST_F(WebSocketTaskTest, CancelSendsTheCloseCodeAndFailsPendingReceives) {
    backend.onWebSocket("/ws/live/{id}", MockSocketEndpoint::accept());
    auto task = open("/ws/live/5");
    ASSERT_TRUE(backend.waitForWebSocketConnections(1));

    // The pong shows that frames travel both ways before the cancel, so the close code below has
    // an open connection to go out on.
    bool pong = false;
    task->sendPing([&](auto error) {
        EXPECT_FALSE(error);
        pong = true;
    });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return pong; }, 5.0));
    EXPECT_EQ(backend.pingsReceived(), 1u);

    // Armed before the cancel so that a receive is pending when it comes; that receive must end
    // with `cancelled`.
    receiveLoop(task);
    task->cancel(WebSocketTask::closeGoingAway, "bye");
    ASSERT_TRUE(waitForFailure());
    EXPECT_EQ(failure->code, URLError::Code::cancelled);
    ASSERT_TRUE(backend.waitForClientClose());
    EXPECT_EQ(backend.lastClientCloseCode(), WebSocketTask::closeGoingAway);
}

TEST_F(WebSocketTaskTest, OnlyWebSocketSchemesAndReachableHostsOpen) {
    std::uint16_t closedPort;
    {
        MockBackend gone;
        // Keeps the port of a server that is destroyed at the end of the scope. With nobody
        // listening there, connecting is refused.
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        URLError::Code code;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(backend.port()) + "/ws/live/1", URLError::Code::unsupportedURL},
        {"ws://127.0.0.1:" + std::to_string(closedPort) + "/ws/live/1", URLError::Code::cannotConnectToHost},
        {"wss://127.0.0.1:" + std::to_string(backend.port()) + "/ws/live/1", URLError::Code::secureConnectionFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        failure.reset();
        auto task = WebSocketTask::make(URLRequest(*URL::parse(c.url), 5.0),
                                        core::URLSession::processQueue(core::DispatchQueue::main()));
        task->resume();
        // Armed after resume(), so the failure must reach this receive whether it came before or
        // after the arming.
        receiveLoop(task);
        ASSERT_TRUE(waitForFailure());
        EXPECT_EQ(failure->code, c.code) << failure->detail;
        EXPECT_TRUE(failure->connectionNeverMade);
    }
    // None of the three attempts may get as far as an HTTP request, not even the wss one that
    // reached the server's port.
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(WebSocketTaskTest, AFloodThatIsNotReadDropsTheConnection) {
    // The limits let each case hit one bound. Frames of 8 KiB fill the 64 KiB queue after 8, well
    // below 50 messages; a single 20 KiB frame is over the 16 KiB message limit, so nothing is
    // kept; 200 short texts run into the count of 50.
    core::WebSocketLimits small;
    small.maxQueuedMessages = 50;
    small.maxQueuedBytes = 64 * 1024;
    small.maxMessageBytes = 16 * 1024;
    struct Case {
        const char* name;
        MockSocketEndpoint endpoint;
        core::WebSocketLimits limits;
        std::size_t mostMessagesKept;
    };
    const Case cases[] = {
        {"too many messages", MockSocketEndpoint::flood(MockFrame::text("弹幕"), 200), small, 50},
        {"too many bytes", MockSocketEndpoint::flood(MockFrame::data(std::string(8 * 1024, 'x')), 20), small, 8},
        {"one message too large", MockSocketEndpoint::flood(MockFrame::text(std::string(20 * 1024, 'y')), 1), small, 0},
        {"the default bounds", MockSocketEndpoint::flood(MockFrame::text(std::string(1024, 'z')), 3000), {}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        failure.reset();
        backend.onWebSocket("/ws/flood", c.endpoint);
        auto task = open("/ws/flood", {}, c.limits);
        // Nobody reads while the peer floods: the connection ends on its own.
        ASSERT_TRUE(
            core::RunLoop::main().runUntil([&] { return task->state() == WebSocketTask::State::completed; }, 5.0));
        // Reading starts only after the task has completed. The kept messages come out first and
        // the error last, so waiting for the failure also collects them all.
        receiveLoop(task);
        ASSERT_TRUE(waitForFailure());
        EXPECT_EQ(failure->code, URLError::Code::dataLengthExceedsMaximum) << failure->localizedDescription();
        EXPECT_LE(messages.size(), c.mostMessagesKept) << "what was kept is still readable, no more";
        EXPECT_FALSE(failure->localizedDescription().empty());
    }
}

TEST_F(WebSocketTaskTest, ASilentPeerTimesOutWhileALivelyOneStays) {
    core::WebSocketLimits quick;
    // Short enough for a quick test; the second half runs for 1.8 seconds, three times this span.
    quick.idleTimeout = 0.6;
    backend.onWebSocket("/ws/silent", MockSocketEndpoint::silent(MockSocketEndpoint::Silence::afterHandshake));
    auto silent = open("/ws/silent", {}, quick);
    receiveLoop(silent);
    ASSERT_TRUE(waitForFailure());
    EXPECT_EQ(failure->code, URLError::Code::timedOut) << failure->localizedDescription();
    EXPECT_FALSE(failure->httpStatus);

    // A peer that answers the keep-alive pings keeps the connection open past the idle time.
    failure.reset();
    backend.onWebSocket("/ws/lively", MockSocketEndpoint::accept());
    auto lively = open("/ws/lively", {}, quick);
    receiveLoop(lively);
    // The result is ignored on purpose: running out the full time without a failure is the outcome
    // hoped for.
    core::RunLoop::main().runUntil([&] { return failure.has_value(); }, 1.8);
    // GoogleTest evaluates the streamed text only when the check fails, so the empty optional is
    // not dereferenced in a passing run.
    EXPECT_FALSE(failure) << failure->localizedDescription();
    EXPECT_EQ(lively->state(), WebSocketTask::State::open);
    EXPECT_GE(backend.pingsReceived(), 1u);
}

TEST_F(WebSocketTaskTest, AnUnansweredHandshakeIsATimeOutNotARefusal) {
    backend.onWebSocket("/ws/mute", MockSocketEndpoint::silent(MockSocketEndpoint::Silence::beforeHandshake));
    // The 0.5 is the request's own timeout, which covers the handshake; the limits keep their
    // defaults, so the idle time is not what ends this one.
    auto task = open("/ws/mute", {}, {}, 0.5);
    receiveLoop(task);
    ASSERT_TRUE(waitForFailure());
    EXPECT_EQ(failure->code, URLError::Code::timedOut) << failure->localizedDescription();
    EXPECT_FALSE(failure->httpStatus);
}

TEST_F(WebSocketTaskTest, DroppingTheTaskClosesTheConnection) {
    backend.onWebSocket("/ws/live/{id}", MockSocketEndpoint::accept());
    {
        auto task = open("/ws/live/3");
        // Without this wait the count below could be zero simply because the connection had not
        // been made yet.
        ASSERT_TRUE(backend.waitForWebSocketConnections(1));
    }
    // The scope released the only pointer the test held, with no cancel() before it. The server's
    // count shows that the connection really went away.
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return backend.openWebSocketCount() == 0; }, 5.0));
}

} // namespace
