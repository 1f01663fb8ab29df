/*
 * Drives LiveWebSocketService against a mock backend and a clock moved by hand, covering the
 * address, the handshake, pings, delivery, sending, reconnecting and the end of a session. The
 * service is called through static functions and keeps one current connection, so state would pass
 * from test to test without the disconnect in TearDown. Sockets work in real time while callbacks
 * wait on the main queue. Tests therefore wait until the backend or the service has reached a
 * known point before they advance the clock or check a result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/CacheService.h"
#include "Services/LiveWebSocketService.h"
#include "platform/core/RunLoop.h"
#include "support/AppScreenTest.h"

using nlohmann::json;
using testsupport::MockFrame;
using testsupport::MockSocketEndpoint;

namespace {

// Prepares plain accepting rooms for the tests. A test that needs a greeting, a refusal or a close
// registers its own endpoint before connecting.
class LiveWebSocketServiceTest : public testsupport::AppScreenTest {
protected:
    // The base goes first because backend() reaches through the harness, which belongs to the base
    // class.
    void SetUp() override {
        AppScreenTest::SetUp();
        backend().onWebSocket("/ws/live/1", MockSocketEndpoint::accept());
        backend().onWebSocket("/ws/live/2", MockSocketEndpoint::accept());
        backend().onWebSocket("/ws/live/42", MockSocketEndpoint::accept());
    }
    // The connection and the base URL override are static state that would outlive the fixture.
    // Both are reset before the base is torn down, so the next test doesn't start with an open
    // room or another test's address.
    void TearDown() override {
        LiveWebSocketService::disconnect();
        NetworkService::setBaseURLOverride(std::nullopt);
        AppScreenTest::TearDown();
    }

    testsupport::MockBackend& backend() { return harness->backend(); }

    // Connects and records what reaches the callback.
    LiveWebSocketService::ConnectionId connectRecording(int64_t room,
                                                        std::shared_ptr<std::vector<LiveWSMessage>> into) {
        // The lambda holds its own shared_ptr, so the vector stays alive as long as the service
        // keeps the callback, even if the test has already returned.
        return LiveWebSocketService::connect(room, [into](const LiveWSMessage& message) { into->push_back(message); });
    }

    // Picks the WebSocket openings out of everything the backend recorded, so ordinary API
    // requests don't disturb the counts.
    std::vector<testsupport::RecordedRequest> handshakes() const {
        std::vector<testsupport::RecordedRequest> found;
        for (auto& request : harness->backend().requests()) {
            if (request.webSocketUpgrade) found.push_back(request);
        }
        return found;
    }
};

// https becomes wss and http becomes ws, a trailing /api/v1 is cut off, and /ws/live/ with the
// room number is added. So /prefix/api/v1 with room 0 gives /prefix/ws/live/0, while /gateway,
// which lacks that ending, is kept whole. Port and prefix survive, and the room number is not
// checked for range: -3 goes through as it is.
TEST_F(LiveWebSocketServiceTest, AddressComesFromTheApiBase) {
    struct Case {
        const char* base;
        int64_t room;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"https://api.quenvaro.example/api/v1", 7, "wss://api.quenvaro.example/ws/live/7"},
        {"http://127.0.0.1:8080/api/v1", 7, "ws://127.0.0.1:8080/ws/live/7"},
        {"http://localhost:9000/api/v1", -3, "ws://localhost:9000/ws/live/-3"},
        {"https://h.example:8443/prefix/api/v1", 0, "wss://h.example:8443/prefix/ws/live/0"},
        {"https://h.example/gateway", 5, "wss://h.example/gateway/ws/live/5"},
        {"HTTPS://h.example/api/v1", 7, std::nullopt},
        {"http://h.example/api/v1", 7, std::nullopt},
        {"ftp://h.example/api/v1", 7, std::nullopt},
        {"not a url/api/v1", 7, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The address is built from the current base, so the override must be in place before the
        // call below.
        NetworkService::setBaseURLOverride(std::string(c.base));
        std::optional<core::URL> url = LiveWebSocketService::buildWebSocketURL(c.room);
        // After this both sides are present or both absent, so testing url alone is enough to
        // dereference c.address as well.
        ASSERT_EQ(url.has_value(), c.address.has_value());
        if (url) {
            EXPECT_EQ(url->absoluteString(), *c.address);
        }
    }
}

// Without a token the header must be absent altogether, not sent as "Bearer " with nothing behind
// it; the std::nullopt in the second case says so.
TEST_F(LiveWebSocketServiceTest, OpensWithTheBearerTokenWhenThereIsOne) {
    struct Case {
        std::optional<std::string> token;
        std::optional<std::string> header;
    };
    const Case cases[] = {{std::string("tok-1"), "Bearer tok-1"}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        // Forgets the handshake of the case before. Otherwise waitForRequests(1) would return at
        // once and the count below would be 2.
        backend().clearRequests();
        signIn(c.token, std::nullopt);
        LiveWebSocketService::connect(42, {});
        ASSERT_TRUE(backend().waitForRequests(1));
        auto opened = handshakes();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].fullPath, "/ws/live/42");
        EXPECT_EQ(opened[0].header("Authorization"), c.header);
    }
}

// The base is plain http on a host that isn't local, one of the addresses refused in the table
// above. connect then has nothing to open, and a later send finds no connection and reports
// failure.
TEST_F(LiveWebSocketServiceTest, AnAddressThatCannotCarryTheTokenOpensNothing) {
    signIn("tok-1", std::nullopt);
    NetworkService::setBaseURLOverride(std::string("http://h.example/api/v1"));
    bool failed = false;
    LiveWebSocketService::connect(1, {});
    LiveWebSocketService::sendDanmaku(1, "x", [&] { failed = true; });
    // Read straight after the call without running the main queue, so the failure must be reported
    // before sendDanmaku returns.
    EXPECT_TRUE(failed);
    // Zero sockets shows that the token never left in a handshake.
    EXPECT_EQ(backend().acceptedWebSocketCount(), 0u);
}

// The first ping is due 25 s after the connection, so 24.9 s must bring nothing and the next 0.1 s
// must bring one. The frame counts add up over all sockets of the test: two pings from room 1, the
// third from room 2, then a danmaku as the fourth.
TEST_F(LiveWebSocketServiceTest, PingsEvery25SecondsOnlyOnTheCurrentConnection) {
    LiveWebSocketService::connect(1, {});
    ASSERT_TRUE(backend().waitForWebSocketConnections(1));
    // The wait for the connection comes first, so that the heartbeat is measured from an open
    // socket.
    advance(24.9);
    EXPECT_TRUE(backend().receivedFrames().empty());
    advance(0.1);
    ASSERT_TRUE(backend().waitForFrames(1));
    advance(25);
    ASSERT_TRUE(backend().waitForFrames(2));
    EXPECT_EQ(backend().receivedFrames(), std::vector<MockFrame>(2, MockFrame::text(R"({"type":"ping"})")));

    // Reconnecting closes the old socket as going away; only the new one pings from then on.
    LiveWebSocketService::connect(2, {});
    ASSERT_TRUE(backend().waitForClientClose());
    EXPECT_EQ(backend().lastClientCloseCode(), 1001);
    ASSERT_TRUE(backend().waitForWebSocketConnections(2));
    advance(25);
    // The third frame in all, and the first from the new socket.
    ASSERT_TRUE(backend().waitForFrames(3));
    advance(10);
    // A danmaku sent now comes after whatever the ten seconds sent: nothing, since the next ping
    // is due 25 s after the last.
    ASSERT_TRUE(harness->waitUntilQuiet());
    LiveWebSocketService::sendDanmaku(2, "到");
    ASSERT_TRUE(backend().waitForFrames(4));
    // If the fourth frame were a ping, either the replaced connection would still be ticking or
    // the interval would be too short.
    EXPECT_EQ(nlohmann::json::parse(backend().receivedFrames().back().payload).value("type", ""), "danmaku");
    EXPECT_EQ(backend().openWebSocketCount(), 1u);
}

// Eight frames go in and five messages come out. The array, the broken text and the bare 7 are
// dropped without ending the connection, and the data frame is read as JSON just like a text
// frame. An object of a type not known to the service, "welcome", is still delivered, as
// Kind::unknown.
TEST_F(LiveWebSocketServiceTest, DeliversEveryObjectFrameInOrderOnTheMainQueue) {
    backend().onWebSocket("/ws/live/3", MockSocketEndpoint::accept({
                                            MockFrame::text(R"({"type":"danmaku","username":"甲","content":"一"})"),
                                            MockFrame::text("[1,2]"),
                                            MockFrame::text("{broken"),
                                            MockFrame::data(R"({"type":"gift","gift_name":"火箭","count":2})"),
                                            MockFrame::text("7"),
                                            MockFrame::text(R"({"type":"like"})"),
                                            MockFrame::text(R"({"type":"system"})"),
                                            MockFrame::text(R"({"type":"welcome"})"),
                                        }));
    auto received = std::make_shared<std::vector<LiveWSMessage>>();
    connectRecording(3, received);
    // The welcome frame is the last one sent, so once five messages are in, nothing is left to
    // arrive.
    ASSERT_TRUE(harness->waitUntil([&] { return received->size() >= 5; }));
    std::vector<LiveWSMessage::Kind> kinds;
    for (const LiveWSMessage& message : *received) kinds.push_back(message.kind);
    using Kind = LiveWSMessage::Kind;
    // Comparing the whole vector checks order and number together; a dropped frame that got
    // through would add an entry.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::danmaku, Kind::gift, Kind::like, Kind::system, Kind::unknown}));
    EXPECT_EQ((*received)[0].danmaku->content, "一");
    EXPECT_EQ((*received)[1].gift->count, 2);
}

// Replacing a connection must also cut off messages that were already read from its socket but not
// yet handed to the callback.
TEST_F(LiveWebSocketServiceTest, MessagesOfAReplacedConnectionReachNoCallback) {
    backend().onWebSocket("/ws/live/1", MockSocketEndpoint::accept({
                                            MockFrame::text(R"({"type":"danmaku","content":"first"})"),
                                            MockFrame::text(R"({"type":"danmaku","content":"late"})"),
                                        }));
    auto oldRoom = std::make_shared<std::vector<LiveWSMessage>>();
    auto newRoom = std::make_shared<std::vector<LiveWSMessage>>();
    // The first message of room 1 opens room 2 from inside the callback; by then the second one
    // is usually already queued for the main queue, and must not reach either callback.
    LiveWebSocketService::connect(1, [&](const LiveWSMessage& message) {
        // Recorded before the size is tested, so the switch to room 2 happens on the first message
        // only and a stray second one would still be counted.
        oldRoom->push_back(message);
        if (oldRoom->size() == 1) connectRecording(2, newRoom);
    });
    ASSERT_TRUE(backend().waitForWebSocketConnections(1));
    // Both frames are read off the socket and wait on the main queue before it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop only sleeps and never runs the main queue, so both messages pile up there. The
    // deadline turns a frame that never comes into a failure of the assertion below instead of an
    // endless wait.
    while (core::RunLoop::main().queuedTaskCount() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(core::RunLoop::main().queuedTaskCount(), 2u);
    // Now the main queue runs: the first message is delivered and its callback opens room 2 while
    // the second is still waiting.
    ASSERT_TRUE(harness->waitUntil([&] { return !oldRoom->empty(); }));
    ASSERT_TRUE(backend().waitForClientClose());
    // Runs whatever is left on the queue, so that the late message has had its chance before the
    // sizes are checked.
    harness->drain();
    ASSERT_EQ(oldRoom->size(), 1u);
    EXPECT_EQ(oldRoom->front().danmaku->content, "first");
    EXPECT_TRUE(newRoom->empty());
}

// connect returns an id, and disconnect(id) acts only while that id is the current connection. A
// screen that closes late therefore can't shut the room opened after it.
TEST_F(LiveWebSocketServiceTest, ARoomClosesOnlyItsOwnConnection) {
    // A greeting shows the first connection open, so that replacing it closes it politely.
    backend().onWebSocket("/ws/live/1", MockSocketEndpoint::accept({MockFrame::text(R"({"type":"system"})")}));
    auto greeted = std::make_shared<std::vector<LiveWSMessage>>();
    auto first = connectRecording(1, greeted);
    ASSERT_TRUE(harness->waitUntil([&] { return !greeted->empty(); }));
    auto second = LiveWebSocketService::connect(2, {});
    ASSERT_TRUE(backend().waitForWebSocketConnections(2));
    // The first socket must be closed by the replacement itself, before the stale disconnect
    // below.
    ASSERT_TRUE(backend().waitForClientClose());

    // first has been replaced by now, so this call must change nothing; the danmaku after it
    // proves that the second connection still works.
    LiveWebSocketService::disconnect(first);
    bool failed = false;
    LiveWebSocketService::sendDanmaku(2, "still here", [&] { failed = true; });
    ASSERT_TRUE(backend().waitForFrames(1));
    EXPECT_FALSE(failed);

    // With the current id the same call does close the room, and the next send fails.
    LiveWebSocketService::disconnect(second);
    LiveWebSocketService::sendDanmaku(2, "gone", [&] { failed = true; });
    EXPECT_TRUE(failed);
}

// Covers sending with no connection, a normal send, and text that can't be sent.
TEST_F(LiveWebSocketServiceTest, SendsDanmakuFramesOnTheCurrentConnection) {
    bool failed = false;
    LiveWebSocketService::sendDanmaku(1, "before any connection", [&] { failed = true; });
    EXPECT_TRUE(failed);

    LiveWebSocketService::connect(1, {});
    ASSERT_TRUE(backend().waitForWebSocketConnections(1));
    failed = false;
    // Text that looks like a gift message must stay plain content. If it were pasted into the
    // frame without escaping, a viewer could turn a danmaku into another type of message.
    const std::string gift = R"({"type":"gift","room_id":1,"gift_name":"火箭","count":2})";
    // The room number comes from the argument: 9 is expected in the frame although the connection
    // is for room 1.
    LiveWebSocketService::sendDanmaku(9, gift, [&] { failed = true; });
    LiveWebSocketService::sendDanmaku(1, std::string("\xff\xfe"), [&] { failed = true; });
    EXPECT_TRUE(failed); // not UTF-8: nothing to send
    ASSERT_TRUE(backend().waitForFrames(1));
    json frame = json::parse(backend().receivedFrames().at(0).payload);
    // Compared as parsed JSON, so the order of the keys doesn't matter but an extra key would
    // fail.
    EXPECT_EQ(frame, (json{{"type", "danmaku"}, {"room_id", 9}, {"content", gift}}));
    // The payload has to be a single line.
    EXPECT_EQ(backend().receivedFrames().at(0).payload.find('\n'), std::string::npos);
}

// A handshake answered with 401 leaves nothing to send on, so a danmaku must fail and no message
// may reach the callback.
TEST_F(LiveWebSocketServiceTest, ARefusedOpeningEndsReceivingAndSendsFail) {
    backend().onWebSocket("/ws/live/4", MockSocketEndpoint::refuse(401, "unauthorized"));
    auto received = std::make_shared<std::vector<LiveWSMessage>>();
    connectRecording(4, received);
    ASSERT_TRUE(backend().waitForRequests(1));
    // The send may fail later than the call returns, so the flag is shared with the callback and
    // atomic, and is waited for below.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    LiveWebSocketService::sendDanmaku(1, "x", [failed] { *failed = true; });
    ASSERT_TRUE(harness->waitUntil([&] { return failed->load(); }));
    EXPECT_TRUE(received->empty());
}

// Waits (bounded, real time) until the service has seen its socket drop and planned the next
// opening, so that the clock is moved only after the pause has started.
bool waitForPlannedReconnect(testsupport::ScreenHarness& harness, double delay) {
    // An empty optional is unequal to any number, so this goes on waiting while no reconnect is
    // planned, and also while one with another pause is.
    return harness.waitUntil([&] { return LiveWebSocketService::plannedReconnectDelay() == delay; });
}

// Follows one connection through three drops, a recovery and a close by the room. The pauses run
// 1, 2 and 4 s while the sockets stay silent. After a message arrives the next pause is 1 s again,
// where a fourth silent drop would have given 8 s.
TEST_F(LiveWebSocketServiceTest, ADroppedConnectionOpensAgainAfterPausesThatDoubleUntilTheRoomCloses) {
    auto received = std::make_shared<std::vector<LiveWSMessage>>();
    auto ended = std::make_shared<int>(0);
    // The last argument counts final ends. Drops that are retried and the room's own disconnect
    // are not such ends, so it must still be 0 when the test finishes.
    const auto connection = LiveWebSocketService::connect(
        1, [received](const LiveWSMessage& message) { received->push_back(message); }, [ended](auto&) { ++*ended; });
    ASSERT_TRUE(backend().waitForWebSocketConnections(1));

    // Each drop before the socket has said anything waits twice as long as the one before.
    size_t opened = 1;
    for (double pause : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(pause);
        backend().dropWebSockets();
        ASSERT_TRUE(waitForPlannedReconnect(*harness, pause));
        // Stops 0.1 s short of the pause, to show that the service doesn't open early; the rest
        // follows below.
        advance(pause - 0.1);
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_TRUE(LiveWebSocketService::plannedReconnectDelay()) << "still waiting to open again";
        EXPECT_EQ(backend().acceptedWebSocketCount(), opened);
        advance(0.1);
        // The accepted count adds up over the test, so opened goes to 2, 3 and 4 as the loop runs.
        ASSERT_TRUE(backend().waitForWebSocketConnections(++opened));
        EXPECT_EQ(handshakes().back().fullPath, "/ws/live/1");
    }

    // The new socket carries the room's messages to the same callback; one that speaks starts the
    // pauses over.
    backend().sendToWebSockets(MockFrame::text(R"({"type":"danmaku","content":"回来了"})"));
    // The message must have been delivered before the next drop, since it is what sets the pause
    // back.
    ASSERT_TRUE(harness->waitUntil([&] { return !received->empty(); }));
    EXPECT_EQ(received->back().danmaku->content, "回来了");
    backend().dropWebSockets();
    ASSERT_TRUE(waitForPlannedReconnect(*harness, 1.0));

    // Closing the room during a pause ends it: nothing opens again.
    LiveWebSocketService::disconnect(connection);
    EXPECT_EQ(LiveWebSocketService::plannedReconnectDelay(), std::nullopt);
    // Moves past the longest pause there can be, so a reconnect that had survived the disconnect
    // would fire here.
    advance(LiveWebSocketService::longestReconnectDelay);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(LiveWebSocketService::plannedReconnectDelay(), std::nullopt);
    EXPECT_EQ(backend().acceptedWebSocketCount(), opened);
    EXPECT_EQ(*ended, 0);
}

// Doubling 16 would give 32, but the pause is held at 30 and stays there on the next drop. The
// sockets in this test never say anything; a greeting would set the pause back to 1 s and break
// the sequence.
TEST_F(LiveWebSocketServiceTest, PausesStopGrowingAtTheLongest) {
    LiveWebSocketService::connect(1, {});
    ASSERT_TRUE(backend().waitForWebSocketConnections(1));
    size_t opened = 1;
    for (double pause : {1.0, 2.0, 4.0, 8.0, 16.0, 30.0, 30.0}) {
        SCOPED_TRACE(pause);
        backend().dropWebSockets();
        ASSERT_TRUE(waitForPlannedReconnect(*harness, pause));
        advance(pause);
        ASSERT_TRUE(backend().waitForWebSocketConnections(++opened));
    }
}

// Sorts the ways a connection can end. Refusals with 401 or 404 and closes with 4003 or 4004 are
// final: the end is reported and nothing is planned. A 503 or a close with 1001 is retried and
// reports nothing.
TEST_F(LiveWebSocketServiceTest, TheServerEndingTheRoomIsFinalWhileOtherEndsAreRetried) {
    // status and code are what a final end must report: a refused handshake fills only the HTTP
    // status, a close after opening only the close code. For a retried case both stay empty and
    // are not compared.
    struct Case {
        const char* name;
        MockSocketEndpoint endpoint;
        bool final;
        std::optional<int> status;
        std::optional<uint16_t> code;
    };
    // Builds a room that accepts, greets and then closes with the given code, so that the close
    // comes from a connection that was really open.
    auto closing = [](uint16_t code, const char* reason) {
        MockSocketEndpoint endpoint = MockSocketEndpoint::accept({MockFrame::text(R"({"type":"system"})")});
        endpoint.closeAfterConnect = code;
        endpoint.closeReason = reason;
        return endpoint;
    };
    const Case cases[] = {
        {"stale token", MockSocketEndpoint::refuse(401), true, 401, std::nullopt},
        {"no such room", MockSocketEndpoint::refuse(404), true, 404, std::nullopt},
        {"server busy", MockSocketEndpoint::refuse(503), false, std::nullopt, std::nullopt},
        {"kicked", closing(4003, "kicked"), true, std::nullopt, 4003},
        {"room ended", closing(4004, "room closed"), true, std::nullopt, 4004},
        {"server going away", closing(1001, ""), false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().onWebSocket("/ws/live/5", c.endpoint);
        auto ends = std::make_shared<std::vector<LiveWebSocketService::SocketEnd>>();
        LiveWebSocketService::connect(5, {},
                                      [ends](const LiveWebSocketService::SocketEnd& end) { ends->push_back(end); });
        if (c.final) {
            ASSERT_TRUE(harness->waitUntil([&] { return !ends->empty(); }));
            // front() relies on the wait above having seen an entry.
            EXPECT_EQ(ends->front().httpStatus, c.status);
            EXPECT_EQ(ends->front().closeCode, c.code);
            EXPECT_EQ(LiveWebSocketService::plannedReconnectDelay(), std::nullopt);
        } else {
            // Each case connects anew, so the pause is the first one, whatever the case before it
            // had planned.
            ASSERT_TRUE(waitForPlannedReconnect(*harness, LiveWebSocketService::firstReconnectDelay));
            EXPECT_TRUE(ends->empty());
        }
        // Cancels a planned reconnect, which would otherwise open room 5 again in the middle of
        // the next case. The drain then runs what is still queued, so a second report of the same
        // end would be counted below.
        LiveWebSocketService::disconnect();
        harness->drain();
        EXPECT_LE(ends->size(), 1u);
    }
}

} // namespace

// A room's connection speaks for the session it was opened under: when that session ends (a
// sign-out, another sign-in, the same user signing in again), whether the socket is open or waiting
// to open again after a drop, it closes, nothing of the server's reaches the room any more, and
// nothing opens again, with the next session's token or any other.
TEST_F(LiveWebSocketServiceTest, AConnectionEndsWithItsSession) {
    // nextToken is the session that follows, or empty when the user only signs out.
    struct Change {
        const char* name;
        std::optional<std::string> nextToken;
    };
    const Change changes[] = {{"signed out", std::nullopt},
                              {"another user signed in", std::string("b-token")},
                              {"the same user signed in again", std::string("a2-token")}};
    // Three changes of session, each with the socket open and with it waiting after a drop, make
    // six rounds.
    for (const bool dropped : {false, true}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.name) + (dropped ? ", the socket waiting to open again" : ", open"));
            LiveWebSocketService::disconnect();
            ASSERT_TRUE(harness->waitUntilQuiet());
            backend().clearRequests();
            // The count of accepted sockets is never reset between rounds, so each round compares
            // against its own start.
            const std::size_t openedBefore = backend().acceptedWebSocketCount();
            backend().onWebSocket("/ws/live/1", MockSocketEndpoint::accept({MockFrame::text(R"({"type":"system"})")}));
            // Set before connecting, since the handshake must carry this token and the connection
            // belongs to this session.
            CacheService::shared().setSession("a-token", std::string("a-refresh"));
            auto received = std::make_shared<std::vector<LiveWSMessage>>();
            connectRecording(1, received);
            // The greeting shows that the socket is open, and it is the one message the room may
            // ever receive in this round.
            ASSERT_TRUE(harness->waitUntil([&] { return !received->empty(); }));
            if (dropped) {
                backend().dropWebSockets();
                ASSERT_TRUE(waitForPlannedReconnect(*harness, LiveWebSocketService::firstReconnectDelay));
            }

            // The old session ends here, and a new one, if there is one, starts right after. The
            // connection must end in each case, not only when no session is left.
            CacheService::shared().clearAll();
            if (change.nextToken) CacheService::shared().setSession(*change.nextToken, std::string("next-refresh"));
            // After a drop there is no open socket for the client to close, so only the planned
            // reconnect has to vanish.
            if (!dropped) {
                EXPECT_TRUE(backend().waitForClientClose()) << "the room's socket stayed open";
            }
            EXPECT_EQ(LiveWebSocketService::plannedReconnectDelay(), std::nullopt);
            // Speaks on whatever socket might still be open; the room must not hear it.
            backend().sendToWebSockets(MockFrame::text(R"({"type":"danmaku","content":"上一个会话"})"));
            // The first step is long enough for any reconnect, the second for a ping, so a timer
            // left over from the old session would show in the checks below.
            advance(LiveWebSocketService::longestReconnectDelay);
            advance(LiveWebSocketService::heartbeatInterval);
            ASSERT_TRUE(harness->waitUntilQuiet());
            harness->drain();
            // The single message is the greeting from before the change.
            EXPECT_EQ(received->size(), 1u) << "the room heard its server after its session ended";
            EXPECT_EQ(backend().acceptedWebSocketCount(), openedBefore + 1) << "the room's socket opened again";
            // Covers every opening recorded in this round; one with b-token or a2-token would mean
            // that the old room had moved into the next session.
            for (const auto& opening : handshakes()) {
                EXPECT_EQ(opening.header("Authorization"), std::optional<std::string>("Bearer a-token"));
            }
            EXPECT_TRUE(backend().receivedFrames().empty()) << "a ping went out for the ended session";
            // Even when a new session exists, the old connection is no longer there to send on, so
            // the failure is reported at once.
            bool failed = false;
            LiveWebSocketService::sendDanmaku(1, "x", [&] { failed = true; });
            EXPECT_TRUE(failed) << "a danmaku went out for the ended session";
        }
    }
}
