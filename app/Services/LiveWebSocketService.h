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
// every 25 s while the connection is current. Nothing is retried: when the address cannot be
// built or the connection fails, the room simply gets no danmaku (a log line says so).
//
// Messages reach the callback on the main queue, and only while the connection they came on is
// still the current one: a message of a replaced or closed connection is dropped, even when it
// was already on its way.
namespace LiveWebSocketService {

using MessageCallback = std::function<void(const LiveWSMessage&)>;
// Names one connection, so that its owner can close it without closing a later one.
using ConnectionId = uint64_t;

inline constexpr double heartbeatInterval = 25.0;
inline constexpr double openingTimeout = 15.0;

// Closes the current connection (code 1001), registers `onMessage` and opens the room's socket.
// The id names this connection even when no socket could be opened.
ConnectionId connect(int64_t roomId, MessageCallback onMessage);
// Sends {"type":"danmaku","room_id":roomId,"content":content} on the current connection.
// `failure` runs at once on the calling thread when the frame can't be built or there is no
// connection, or later on the socket's thread when the send fails.
void sendDanmaku(int64_t roomId, const std::string& content, std::function<void()> failure = {});
// Closes the current connection and forgets the callback.
void disconnect();
// Closes `connection` only while it is still the current one.
void disconnect(ConnectionId connection);

// The socket address for a room under the current API base; nullopt when it gives no ws or wss
// address, or plain ws to a host that is not loopback.
std::optional<core::URL> buildWebSocketURL(int64_t roomId);

} // namespace LiveWebSocketService
