// WebSocket connections without TLS (ws URLs).

#include "platform/core/WebSocketTaskConnection.h"

namespace core {

namespace {

using namespace websocketconnection;

struct PlainTransport {
    using Stream = beast::tcp_stream;

    static std::shared_ptr<Connection<PlainTransport>> make(const std::shared_ptr<WebSocketTask::Impl>& impl) {
        return std::make_shared<Connection<PlainTransport>>(impl, *impl->ioc);
    }

    static URLError error(const beast::error_code& ec, bool opened) { return errorFor(ec, opened); }
    static URLError handshakeError(const beast::error_code& ec) { return errorFor(ec, false); }

    // Nothing lies between the TCP connection and the WebSocket handshake.
    static awaitable<std::optional<URLError>> secure(Stream&, const URL&) { co_return std::nullopt; }
};

} // namespace

void openPlainWebSocket(const std::shared_ptr<WebSocketTask::Impl>& impl) {
    asio::co_spawn(*impl->ioc, Connection<PlainTransport>::run(impl), asio::detached);
}

} // namespace core
