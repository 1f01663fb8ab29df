#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Models/LiveWSMessage.h"
#include "platform/core/URL.h"

// The live room's socket: one connection in the whole process, for the room shown last. The
// address comes from the API base (cut before "/api/v1", http → ws, https → wss, then
// "/ws/live/<id>"); the opening request carries the session's bearer token, so plain ws is
// spoken to a loopback host only, as the REST client does. A text frame {"type":"ping"} goes out
// every 25 s while the connection is current.
//
// A connection that drops (the network, the server going away, a refused opening that may pass)
// is opened again, on a new socket, after a pause that doubles from 1 s up to 30 s and starts
// over once a message arrives; this goes on until the owner disconnects or another room
// connects. The server ending the room for this viewer (an opening refused with a 4xx status, or
// a close with one of its own 4000-4999 codes or 1008) is final: nothing is retried and the
// owner hears why. When the address cannot be built the room gets no danmaku (a log line says so).
//
// Messages reach the callback on the main queue, and only while the socket they came on is still
// the current one: a message of a replaced, closed or dropped socket is dropped, even when it was
// already on its way.
//
// A connection speaks for the session it was opened under (CacheService::sessionGeneration): its
// sockets open with that session's token only, and when the session ends (a sign-out, another
// sign-in) the connection closes as disconnect() closes it, its callbacks forgotten and its
// messages dropped. Nothing of it opens again under the session that follows.
namespace LiveWebSocketService {

// Why a room's socket stopped for good: the opening's HTTP status, or the server's close code and
// reason.
struct SocketEnd {
    std::optional<int> httpStatus;
    std::optional<uint16_t> closeCode;
    std::string reason;
};

using MessageCallback = std::function<void(const LiveWSMessage&)>;
using EndCallback = std::function<void(const SocketEnd&)>;
// Names one room's connection, across the sockets it reopens, so that its owner can close it
// without closing a later one.
using ConnectionId = uint64_t;

inline constexpr double heartbeatInterval = 25.0;
inline constexpr double openingTimeout = 15.0;
inline constexpr double firstReconnectDelay = 1.0;
inline constexpr double longestReconnectDelay = 30.0;

// Closes the current connection (code 1001), registers the callbacks and opens the room's socket.
// The id names this connection even when no socket could be opened. `onEnd` runs on the main
// queue, at most once, when the server ends the room's socket for good.
ConnectionId connect(int64_t roomId, MessageCallback onMessage, EndCallback onEnd = {});
// Sends {"type":"danmaku","room_id":roomId,"content":content} on the current connection.
// `failure` runs at once on the calling thread when the frame can't be built or there is no
// connection, or later on the socket's thread when the send fails.
void sendDanmaku(int64_t roomId, const std::string& content, std::function<void()> failure = {});
// Closes the current connection and forgets the callback.
void disconnect();
// Closes `connection` only while it is still the current one.
void disconnect(ConnectionId connection);

// While the current connection is down and its next opening is planned: how long it waits.
std::optional<double> plannedReconnectDelay();

// The socket address for a room under the current API base; nullopt when it gives no ws or wss
// address, or plain ws to a host that is not loopback.
std::optional<core::URL> buildWebSocketURL(int64_t roomId);

} // namespace LiveWebSocketService
