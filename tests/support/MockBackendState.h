#pragma once

// What MockBackend has been told and what it has seen, shared by its routing (MockBackend.cpp) and
// its network side: the HTTP server (MockBackendHttp.cpp) and the WebSocket sessions
// (MockBackendWebSocket.cpp), which build apart from each other. Only those sources include this.

#include "support/MockBackend.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace testsupport {

namespace mockbackend {

struct Route {
    std::string method;
    std::string pattern;
    bool root = false;
    std::vector<MockReply> sequence;
    MockBackend::Handler handler;
    std::size_t served = 0;
};

struct SocketRoute {
    std::string pattern;
    MockSocketEndpoint endpoint;
};

// Whether `path` matches `pattern` segment by segment ("{name}" matches any one non-empty segment).
bool pathMatches(std::string_view pattern, std::string_view path);

// Fills target, fullPath, path, rawQuery and query of `request` from the request target as sent.
void readTarget(RecordedRequest& request, std::string_view target);

// The loopback server, on a thread of its own; destroying it stops the thread and closes every
// connection.
class Server {
public:
    virtual ~Server() = default;
    virtual std::uint16_t port() const = 0;
    // What follows runs on the server thread; each call waits (bounded) until it has run.
    virtual std::size_t openSocketCount() = 0;
    virtual void sendToSockets(const MockFrame& frame) = 0;
    virtual void closeSockets(std::uint16_t code, const std::string& reason) = 0;
    virtual void dropSockets() = 0;
};

} // namespace mockbackend

struct MockBackend::Impl {
    // Set before the server starts; read on its thread.
    int maxDelayMs = MockBackend::defaultMaxDelayMs;
    // What every reply that nothing holds on purpose waits before it is sent: nothing, unless the
    // run's reply timing is the slowest (ReplyTiming.h).
    int slowestMs = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::list<mockbackend::Route> routes;
    MockBackend::Handler unrouted;
    std::vector<mockbackend::SocketRoute> socketRoutes;
    std::vector<RecordedRequest> log;
    std::vector<MockFrame> frames;
    std::size_t pings = 0;
    std::size_t acceptedSockets = 0;
    // A reply held on purpose while it waits: by a delay past heldAfterMs, a trickle, or a gate,
    // which counts only while it is still closed: once the test opens it, the reply is on its way
    // at once, before the server has looked at the gate again. A delayed reply comes by itself in
    // the end; a gated or trickled one waits on the test (`stalls`).
    //
    // A client that gave up on its request (a cancelled task) has closed the connection: its reply
    // is no longer wanted, though the server, polling its gate, has not noticed yet. The waits for
    // what is still on its way (`wanted`) leave it out, so that it does not stand in for a request
    // started afterwards; the counts of held replies keep it until the server lets it go.
    struct HeldEntry {
        bool delayed = false;
        bool trickled = false;
        std::shared_ptr<MockGate> gate;
        std::string request; // "GET /api/v1/path", for a gate the test leaves shut
        int socket = -1;     // the connection's descriptor, open while the entry is listed
        bool stalls() const { return trickled || (gate && !gate->isOpen()); }
        bool holds() const { return delayed || stalls(); }
        // Whether the client still holds the connection open (looked at now, without waiting).
        bool clientConnected() const;
    };
    std::list<HeldEntry> held;
    std::optional<std::uint16_t> clientCloseCode;
    // Last, so that it stops (and no connection touches the state any more) before the rest goes.
    std::unique_ptr<mockbackend::Server> server;

    void addRoute(mockbackend::Route route);

    template <typename Predicate>
    bool waitFor(double timeoutSeconds, Predicate predicate) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), predicate);
    }

    // Replies held now, and those of them that wait on the test (see HeldEntry); the caller holds
    // the lock.
    std::size_t heldCountLocked() const;
    std::size_t stalledCountLocked() const;
    // The held replies whose clients still wait for them.
    std::size_t wantedHeldCountLocked() const;
    void record(RecordedRequest request);
    // Picks the reply for a request; the route's counter advances under the lock.
    MockReply replyFor(const RecordedRequest& request);
    std::optional<MockSocketEndpoint> socketEndpointFor(std::string_view fullPath);
    // Runs `change` on the state under the lock, then wakes whoever waits for it.
    template <typename F>
    void update(F change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

namespace mockbackend {

// Starts the server on an ephemeral loopback port; it answers from `state`.
std::unique_ptr<Server> startServer(MockBackend::Impl& state);

} // namespace mockbackend

} // namespace testsupport
