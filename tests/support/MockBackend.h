#pragma once

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// What a held reply (MockReply::heldUntil) waits for: the test opens it once it has looked at what
// the screen shows while the request is on its way, however quickly the machine would answer.
class MockGate {
public:
    void open() { open_ = true; }
    bool isOpen() const { return open_; }

private:
    std::atomic<bool> open_ = false;
};

// One scripted answer of MockBackend.
struct MockReply {
    enum class Fault {
        none,
        dropConnection, // close the connection without answering
        truncatedBody,  // announce the full body length, send half of it, close
        garbage,        // answer with bytes that are not HTTP
        trickle,        // send the answer one byte at a time, `trickleIntervalMs` apart
    };

    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int delayMs = 0; // real time before answering; capped at the back end's maxDelayMs()
    int trickleIntervalMs = 0;
    Fault fault = Fault::none;
    std::shared_ptr<MockGate> gate; // when set, the answer waits (after the delay) until the test opens it

    // A JSON body with Content-Type application/json.
    static MockReply json(const nlohmann::json& body, int status = 200);
    static MockReply jsonText(std::string body, int status = 200);
    // {"code":code,"msg":msg,"data":data}; a null `data` leaves the key out.
    static MockReply envelope(const nlohmann::json& data, int code = 0, std::string msg = "ok", int status = 200);
    static MockReply text(std::string body, int status = 200, std::string contentType = "text/plain; charset=utf-8");
    // A status with an empty body.
    static MockReply empty(int status);
    static MockReply drop();
    static MockReply truncated(std::string body, int status = 200);
    static MockReply garbage();
    // A whole, valid answer sent so slowly that it is never idle and never done (within maxDelayMs()).
    static MockReply trickle(std::string body, int byteIntervalMs);

    MockReply& withHeader(std::string name, std::string value);
    MockReply& withDelay(int milliseconds);
    // Answers only once the test opens `gate`, however long that takes: a gate never opens by
    // itself. A request still held by a shut gate when the back end goes fails the test, naming
    // the request.
    MockReply& heldUntil(std::shared_ptr<MockGate> gate);
};

// A request as MockBackend received it.
struct RecordedRequest {
    std::string method;
    // Decoded path below the API prefix ("/auth/login" for "/api/v1/auth/login"); the whole path
    // for requests outside it (WebSocket endpoints, other roots).
    std::string path;
    std::string fullPath;
    // The request target exactly as sent (path and query, still encoded).
    std::string target;
    std::optional<std::string> rawQuery;
    // Query items decoded, in the order sent.
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool webSocketUpgrade = false;

    // First header of that name, compared case-insensitively.
    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> queryValue(std::string_view name) const;
    // The body parsed as JSON; a discarded value when it is not JSON.
    nlohmann::json json() const;
    // The content of the multipart part whose header lines are `headers` (joined by CRLF, without
    // the blank line after them): the bytes up to the next boundary; nullopt when no part has them.
    std::optional<std::string> multipartPart(std::string_view headers) const;
};

// A frame sent or received on a MockBackend WebSocket.
struct MockFrame {
    bool binary = false;
    std::string payload;

    static MockFrame text(std::string payload) { return {false, std::move(payload)}; }
    static MockFrame data(std::string bytes) { return {true, std::move(bytes)}; }
    bool operator==(const MockFrame&) const = default;
};

// How a MockBackend WebSocket endpoint treats an opening handshake.
struct MockSocketEndpoint {
    // 0 accepts; any other status refuses the handshake with that status and `refuseBody`.
    int refuseStatus = 0;
    std::string refuseBody;
    // Sent right after the handshake, in order, `onConnectRepeat` times over (a flood).
    std::vector<MockFrame> onConnect;
    std::size_t onConnectRepeat = 1;
    // A peer that goes quiet: it never answers the opening handshake, or it accepts and then never
    // reads again (so pings go unanswered). Either holds the connection until maxDelayMs().
    enum class Silence { none, beforeHandshake, afterHandshake };
    Silence silence = Silence::none;
    // When set, the server closes with this code (and reason) after sending onConnect.
    std::optional<std::uint16_t> closeAfterConnect;
    std::string closeReason;

    static MockSocketEndpoint accept(std::vector<MockFrame> onConnect = {});
    static MockSocketEndpoint refuse(int status, std::string body = {});
    static MockSocketEndpoint flood(MockFrame frame, std::size_t count);
    static MockSocketEndpoint silent(Silence when);
};

// A loopback HTTP/1.1 and WebSocket server on an ephemeral port, on a thread of its own; the
// destructor stops it. Routes are matched by method and path below the API prefix "/api/v1"
// (exactly, or with "{name}" segments matching any one segment); requests with no route get a
// 404 envelope. Each route answers from its reply sequence: the first request gets the first
// reply, and so on, the last one repeating. Every wait is bounded (maxDelayMs), but for a gate's
// (heldUntil). The run's reply timing (ReplyTiming.h) can make every reply no gate holds come at
// its slowest.
class MockBackend {
public:
    // How long a delayed reply, a trickle and a silent peer last at most, unless the test says.
    static constexpr int defaultMaxDelayMs = 10000;
    // A reply delayed by more than this, one held by a gate and one being trickled count as held
    // while they wait: replies on their way are the others (heldReplyCount).
    static constexpr int heldAfterMs = 150;
    static constexpr const char* apiPrefix = "/api/v1";

    using Handler = std::function<MockReply(const RecordedRequest&)>;

    // Whether the run's reply timing (ReplyTiming.h) applies. A back end whose timing is what its
    // test measures keeps its own: a stream served in real time, whose stalls, gaps and trickles
    // the test shapes and holds the player to bounds for, is not a reply a screen races.
    enum class Timing { run, own };

    MockBackend();
    // A back end whose delays, trickles and silent peers end after `maxDelayMs` of real time, so
    // that a test of what outlasts that bound need not wait ten seconds. A gate does not end with it.
    explicit MockBackend(int maxDelayMs, Timing timing = Timing::run);
    ~MockBackend();
    MockBackend(const MockBackend&) = delete;
    MockBackend& operator=(const MockBackend&) = delete;

    int maxDelayMs() const;
    std::uint16_t port() const;
    // "http://127.0.0.1:PORT"
    std::string origin() const;
    // "http://127.0.0.1:PORT/api/v1"
    std::string baseURL() const;

    // A later route for the same method and pattern replaces the earlier one.
    void on(std::string method, std::string pathPattern, MockReply reply);
    void on(std::string method, std::string pathPattern, std::vector<MockReply> sequence);
    void on(std::string method, std::string pathPattern, Handler handler);
    // Routes a full path (from the root, not below the API prefix).
    void onRoot(std::string method, std::string fullPathPattern, MockReply reply);
    // Answers the requests that no route answers (instead of the 404 envelope): a proxy in front
    // of another back end hands them on with forward(), and may fail, alter or hold the answer.
    // Runs on the server's thread; every request is logged and its gate waited on as for a route.
    void onUnrouted(Handler handler);
    // Sends `request` on to the back end at `origin` ("http://127.0.0.1:PORT") as it came (method,
    // target, headers but Host and Connection, body) and gives back its answer: status, headers and
    // body; 502 with the reason when that back end cannot be reached or answers no HTTP. Blocks
    // until the answer is in (bounded by defaultMaxDelayMs), so it suits a back end on loopback.
    static MockReply forward(const std::string& origin, const RecordedRequest& request);

    std::vector<RecordedRequest> requests() const;
    // The requests for one method and path (a pattern as in on()).
    std::vector<RecordedRequest> requests(std::string_view method, std::string_view pathPattern) const;
    std::size_t requestCount() const;
    void clearRequests();
    // Requests whose reply is held on purpose right now: by a gate still closed, a delay past
    // heldAfterMs, or a trickle. A gated reply stops counting the moment its gate opens.
    std::size_t heldReplyCount() const;
    // heldReplyCount without the replies whose client has given up on them (a cancelled request
    // closes its connection, while the server still holds its reply): those it still waits for.
    std::size_t heldReplyCountStillWanted() const;
    // The held replies that wait on the test: behind a closed gate, or trickling (which never ends
    // within the bound), for a client still waiting. A delayed reply is not among them: it comes by
    // itself.
    std::size_t stalledReplyCount() const;
    // heldReplyCountStillWanted summed over every mock back end alive now: what a wait for the
    // replies on their way leaves out when it does not know which back end a screen talks to.
    static std::size_t heldReplyCountStillWantedOfAll();
    // Waits (real time, bounded) until at least `count` replies are held: the requests have
    // arrived and wait on their gates. The moment to look at what a screen shows meanwhile.
    bool waitForHeldReplies(std::size_t count, double timeoutSeconds = 5.0) const;
    // Waits (real time, bounded) until at least `count` requests have been logged.
    bool waitForRequests(std::size_t count, double timeoutSeconds = 5.0) const;

    // WebSocket endpoints are full paths ("/ws/live/{id}"). The handshake is logged as a request
    // with webSocketUpgrade set.
    void onWebSocket(std::string fullPathPattern, MockSocketEndpoint endpoint);
    // Open connections now, and ever accepted.
    std::size_t openWebSocketCount() const;
    std::size_t acceptedWebSocketCount() const;
    bool waitForWebSocketConnections(std::size_t count, double timeoutSeconds = 5.0) const;
    // Sends a frame on every open connection.
    void sendToWebSockets(const MockFrame& frame);
    // Closes every open connection with a close frame.
    void closeWebSockets(std::uint16_t code, std::string reason = {});
    // Cuts every open connection without a close frame.
    void dropWebSockets();
    // Frames received from clients on all connections, in arrival order.
    std::vector<MockFrame> receivedFrames() const;
    bool waitForFrames(std::size_t count, double timeoutSeconds = 5.0) const;
    // Control pings received, and the close code of the last client-initiated close.
    std::size_t pingsReceived() const;
    std::optional<std::uint16_t> lastClientCloseCode() const;
    bool waitForClientClose(double timeoutSeconds = 5.0) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace testsupport
