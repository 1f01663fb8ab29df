// Opening a WebSocket connection over TLS: connecting, then the WebSocket handshake.

#include "platform/core/WebSocketTaskTls.h"

namespace core::websocketconnection {

template awaitable<void> Connection<TlsTransport>::open();

} // namespace core::websocketconnection
