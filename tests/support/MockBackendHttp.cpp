// MockBackend's HTTP side: accepting connections, reading requests, answering them (faults
// included), and handing WebSocket upgrades over.

#include "support/MockBackendServer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace testsupport::mockbackend {

namespace {

// Header fields are appended one by one, so a name sent twice gives two entries in the record.
RecordedRequest toRecord(const LoopbackServer::Request& req) {
    RecordedRequest out;
    out.method = std::string(req.method_string());
    readTarget(out, req.target());
    for (const auto& field : req)
        out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    out.body = req.body();
    // True only for a GET over HTTP/1.1 or later whose Connection field lists "upgrade" and whose
    // Upgrade field lists "websocket". Anything else is answered as plain HTTP by serve().
    out.webSocketUpgrade = beast::websocket::is_upgrade(req);
    return out;
}

// The status line and header fields of `reply` for an answer written byte by byte, announcing the
// whole body and the end of the connection.
std::string headWrittenByHand(const MockReply& reply, const char* reasonPhrase) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    return head;
}

// Counts a reply as held (MockBackend::heldAfterMs, a closed gate) until it is let go or its
// connection ends.
class HeldReply {
public:
    HeldReply(MockBackend::Impl& state, const MockReply& reply, std::string request, int socket) : state_(state) {
        MockBackend::Impl::HeldEntry entry;
        entry.socket = socket;
        entry.request = std::move(request);
        // Strictly greater: a delay of exactly heldAfterMs does not count as held, which matches
        // the test for the slowest timing in serve().
        entry.delayed = reply.delayMs > MockBackend::heldAfterMs;
        entry.trickled = reply.fault == MockReply::Fault::trickle;
        entry.gate = reply.gate;
        // A reply that nothing holds is never listed, and release() then has nothing to do.
        if (!entry.delayed && !entry.trickled && !entry.gate) return;
        // The iterator is kept for the later erase. It stays valid while other connections add and
        // remove their own entries, because the list never moves its nodes.
        state_.update([&] { entry_ = state_.held.insert(state_.held.end(), std::move(entry)); });
        listed_ = true;
    }
    // Also runs when the coroutine's frame is destroyed in the middle of a wait, so the entry goes
    // even if serve() never reaches its end. The state must therefore outlive the connection.
    ~HeldReply() { release(); }
    // A copy would erase the same list entry a second time.
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;
    // May be called repeatedly: serve() calls it as soon as the reply is let go, and the
    // destructor's later call finds listed_ false.
    void release() {
        if (listed_) state_.update([&] { state_.held.erase(entry_); });
        listed_ = false;
    }

private:
    MockBackend::Impl& state_;
    std::list<MockBackend::Impl::HeldEntry>::iterator entry_;
    bool listed_ = false;
};

// Waits `milliseconds` of real time on the connection's executor.
awaitable<void> pause(beast::tcp_stream& stream, int milliseconds) {
    beast::error_code ec;
    asio::steady_timer timer(stream.get_executor());
    timer.expires_after(std::chrono::milliseconds(milliseconds));
    // The error goes into `ec` and is ignored, so a wait that is cancelled ends early instead of
    // throwing into serve().
    co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
}

} // namespace

std::unique_ptr<Server> startServer(MockBackend::Impl& state) { return std::make_unique<LoopbackServer>(state); }

// Port 0 lets the system pick a free port, which is read back once bind has settled it. The socket
// is listening before the constructor returns, so a client may connect to port() at once.
LoopbackServer::LoopbackServer(MockBackend::Impl& state) : state_(state) {
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_->open(endpoint.protocol());
    acceptor_->set_option(asio::socket_base::reuse_address(true));
    acceptor_->bind(endpoint);
    acceptor_->listen();
    port_ = acceptor_->local_endpoint().port();
    // Spawned before the thread starts: run() returns as soon as it has no work, and the pending
    // accept is what keeps it going.
    asio::co_spawn(*ioc_, acceptLoop(), asio::detached);
    // Every connection is a coroutine on this one thread. A blocking call in one of them would
    // stall all the others, which is why the waits here use timers.
    thread_ = std::thread([this] { ioc_->run(); });
}

LoopbackServer::~LoopbackServer() {
    // Makes run() return without waiting for connections that are still suspended, so the join
    // does not depend on any client.
    ioc_->stop();
    thread_.join();
    // Destroying the context destroys every suspended connection, closing its socket, while the
    // state those connections refer to still exists. The acceptor goes first: it needs the
    // context's services.
    acceptor_.reset();
    ioc_.reset();
}

awaitable<void> LoopbackServer::acceptLoop() {
    for (;;) {
        beast::error_code ec;
        tcp::socket socket = co_await acceptor_->async_accept(asio::redirect_error(use_awaitable, ec));
        // An accept error ends only this loop; connections already spawned go on.
        if (ec) co_return;
        // Detached, so the next client is accepted while this one is still being served.
        asio::co_spawn(acceptor_->get_executor(), serve(std::move(socket)), asio::detached);
    }
}

// Serves one connection, request after request, until the client closes it, a fault or a refusal
// ends it, or an upgrade hands it to serveSocket(). For a plain request the order is: choose the
// reply, log the request, hold the reply, then send it.
awaitable<void> LoopbackServer::serve(tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    // Lives across requests: a read may take in the first bytes of the next request, and these
    // must still be there on the next round.
    beast::flat_buffer buffer;
    for (;;) {
        beast::error_code ec;
        auto token = asio::redirect_error(use_awaitable, ec);
        http::request_parser<http::string_body> parser;
        // Beast's default limit for a request body is 1 MiB; this raises it to 256 MiB so that
        // large uploads get through.
        parser.body_limit(256u * 1024u * 1024u);
        co_await http::async_read(stream, buffer, parser, token);
        // Also the normal way out, when the client closes a kept-alive connection between
        // requests.
        if (ec) co_return;
        auto req = parser.release();
        RecordedRequest recorded = toRecord(req);
        if (recorded.webSocketUpgrade) {
            // Copied because the next line moves the record into the log, while the path is still
            // needed to find the endpoint.
            const std::string fullPath = recorded.fullPath;
            state_.record(std::move(recorded));
            const auto endpoint = state_.socketEndpointFor(fullPath);
            // Two ways to be refused: no endpoint matches the path, giving 404, or the endpoint
            // carries a status of its own to refuse with.
            if (!endpoint || endpoint->refuseStatus != 0) {
                const int status = endpoint ? endpoint->refuseStatus : 404;
                http::response<http::string_body> res{static_cast<http::status>(status), req.version()};
                res.body() = endpoint ? endpoint->refuseBody : "no socket endpoint";
                res.keep_alive(false);
                res.prepare_payload();
                co_await http::async_write(stream, res, token);
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                co_return;
            }
            // The WebSocket stream brings its own timeouts, so the TCP stream's timer must not run
            // beside them.
            stream.expires_never();
            if (endpoint->silence == MockSocketEndpoint::Silence::beforeHandshake) {
                co_await holdSilently(stream.socket(), state_.maxDelayMs);
                co_return;
            }
            // The connection does not come back to HTTP: the socket is moved away, and this
            // coroutine ends with the session.
            co_await serveSocket(std::move(stream), std::move(req), *endpoint);
            co_return;
        }
        // Asked before the record is moved into the log below. The call also advances the route's
        // counter, so it must happen once per request.
        MockReply reply = state_.replyFor(recorded);
        std::string requestLine = recorded.method + " " + recorded.target;
        // Logged before it counts as held, so that one seen held is among the requests.
        state_.record(std::move(recorded));
        HeldReply held(state_, reply, std::move(requestLine), stream.socket().native_handle());
        // The wait is capped at maxDelayMs, though whether the reply counts as held is judged by
        // the delay as given.
        if (reply.delayMs > 0) co_await pause(stream, std::min(reply.delayMs, state_.maxDelayMs));
        // A gate opens only when the test opens it: however long the machine takes, the replies come
        // in the order the test gives. One left shut is told when the back end goes (~MockBackend).
        if (reply.gate) {
            asio::steady_timer timer(stream.get_executor());
            // Polled every 2 ms, with the coroutine suspended in between so that other connections
            // go on.
            while (!reply.gate->isOpen()) {
                timer.expires_after(std::chrono::milliseconds(2));
                co_await timer.async_wait(token);
            }
        }
        const bool trickled = reply.fault == MockReply::Fault::trickle;
        // A trickled reply stays listed while its bytes go out; the destructor of `held` takes it
        // off the list when the coroutine returns.
        if (!trickled) held.release();
        // At the slowest timing, a reply that nothing holds on purpose comes at the slowest bound
        // however quickly it could (a gated one once its gate has let it go); a delay past
        // heldAfterMs and a trickle keep their own timing. It is on its way meanwhile, not held.
        if (state_.slowestMs > 0 && !trickled && reply.delayMs <= MockBackend::heldAfterMs) {
            // A delay already waited counts towards the bound, time spent at a gate does not. With
            // slowestMs 300, a reply delayed by 100 waits 200 more, and a gated one waits the full
            // 300 after its gate opens.
            const int waited = reply.gate ? 0 : reply.delayMs;
            if (state_.slowestMs > waited) co_await pause(stream, state_.slowestMs - waited);
        }
        switch (reply.fault) {
        // Nothing has been written, so the client sees the connection end where it expected a
        // status line.
        case MockReply::Fault::dropConnection: stream.socket().shutdown(tcp::socket::shutdown_both, ec); co_return;
        case MockReply::Fault::garbage: {
            static const std::string junk = "\x16\x03\x01 this is not HTTP \x01\x02\r\n\r\n";
            co_await asio::async_write(stream, asio::buffer(junk), token);
            stream.socket().shutdown(tcp::socket::shutdown_both, ec);
            co_return;
        }
        case MockReply::Fault::truncatedBody: {
            // The head announces the full size but only half the body follows: of 11 bytes,
            // Content-Length says 11 and 5 are sent. The client can tell that the end came too
            // early.
            const std::string head =
                headWrittenByHand(reply, "Truncated") + reply.body.substr(0, reply.body.size() / 2);
            co_await asio::async_write(stream, asio::buffer(head), token);
            stream.socket().shutdown(tcp::socket::shutdown_both, ec);
            co_return;
        }
        case MockReply::Fault::trickle: {
            const std::string whole = headWrittenByHand(reply, "Slow") + reply.body;
            asio::steady_timer timer(stream.get_executor());
            const auto started = std::chrono::steady_clock::now();
            for (const char byte : whole) {
                // The buffer points at the loop variable, which lives in the coroutine's frame and
                // so outlasts the write.
                co_await asio::async_write(stream, asio::buffer(&byte, 1), token);
                // Stops when the client has gone or maxDelayMs has passed, even in the middle of
                // the head. Without the limit, 1000 bytes at 50 ms each would take about 50
                // seconds.
                if (ec || std::chrono::steady_clock::now() - started > std::chrono::milliseconds(state_.maxDelayMs)) {
                    break;
                }
                timer.expires_after(std::chrono::milliseconds(reply.trickleIntervalMs));
                co_await timer.async_wait(token);
            }
            stream.socket().shutdown(tcp::socket::shutdown_both, ec);
            co_return;
        }
        case MockReply::Fault::none: break;
        }
        http::response<http::string_body> res{static_cast<http::status>(reply.status), req.version()};
        // insert() rather than set(), so that a repeated name such as Set-Cookie keeps all its
        // values.
        for (const auto& [name, value] : reply.headers) res.insert(name, value);
        res.body() = std::move(reply.body);
        res.keep_alive(req.keep_alive());
        // Sets the length field from the body, so it has to come after the body is in place.
        res.prepare_payload();
        co_await http::async_write(stream, res, token);
        // Otherwise the loop reads the next request from the same connection.
        if (ec || !req.keep_alive()) {
            stream.socket().shutdown(tcp::socket::shutdown_both, ec);
            co_return;
        }
    }
}

// The wait suspends only the calling coroutine, so frames already queued on a WebSocket session
// can still go out meanwhile. The socket is closed here, not by the caller.
awaitable<void> holdSilently(tcp::socket& socket, int maxDelayMs) {
    beast::error_code ec;
    asio::steady_timer timer(socket.get_executor());
    timer.expires_after(std::chrono::milliseconds(maxDelayMs));
    co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
    socket.close(ec);
}

} // namespace testsupport::mockbackend

namespace testsupport {

// Sends the request on to another server and returns its answer as a reply. It blocks the calling
// thread throughout, and an exception during the exchange becomes a 502 reply.
MockReply MockBackend::forward(const std::string& origin, const RecordedRequest& request) {
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    using tcp = asio::ip::tcp;

    // "http://HOST:PORT", as the back ends on loopback give their origin.
    const std::string_view scheme = "http://";
    std::string_view authority = origin;
    if (authority.starts_with(scheme)) authority.remove_prefix(scheme.size());
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos) return MockReply::text("no port in " + origin, 502);
    const std::string host(authority.substr(0, colon));
    const std::string port(authority.substr(colon + 1));
    try {
        asio::io_context context;
        tcp::resolver resolver(context);
        beast::tcp_stream stream(context);
        stream.expires_after(std::chrono::milliseconds(defaultMaxDelayMs));
        stream.connect(resolver.resolve(host, port));
        http::request<http::string_body> upstream{http::string_to_verb(request.method), request.target, 11};
        for (const auto& [name, value] : request.headers) {
            const beast::string_view field = name;
            // These fields describe the client's own connection and framing. They are set afresh
            // below for the new connection, and copying them too could contradict the body
            // actually sent.
            if (beast::iequals(field, "host") || beast::iequals(field, "connection") ||
                beast::iequals(field, "content-length") || beast::iequals(field, "transfer-encoding"))
                continue;
            upstream.insert(field, value);
        }
        upstream.set(http::field::host, std::string(authority));
        upstream.keep_alive(false);
        upstream.body() = request.body;
        upstream.prepare_payload();
        http::write(stream, upstream);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(256u * 1024u * 1024u);
        http::read(stream, buffer, parser);
        auto answer = parser.release();
        MockReply reply;
        reply.status = static_cast<int>(answer.result_int());
        for (const auto& field : answer) {
            const beast::string_view name = field.name_string();
            // Dropped for the same reason on the way back: the parser has already undone any
            // chunking, and serve() sets its own length and connection fields.
            if (beast::iequals(name, "content-length") || beast::iequals(name, "connection") ||
                beast::iequals(name, "transfer-encoding") || beast::iequals(name, "keep-alive"))
                continue;
            reply.headers.emplace_back(std::string(name), std::string(field.value()));
        }
        reply.body = std::move(answer.body());
        // The answer is complete by now, so an error while shutting down must not turn it into a
        // 502.
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        return reply;
    } catch (const std::exception& e) {
        return MockReply::text("upstream " + origin + ": " + e.what(), 502);
    }
}

} // namespace testsupport
