#include "support/MockBackend.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <thread>

namespace testsupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only %XX escapes are decoded: a '+' stays a plus, as the client writes a space as %20.
std::string decodePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    if (!path.empty() && path.front() == '/') start = 1;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        segments.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return segments;
}

bool pathMatches(std::string_view pattern, std::string_view path) {
    const auto want = splitPath(pattern);
    const auto have = splitPath(path);
    if (want.size() != have.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& w = want[i];
        const bool wildcard = w.size() >= 2 && w.front() == '{' && w.back() == '}';
        if (wildcard ? have[i].empty() : w != have[i]) return false;
    }
    return true;
}

// The path below the API prefix, or nullopt when the path lies outside it.
std::optional<std::string> apiPath(std::string_view fullPath) {
    const std::string_view prefix = MockBackend::apiPrefix;
    if (fullPath.substr(0, prefix.size()) != prefix) return std::nullopt;
    const auto rest = fullPath.substr(prefix.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    return std::string(rest);
}

struct Route {
    std::string method;
    std::string pattern;
    bool root = false;
    std::vector<MockReply> sequence;
    MockBackend::Handler handler;
    std::size_t served = 0;
};

struct SocketRoute {
    std::string pattern;
    MockSocketEndpoint endpoint;
};

} // namespace

// ---- replies and requests ------------------------------------------------------------------------

MockReply MockReply::json(const nlohmann::json& body, int status) { return jsonText(body.dump(), status); }

MockReply MockReply::jsonText(std::string body, int status) {
    MockReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    return reply;
}

MockReply MockReply::envelope(const nlohmann::json& data, int code, std::string msg, int status) {
    nlohmann::json body = {{"code", code}, {"msg", std::move(msg)}};
    if (!data.is_null()) body["data"] = data;
    return json(body, status);
}

MockReply MockReply::text(std::string body, int status, std::string contentType) {
    MockReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    return reply;
}

MockReply MockReply::empty(int status) {
    MockReply reply;
    reply.status = status;
    return reply;
}

MockReply MockReply::drop() {
    MockReply reply;
    reply.fault = Fault::dropConnection;
    return reply;
}

MockReply MockReply::truncated(std::string body, int status) {
    MockReply reply = jsonText(std::move(body), status);
    reply.fault = Fault::truncatedBody;
    return reply;
}

MockReply MockReply::trickle(std::string body, int byteIntervalMs) {
    MockReply reply = text(std::move(body));
    reply.fault = Fault::trickle;
    reply.trickleIntervalMs = byteIntervalMs;
    return reply;
}

MockReply MockReply::garbage() {
    MockReply reply;
    reply.fault = Fault::garbage;
    return reply;
}

MockReply& MockReply::withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

MockReply& MockReply::withDelay(int milliseconds) {
    delayMs = milliseconds;
    return *this;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) return value;
    }
    return std::nullopt;
}

nlohmann::json RecordedRequest::json() const { return nlohmann::json::parse(body, nullptr, false); }

std::optional<std::string> RecordedRequest::multipartPart(std::string_view headers) const {
    const std::string head = std::string(headers) + "\r\n\r\n";
    const std::size_t start = body.find(head);
    if (start == std::string::npos) return std::nullopt;
    const std::size_t from = start + head.size();
    const std::size_t end = body.find("\r\n--", from);
    return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

MockSocketEndpoint MockSocketEndpoint::accept(std::vector<MockFrame> onConnect) {
    MockSocketEndpoint endpoint;
    endpoint.onConnect = std::move(onConnect);
    return endpoint;
}

MockSocketEndpoint MockSocketEndpoint::flood(MockFrame frame, std::size_t count) {
    MockSocketEndpoint endpoint;
    endpoint.onConnect = {std::move(frame)};
    endpoint.onConnectRepeat = count;
    return endpoint;
}

MockSocketEndpoint MockSocketEndpoint::silent(Silence when) {
    MockSocketEndpoint endpoint;
    endpoint.silence = when;
    return endpoint;
}

MockSocketEndpoint MockSocketEndpoint::refuse(int status, std::string body) {
    MockSocketEndpoint endpoint;
    endpoint.refuseStatus = status;
    endpoint.refuseBody = std::move(body);
    return endpoint;
}

// ---- the server ----------------------------------------------------------------------------------

namespace {

// One accepted WebSocket. Lives on the server thread; writes go through one queue so that at most
// one is outstanding.
class SocketSession : public std::enable_shared_from_this<SocketSession> {
public:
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

    void enqueue(Op op) {
        ops_.push_back(std::move(op));
        if (!writing_) asio::co_spawn(ws.get_executor(), pump(shared_from_this()), asio::detached);
    }

    websocket::stream<beast::tcp_stream> ws;
    bool open = true;

private:
    static awaitable<void> pump(std::shared_ptr<SocketSession> self) {
        self->writing_ = true;
        while (!self->ops_.empty() && self->open) {
            Op op = std::move(self->ops_.front());
            self->ops_.pop_front();
            beast::error_code ec;
            auto token = asio::redirect_error(use_awaitable, ec);
            switch (op.kind) {
            case Op::Kind::frame:
                self->ws.binary(op.frame.binary);
                co_await self->ws.async_write(asio::buffer(op.frame.payload), token);
                break;
            case Op::Kind::close:
                co_await self->ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(op.code), op.reason), token);
                break;
            case Op::Kind::drop:
                beast::get_lowest_layer(self->ws).socket().close(ec);
                self->open = false;
                break;
            }
            if (ec) self->open = false;
        }
        self->ops_.clear();
        self->writing_ = false;
    }

    std::deque<Op> ops_;
    bool writing_ = false;
};

} // namespace

struct MockBackend::Impl {
    std::unique_ptr<asio::io_context> ioc = std::make_unique<asio::io_context>();
    std::optional<tcp::acceptor> acceptor{std::in_place, *ioc};
    std::uint16_t port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::list<Route> routes;
    std::vector<SocketRoute> socketRoutes;
    std::vector<RecordedRequest> log;
    std::vector<MockFrame> frames;
    std::size_t pings = 0;
    std::size_t acceptedSockets = 0;
    std::optional<std::uint16_t> clientCloseCode;
    // Touched on the server thread only.
    std::vector<std::weak_ptr<SocketSession>> sockets;

    Impl() {
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        acceptor->open(endpoint.protocol());
        acceptor->set_option(asio::socket_base::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen();
        port = acceptor->local_endpoint().port();
        asio::co_spawn(*ioc, acceptLoop(), asio::detached);
        thread = std::thread([this] { ioc->run(); });
    }

    ~Impl() {
        ioc->stop();
        thread.join();
        // Destroying the context destroys every suspended connection, closing its socket, while
        // the state those connections refer to still exists. The acceptor goes first: it needs the
        // context's services.
        acceptor.reset();
        ioc.reset();
    }

    void addRoute(Route route) {
        std::lock_guard lock(mutex);
        routes.remove_if([&](const Route& r) {
            return r.method == route.method && r.pattern == route.pattern && r.root == route.root;
        });
        routes.push_back(std::move(route));
    }

    template <typename Predicate>
    bool waitFor(double timeoutSeconds, Predicate predicate) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), predicate);
    }

    void record(RecordedRequest request) {
        {
            std::lock_guard lock(mutex);
            log.push_back(std::move(request));
        }
        changed.notify_all();
    }

    // Picks the reply for a request; the route's counter advances under the lock.
    MockReply replyFor(const RecordedRequest& request) {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            const auto api = apiPath(request.fullPath);
            for (auto& route : routes) {
                if (route.method != request.method) continue;
                const bool matches = route.root ? pathMatches(route.pattern, request.fullPath)
                                                : api && pathMatches(route.pattern, *api);
                if (!matches) continue;
                if (route.handler) {
                    handler = route.handler;
                    break;
                }
                const auto index = std::min(route.served, route.sequence.size() - 1);
                ++route.served;
                return route.sequence[index];
            }
        }
        if (handler) {
            try {
                return handler(request);
            } catch (const std::exception& e) {
                return MockReply::text(std::string("handler threw: ") + e.what(), 500);
            }
        }
        return MockReply::envelope(nullptr, 404, "no route for " + request.method + " " + request.path, 404);
    }

    std::optional<MockSocketEndpoint> socketEndpointFor(std::string_view fullPath) {
        std::lock_guard lock(mutex);
        for (const auto& route : socketRoutes) {
            if (pathMatches(route.pattern, fullPath)) return route.endpoint;
        }
        return std::nullopt;
    }

    static RecordedRequest toRecord(const http::request<http::string_body>& req) {
        RecordedRequest out;
        out.method = std::string(req.method_string());
        out.target = std::string(req.target());
        std::string_view target = req.target();
        const auto questionMark = target.find('?');
        const auto rawPath = target.substr(0, questionMark);
        out.fullPath = decodePercent(rawPath);
        out.path = apiPath(out.fullPath).value_or(out.fullPath);
        if (questionMark != std::string_view::npos) {
            std::string_view query = target.substr(questionMark + 1);
            out.rawQuery = std::string(query);
            while (!query.empty()) {
                const auto amp = query.find('&');
                const auto item = query.substr(0, amp);
                if (!item.empty()) {
                    const auto eq = item.find('=');
                    out.query.emplace_back(decodePercent(item.substr(0, eq)),
                                           eq == std::string_view::npos ? std::string() : decodePercent(item.substr(eq + 1)));
                }
                if (amp == std::string_view::npos) break;
                query.remove_prefix(amp + 1);
            }
        }
        for (const auto& field : req) out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        out.body = req.body();
        out.webSocketUpgrade = websocket::is_upgrade(req);
        return out;
    }

    awaitable<void> acceptLoop() {
        for (;;) {
            beast::error_code ec;
            tcp::socket socket = co_await acceptor->async_accept(asio::redirect_error(use_awaitable, ec));
            if (ec) co_return;
            asio::co_spawn(acceptor->get_executor(), serve(std::move(socket)), asio::detached);
        }
    }

    awaitable<void> serve(tcp::socket socket) {
        beast::tcp_stream stream(std::move(socket));
        beast::flat_buffer buffer;
        for (;;) {
            beast::error_code ec;
            auto token = asio::redirect_error(use_awaitable, ec);
            http::request_parser<http::string_body> parser;
            parser.body_limit(256u * 1024u * 1024u);
            co_await http::async_read(stream, buffer, parser, token);
            if (ec) co_return;
            auto req = parser.release();
            RecordedRequest recorded = toRecord(req);
            const bool upgrade = recorded.webSocketUpgrade;
            const std::string fullPath = recorded.fullPath;
            if (upgrade) {
                record(std::move(recorded));
                co_await serveSocket(std::move(stream), std::move(req), fullPath);
                co_return;
            }
            MockReply reply = replyFor(recorded);
            record(std::move(recorded));
            if (reply.delayMs > 0) {
                asio::steady_timer timer(stream.get_executor());
                timer.expires_after(std::chrono::milliseconds(std::min(reply.delayMs, maxDelayMs)));
                co_await timer.async_wait(token);
            }
            switch (reply.fault) {
            case MockReply::Fault::dropConnection:
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                co_return;
            case MockReply::Fault::garbage: {
                static const std::string junk = "\x16\x03\x01 this is not HTTP \x01\x02\r\n\r\n";
                co_await asio::async_write(stream, asio::buffer(junk), token);
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                co_return;
            }
            case MockReply::Fault::truncatedBody: {
                std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Truncated\r\n";
                for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
                head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
                head += reply.body.substr(0, reply.body.size() / 2);
                co_await asio::async_write(stream, asio::buffer(head), token);
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                co_return;
            }
            case MockReply::Fault::trickle: {
                std::string whole = "HTTP/1.1 " + std::to_string(reply.status) + " Slow\r\n";
                for (const auto& [name, value] : reply.headers) whole += name + ": " + value + "\r\n";
                whole += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
                whole += reply.body;
                asio::steady_timer timer(stream.get_executor());
                const auto started = std::chrono::steady_clock::now();
                for (const char byte : whole) {
                    co_await asio::async_write(stream, asio::buffer(&byte, 1), token);
                    if (ec || std::chrono::steady_clock::now() - started > std::chrono::milliseconds(maxDelayMs)) break;
                    timer.expires_after(std::chrono::milliseconds(reply.trickleIntervalMs));
                    co_await timer.async_wait(token);
                }
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                co_return;
            }
            case MockReply::Fault::none:
                break;
            }
            http::response<http::string_body> res{static_cast<http::status>(reply.status), req.version()};
            for (const auto& [name, value] : reply.headers) res.insert(name, value);
            res.body() = std::move(reply.body);
            res.keep_alive(req.keep_alive());
            res.prepare_payload();
            co_await http::async_write(stream, res, token);
            if (ec || !req.keep_alive()) {
                stream.socket().shutdown(tcp::socket::shutdown_both, ec);
                co_return;
            }
        }
    }

    // Keeps a connection open without reading or writing, until the peer gives up or maxDelayMs.
    static awaitable<void> holdSilently(tcp::socket& socket) {
        beast::error_code ec;
        asio::steady_timer timer(socket.get_executor());
        timer.expires_after(std::chrono::milliseconds(maxDelayMs));
        co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
        socket.close(ec);
    }

    awaitable<void> serveSocket(beast::tcp_stream stream, http::request<http::string_body> req, std::string fullPath) {
        beast::error_code ec;
        auto token = asio::redirect_error(use_awaitable, ec);
        const auto endpoint = socketEndpointFor(fullPath);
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
        stream.expires_never();
        if (endpoint->silence == MockSocketEndpoint::Silence::beforeHandshake) {
            co_await holdSilently(stream.socket());
            co_return;
        }
        auto session = std::make_shared<SocketSession>(stream.release_socket());
        session->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        session->ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::ping) return;
            {
                std::lock_guard lock(mutex);
                ++pings;
            }
            changed.notify_all();
        });
        co_await session->ws.async_accept(req, token);
        if (ec) co_return;
        sockets.push_back(session);
        {
            std::lock_guard lock(mutex);
            ++acceptedSockets;
        }
        changed.notify_all();
        for (std::size_t round = 0; round < endpoint->onConnectRepeat; ++round) {
            for (const auto& frame : endpoint->onConnect) session->enqueue(SocketSession::Op::send(frame));
        }
        if (endpoint->closeAfterConnect) {
            session->enqueue(SocketSession::Op::close(*endpoint->closeAfterConnect, endpoint->closeReason));
        }
        if (endpoint->silence == MockSocketEndpoint::Silence::afterHandshake) {
            co_await holdSilently(beast::get_lowest_layer(session->ws).socket());
            session->open = false;
            co_return;
        }
        beast::flat_buffer buffer;
        for (;;) {
            buffer.clear();
            co_await session->ws.async_read(buffer, token);
            if (ec) break;
            MockFrame frame{!session->ws.got_text(), beast::buffers_to_string(buffer.data())};
            {
                std::lock_guard lock(mutex);
                frames.push_back(std::move(frame));
            }
            changed.notify_all();
        }
        session->open = false;
        if (ec == websocket::error::closed) {
            {
                std::lock_guard lock(mutex);
                clientCloseCode = static_cast<std::uint16_t>(session->ws.reason().code);
            }
            changed.notify_all();
        }
    }

    // Runs `f` for every open socket on the server thread and waits for it.
    template <typename F>
    void forEachSocket(F f) {
        std::promise<void> done;
        asio::post(*ioc, [&] {
            std::erase_if(sockets, [](const auto& weak) {
                auto s = weak.lock();
                return !s || !s->open;
            });
            for (const auto& weak : sockets) {
                if (auto s = weak.lock()) f(*s);
            }
            done.set_value();
        });
        done.get_future().wait_for(std::chrono::seconds(5));
    }

    std::size_t openSocketCount() {
        std::size_t count = 0;
        forEachSocket([&](SocketSession&) { ++count; });
        return count;
    }
};

MockBackend::MockBackend() : impl_(std::make_unique<Impl>()) {}
MockBackend::~MockBackend() = default;

std::uint16_t MockBackend::port() const { return impl_->port; }
std::string MockBackend::origin() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
std::string MockBackend::baseURL() const { return origin() + apiPrefix; }

void MockBackend::on(std::string method, std::string pathPattern, MockReply reply) {
    on(std::move(method), std::move(pathPattern), std::vector<MockReply>{std::move(reply)});
}

void MockBackend::on(std::string method, std::string pathPattern, std::vector<MockReply> sequence) {
    if (sequence.empty()) sequence.push_back(MockReply::empty(204));
    impl_->addRoute(Route{std::move(method), std::move(pathPattern), false, std::move(sequence), {}, 0});
}

void MockBackend::on(std::string method, std::string pathPattern, Handler handler) {
    impl_->addRoute(Route{std::move(method), std::move(pathPattern), false, {}, std::move(handler), 0});
}

void MockBackend::onRoot(std::string method, std::string fullPathPattern, MockReply reply) {
    impl_->addRoute(Route{std::move(method), std::move(fullPathPattern), true, {std::move(reply)}, {}, 0});
}

std::vector<RecordedRequest> MockBackend::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

std::vector<RecordedRequest> MockBackend::requests(std::string_view method, std::string_view pathPattern) const {
    std::vector<RecordedRequest> out;
    std::lock_guard lock(impl_->mutex);
    for (const auto& request : impl_->log) {
        if (request.method == method && pathMatches(pathPattern, request.path)) out.push_back(request);
    }
    return out;
}

std::size_t MockBackend::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log.size();
}

void MockBackend::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

bool MockBackend::waitForRequests(std::size_t count, double timeoutSeconds) const {
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->log.size() >= count; });
}

void MockBackend::onWebSocket(std::string fullPathPattern, MockSocketEndpoint endpoint) {
    std::lock_guard lock(impl_->mutex);
    std::erase_if(impl_->socketRoutes, [&](const SocketRoute& r) { return r.pattern == fullPathPattern; });
    impl_->socketRoutes.push_back({std::move(fullPathPattern), std::move(endpoint)});
}

std::size_t MockBackend::openWebSocketCount() const { return impl_->openSocketCount(); }

std::size_t MockBackend::acceptedWebSocketCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->acceptedSockets;
}

bool MockBackend::waitForWebSocketConnections(std::size_t count, double timeoutSeconds) const {
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->acceptedSockets >= count; });
}

void MockBackend::sendToWebSockets(const MockFrame& frame) {
    impl_->forEachSocket([&](SocketSession& s) { s.enqueue(SocketSession::Op::send(frame)); });
}

void MockBackend::closeWebSockets(std::uint16_t code, std::string reason) {
    impl_->forEachSocket([&](SocketSession& s) { s.enqueue(SocketSession::Op::close(code, reason)); });
}

void MockBackend::dropWebSockets() {
    impl_->forEachSocket([&](SocketSession& s) { s.enqueue(SocketSession::Op::drop()); });
}

std::vector<MockFrame> MockBackend::receivedFrames() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->frames;
}

bool MockBackend::waitForFrames(std::size_t count, double timeoutSeconds) const {
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->frames.size() >= count; });
}

std::size_t MockBackend::pingsReceived() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pings;
}

std::optional<std::uint16_t> MockBackend::lastClientCloseCode() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->clientCloseCode;
}

bool MockBackend::waitForClientClose(double timeoutSeconds) const {
    return impl_->waitFor(timeoutSeconds, [&] { return impl_->clientCloseCode.has_value(); });
}

} // namespace testsupport
