// MockBackend's WebSocket side: the sessions a handshake opens, what they send, and what they
// receive from the client.

#include "support/MockBackendServer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <future>

namespace testsupport::mockbackend {

namespace websocket = beast::websocket;

// One accepted WebSocket. Lives on the server thread; writes go through one queue so that at most
// one is outstanding.
class SocketSession : public std::enable_shared_from_this<SocketSession> {
public:
    // One queued action. The factories below fill only what their kind needs: the frame for a
    // send, the code and reason for a close, nothing for a drop.
    struct Op {
        enum class Kind { frame, close, drop } kind;
        MockFrame frame;
        std::uint16_t code = 0;
        std::string reason;

        static Op send(MockFrame frame) { return {Kind::frame, std::move(frame), 0, {}}; }
        static Op close(std::uint16_t code, std::string reason) { return {Kind::close, {}, code, std::move(reason)}; }
        static Op drop() { return {Kind::drop, {}, 0, {}}; }
    };

    explicit SocketSession(tcp::socket socket) : ws(std::move(socket)) {}

    // To be called on the server thread, since the queue has no lock. A running pump picks up the
    // new entry by itself; otherwise one is started, and the pointer it is given keeps the session
    // alive until it finishes.
    void enqueue(Op op) {
        ops_.push_back(std::move(op));
        if (!writing_) asio::co_spawn(ws.get_executor(), pump(shared_from_this()), asio::detached);
    }

    websocket::stream<beast::tcp_stream> ws;
    // Cleared by a failed write, a drop or the end of reading; forEachSocket() then forgets the
    // session.
    bool open = true;

private:
    static awaitable<void> pump(std::shared_ptr<SocketSession> self) {
        self->writing_ = true;
        while (!self->ops_.empty() && self->open) {
            // Moved out of the queue before the write is awaited: the payload must stay in place
            // until the write completes, while enqueue() may add to the queue meanwhile.
            Op op = std::move(self->ops_.front());
            self->ops_.pop_front();
            beast::error_code ec;
            auto token = asio::redirect_error(use_awaitable, ec);
            switch (op.kind) {
            case Op::Kind::frame:
                // The setting belongs to the stream, not to the message, so it is set again for
                // each frame.
                self->ws.binary(op.frame.binary);
                co_await self->ws.async_write(asio::buffer(op.frame.payload), token);
                break;
            case Op::Kind::close:
                co_await self->ws.async_close(
                    websocket::close_reason(static_cast<websocket::close_code>(op.code), op.reason), token);
                break;
            case Op::Kind::drop:
                // Closes the TCP socket without a close frame, so the client sees the connection
                // vanish. A read pending in serveSocket() ends with an error.
                beast::get_lowest_layer(self->ws).socket().close(ec);
                self->open = false;
                break;
            }
            if (ec) self->open = false;
        }
        // Whatever was queued behind a drop or a failed write is discarded.
        self->ops_.clear();
        self->writing_ = false;
    }

    std::deque<Op> ops_;
    bool writing_ = false;
};

awaitable<void> LoopbackServer::serveSocket(beast::tcp_stream stream, Request req, MockSocketEndpoint endpoint) {
    beast::error_code ec;
    auto token = asio::redirect_error(use_awaitable, ec);
    auto session = std::make_shared<SocketSession>(stream.release_socket());
    session->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // Beast answers pings itself while a read is running; this only counts them.
    session->ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::ping) state_.update([&] { ++state_.pings; });
    });
    // serve() has already read the upgrade request off the socket, so it is passed in rather than
    // read again.
    co_await session->ws.async_accept(req, token);
    if (ec) co_return;
    // Listed before the count goes up, so that a test woken by the count finds the session when it
    // sends. The list holds weak pointers: this coroutine and the pump own the session.
    sockets_.push_back(session);
    state_.update([&] { ++state_.acceptedSockets; });
    // The whole list is repeated, not each frame: frames A and B with a repeat of 2 go out as A,
    // B, A, B.
    for (std::size_t round = 0; round < endpoint.onConnectRepeat; ++round) {
        for (const auto& frame : endpoint.onConnect) session->enqueue(SocketSession::Op::send(frame));
    }
    if (endpoint.closeAfterConnect) {
        // Goes through the same queue, and so follows the frames above.
        session->enqueue(SocketSession::Op::close(*endpoint.closeAfterConnect, endpoint.closeReason));
    }
    // No read is started here, so the client's frames are not recorded and its pings get no
    // answer.
    if (endpoint.silence == MockSocketEndpoint::Silence::afterHandshake) {
        co_await holdSilently(beast::get_lowest_layer(session->ws).socket(), state_.maxDelayMs);
        session->open = false;
        co_return;
    }
    beast::flat_buffer buffer;
    for (;;) {
        // async_read appends to the buffer, so without this a message would begin with the
        // previous one.
        buffer.clear();
        co_await session->ws.async_read(buffer, token);
        if (ec) break;
        MockFrame frame{!session->ws.got_text(), beast::buffers_to_string(buffer.data())};
        state_.update([&] { state_.frames.push_back(std::move(frame)); });
    }
    session->open = false;
    // Only a close handshake gives a code; after a dropped connection the stored one stays as it
    // was.
    if (ec == websocket::error::closed) {
        state_.update([&] { state_.clientCloseCode = static_cast<std::uint16_t>(session->ws.reason().code); });
    }
}

// For test threads. Called on the server thread it would wait for work that cannot run until it
// returns.
void LoopbackServer::forEachSocket(const std::function<void(SocketSession&)>& f) {
    std::promise<void> done;
    asio::post(*ioc_, [&] {
        std::erase_if(sockets_, [](const auto& weak) {
            auto s = weak.lock();
            return !s || !s->open;
        });
        for (const auto& weak : sockets_) {
            if (auto s = weak.lock()) f(*s);
        }
        done.set_value();
    });
    done.get_future().wait_for(std::chrono::seconds(5));
}

std::size_t LoopbackServer::openSocketCount() {
    std::size_t count = 0;
    forEachSocket([&](SocketSession&) { ++count; });
    return count;
}

// Returns once the frame is queued for each session, which may be before it is written.
void LoopbackServer::sendToSockets(const MockFrame& frame) {
    forEachSocket([&](SocketSession& s) { s.enqueue(SocketSession::Op::send(frame)); });
}

void LoopbackServer::closeSockets(std::uint16_t code, const std::string& reason) {
    forEachSocket([&](SocketSession& s) { s.enqueue(SocketSession::Op::close(code, reason)); });
}

// The drop waits its turn behind anything already queued, so earlier frames are attempted first.
void LoopbackServer::dropSockets() {
    forEachSocket([&](SocketSession& s) { s.enqueue(SocketSession::Op::drop()); });
}

} // namespace testsupport::mockbackend
