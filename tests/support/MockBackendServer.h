#pragma once

// MockBackend's loopback server. The HTTP side (MockBackendHttp.cpp) accepts connections and
// answers requests; an upgrade request goes to the WebSocket side (MockBackendWebSocket.cpp). Only
// those two sources include this.

#include "support/MockBackendState.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <thread>

namespace testsupport::mockbackend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

class SocketSession;

class LoopbackServer final : public Server {
public:
    using Request = http::request<http::string_body>;

    explicit LoopbackServer(MockBackend::Impl& state);
    ~LoopbackServer() override;

    std::uint16_t port() const override { return port_; }
    std::size_t openSocketCount() override;
    void sendToSockets(const MockFrame& frame) override;
    void closeSockets(std::uint16_t code, const std::string& reason) override;
    void dropSockets() override;

private:
    awaitable<void> acceptLoop();
    awaitable<void> serve(tcp::socket socket);
    // Takes over a connection whose request asked for a WebSocket that `endpoint` accepts.
    awaitable<void> serveSocket(beast::tcp_stream stream, Request req, MockSocketEndpoint endpoint);
    // Runs `f` for every open socket on the server thread and waits for it.
    void forEachSocket(const std::function<void(SocketSession&)>& f);

    MockBackend::Impl& state_;
    std::unique_ptr<asio::io_context> ioc_ = std::make_unique<asio::io_context>();
    std::optional<tcp::acceptor> acceptor_{std::in_place, *ioc_};
    std::uint16_t port_ = 0;
    std::thread thread_;
    // Touched on the server thread only.
    std::vector<std::weak_ptr<SocketSession>> sockets_;
};

// Keeps a connection open without reading or writing, until the peer gives up or `maxDelayMs` pass.
awaitable<void> holdSilently(tcp::socket& socket, int maxDelayMs);

} // namespace testsupport::mockbackend
