// Writing to a WebSocket connection over TLS: messages, pings and the closing handshake.

#include "platform/core/WebSocketTaskTls.h"

namespace core::websocketconnection {

template void Connection<TlsTransport>::pumpWrites();

} // namespace core::websocketconnection
