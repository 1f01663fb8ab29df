#pragma once

// The WebSocket protocol side of a WebSocketTask, over any stream. Included only by the source of
// each kind of connection (plain and TLS), so that each compiles on its own.

#include "platform/core/WebSocketTaskState.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace core::websocketconnection {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

// The header fields the WebSocket handshake sets itself; the request's own values for them are
// not sent.
inline bool isProtocolField(std::string_view name) {
    static constexpr std::string_view managed[] = {"Host", "Upgrade", "Connection", "Sec-WebSocket-Key",
                                                   "Sec-WebSocket-Version", "Sec-WebSocket-Extensions"};
    for (const auto m : managed) {
        if (HTTPHeaders::namesEqual(name, m)) return true;
    }
    return false;
}

// The error of a failed connect, handshake, read or write, before or after the connection opened.
// Errors of the TLS layer are sorted by the TLS connection before it falls back on this.
inline URLError errorFor(const beast::error_code& ec, bool opened) {
    using Code = URLError::Code;
    const std::string detail = ec.message();
    if (ec == asio::error::operation_aborted) return URLError::make(Code::cancelled, !opened);
    if (ec == beast::error::timeout) return URLError::make(Code::timedOut, !opened, detail);
    if (ec == websocket::error::message_too_big || ec == websocket::error::buffer_overflow) {
        return URLError::make(Code::dataLengthExceedsMaximum, false, "a message was larger than allowed");
    }
    if (ec == asio::error::connection_refused) return URLError::make(Code::cannotConnectToHost, true, detail);
    if (ec == asio::error::network_unreachable || ec == asio::error::network_down) {
        return URLError::make(Code::notConnectedToInternet, true, detail);
    }
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data) {
        return URLError::make(Code::cannotFindHost, true, detail);
    }
    return URLError::make(opened ? Code::networkConnectionLost : Code::cannotConnectToHost, !opened, detail);
}

// One open (or opening) WebSocket over `Transport::Stream`. The transport makes the connection
// (`make`), says how its errors read (`error`, `handshakeError`) and what happens between the TCP
// connect and the WebSocket handshake (`secure`, which yields the error that ended the connection,
// if any).
//
// Opening, reading and writing are defined below the class, out of line, so that a transport whose
// code is large (TLS) can instantiate each of them in a source of its own, in parallel; its header
// then declares them `extern template`.
template <typename Transport>
class Connection final : public WebSocketConnection, public std::enable_shared_from_this<Connection<Transport>> {
    using State = WebSocketTask::State;
    using Message = WebSocketTask::Message;
    using Stream = typename Transport::Stream;

public:
    template <typename... Args>
    Connection(std::shared_ptr<WebSocketTask::Impl> impl, Args&&... args)
        : impl_(std::move(impl)), ws_(std::forward<Args>(args)...) {}

    // Once spawned on the task's I/O context: creates the connection (`Transport::make`), stores it
    // in the task's state and opens it.
    static awaitable<void> run(std::shared_ptr<WebSocketTask::Impl> impl) {
        std::shared_ptr<Connection> self = Transport::make(impl);
        impl->connection = self;
        co_await self->open();
    }

    // Connects, runs the handshakes, then reads until the connection ends.
    awaitable<void> open();
    // Reads messages into the task's inbox until the connection ends.
    awaitable<void> readLoop();
    // Starts writing what the task's outbox holds, unless a write is under way.
    void pumpWrites() override;

    void abort() override {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    static awaitable<void> writeLoop(std::shared_ptr<Connection> self);

    std::shared_ptr<WebSocketTask::Impl> impl_;
    websocket::stream<Stream> ws_;
    bool writing_ = false;
};

template <typename Transport>
awaitable<void> Connection<Transport>::open() {
    auto& impl = *impl_;
    const URL& url = impl.request.url;
    beast::error_code ec;
    auto token = asio::redirect_error(use_awaitable, ec);
    const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(impl.request.timeoutInterval > 0 ? impl.request.timeoutInterval : 60.0));
    const std::string port = std::to_string(url.effectivePort().value_or(80));

    tcp::resolver resolver(ws_.get_executor());
    auto endpoints = co_await resolver.async_resolve(url.host(), port, token);
    if (ec) co_return impl.failed(Transport::error(ec, false));
    auto& lowest = beast::get_lowest_layer(ws_);
    lowest.expires_after(timeout);
    // Each address in turn, on a socket made close-on-exec from the start (Asio's own are not), so
    // that no program this one starts inherits the connection.
    ec = asio::error::host_not_found;
    for (const auto& entry : endpoints) {
        const tcp::endpoint endpoint = entry.endpoint();
        beast::error_code ignored;
        lowest.socket().close(ignored);
        const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            ec.assign(errno, boost::system::system_category());
            continue;
        }
        if (lowest.socket().assign(endpoint.protocol(), fd, ec); ec) {
            ::close(fd);
            continue;
        }
        co_await lowest.async_connect(endpoint, token);
        if (!ec || ec == asio::error::operation_aborted || ec == beast::error::timeout) break;
    }
    if (ec) co_return impl.failed(Transport::error(ec, false));

    if (std::optional<URLError> error = co_await Transport::secure(ws_.next_layer(), url)) {
        co_return impl.failed(std::move(*error));
    }

    lowest.expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = timeout;
    timeouts.idle_timeout = impl.limits.idleTimeout > 0
                                ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(impl.limits.idleTimeout))
                                : websocket::stream_base::none();
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(impl.limits.maxMessageBytes);
    const HTTPHeaders headers = impl.request.headers;
    ws_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        for (const auto& [name, value] : headers.fields()) {
            if (!isProtocolField(name)) req.set(name, value);
        }
    }));
    std::weak_ptr<WebSocketTask::Impl> weakImpl = impl_;
    ws_.control_callback([weakImpl](websocket::frame_type kind, beast::string_view) {
        if (kind != websocket::frame_type::pong) return;
        if (auto impl = weakImpl.lock()) impl->pongReceived();
    });

    std::string hostHeader = url.host().find(':') != std::string::npos ? "[" + url.host() + "]" : url.host();
    if (url.port()) hostHeader += ":" + port;
    websocket::response_type response;
    co_await ws_.async_handshake(response, hostHeader, url.requestTarget(), token);
    if (ec) {
        URLError error = Transport::handshakeError(ec);
        // Only an answer that was read and declined the upgrade is a refusal; a response that
        // never came (a time-out, a cut connection) keeps its own error.
        if (ec == websocket::error::upgrade_declined) {
            error = URLError::make(URLError::Code::badServerResponse, false, "the server refused the WebSocket");
            error.httpStatus = static_cast<int>(response.result_int());
        }
        co_return impl.failed(std::move(error));
    }
    if (impl.cancelling && impl.outbox.empty()) co_return impl.failed(URLError::make(URLError::Code::cancelled, false));
    impl.opened = true;
    impl.setState(impl.cancelling ? State::closing : State::open);
    pumpWrites();
    co_await readLoop();
}

template <typename Transport>
awaitable<void> Connection<Transport>::readLoop() {
    auto& impl = *impl_;
    beast::error_code ec;
    auto token = asio::redirect_error(use_awaitable, ec);
    beast::flat_buffer buffer;
    for (;;) {
        co_await ws_.async_read(buffer, token);
        if (ec) break;
        std::string payload = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        impl.received(ws_.got_text() ? Message::text(std::move(payload)) : Message::data(std::move(payload)));
    }
    if (ec == websocket::error::closed) {
        {
            std::lock_guard lock(impl.mutex);
            impl.peerCloseCode = static_cast<std::uint16_t>(ws_.reason().code);
            impl.peerCloseReason = std::string(ws_.reason().reason.c_str());
        }
        impl.failed(URLError::make(URLError::Code::networkConnectionLost, false,
                                   "closed by the server with code " + std::to_string(ws_.reason().code)));
    } else {
        impl.failed(Transport::error(ec, true));
    }
}

template <typename Transport>
void Connection<Transport>::pumpWrites() {
    if (writing_ || !impl_->opened) return;
    writing_ = true;
    asio::co_spawn(ws_.get_executor(), writeLoop(this->shared_from_this()), asio::detached);
}

template <typename Transport>
awaitable<void> Connection<Transport>::writeLoop(std::shared_ptr<Connection> self) {
    auto& impl = *self->impl_;
    while (!impl.outbox.empty() && impl.opened) {
        auto out = std::move(impl.outbox.front());
        impl.outbox.pop_front();
        beast::error_code ec;
        auto token = asio::redirect_error(use_awaitable, ec);
        using Kind = WebSocketTask::Impl::Outgoing::Kind;
        switch (out.kind) {
        case Kind::message:
            self->ws_.text(out.message.kind == Message::Kind::text);
            co_await self->ws_.async_write(asio::buffer(out.message.payload), token);
            break;
        case Kind::ping:
            impl.pongWaiters.push_back(std::move(out.completion));
            co_await self->ws_.async_ping({}, token);
            break;
        case Kind::close:
            co_await self->ws_.async_close(
                websocket::close_reason(static_cast<websocket::close_code>(out.closeCode), out.closeReason), token);
            if (!ec) {
                impl.failed(URLError::make(URLError::Code::cancelled, false));
                self->abort();
            }
            break;
        }
        if (ec) {
            impl.complete(std::move(out.completion), Transport::error(ec, true));
            impl.failed(Transport::error(ec, true));
            break;
        }
        if (out.kind != Kind::ping) impl.complete(std::move(out.completion), std::nullopt);
    }
    self->writing_ = false;
}

} // namespace core::websocketconnection
