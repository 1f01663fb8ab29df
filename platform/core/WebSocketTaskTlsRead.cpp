// Reading from a WebSocket connection over TLS.

#include "platform/core/WebSocketTaskTls.h"

namespace core::websocketconnection {

template awaitable<void> Connection<TlsTransport>::readLoop();

} // namespace core::websocketconnection
