#pragma once

// WebSocket connections over TLS. Their code is the largest of the task's, so the TLS handshake,
// opening the WebSocket, reading and writing are each compiled in a source of their own
// (WebSocketTaskTls.cpp, WebSocketTaskTlsOpen.cpp, WebSocketTaskTlsRead.cpp,
// WebSocketTaskTlsWrite.cpp), which build in parallel.

#include "platform/core/WebSocketTaskConnection.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace core::websocketconnection {

struct TlsTransport {
    using Stream = beast::ssl_stream<beast::tcp_stream>;

    // Verifies the certificate against the system's roots and the host name.
    static std::shared_ptr<Connection<TlsTransport>> make(const std::shared_ptr<WebSocketTask::Impl>& impl);
    static URLError error(const beast::error_code& ec, bool opened);
    static URLError handshakeError(const beast::error_code& ec);
    // The TLS handshake, with the server name sent and checked against the certificate.
    static awaitable<std::optional<URLError>> secure(Stream& tls, const URL& url);
};

extern template awaitable<void> Connection<TlsTransport>::open();
extern template awaitable<void> Connection<TlsTransport>::readLoop();
extern template void Connection<TlsTransport>::pumpWrites();

} // namespace core::websocketconnection
