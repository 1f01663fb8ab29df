#include "platform/core/WebSocketTask.h"

#include "platform/core/DispatchQueue.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <deque>
#include <mutex>
#include <thread>

namespace core {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {

bool isProtocolField(std::string_view name) {
    static constexpr std::string_view managed[] = {"Host", "Upgrade", "Connection", "Sec-WebSocket-Key",
                                                   "Sec-WebSocket-Version", "Sec-WebSocket-Extensions"};
    for (const auto m : managed) {
        if (HTTPHeaders::namesEqual(name, m)) return true;
    }
    return false;
}

URLError errorFor(const beast::error_code& ec, bool opened) {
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
    if (ec.category() == asio::error::get_ssl_category()) {
        const bool untrusted = ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED;
        return URLError::make(untrusted ? Code::serverCertificateUntrusted : Code::secureConnectionFailed, !opened, detail);
    }
    if (ec == asio::ssl::error::stream_truncated) return URLError::make(Code::networkConnectionLost, false, detail);
    return URLError::make(opened ? Code::networkConnectionLost : Code::cannotConnectToHost, !opened, detail);
}

ssl::context& tlsContext() {
    static ssl::context* context = [] {
        auto* c = new ssl::context(ssl::context::tls_client);
        c->set_default_verify_paths();
        c->set_verify_mode(ssl::verify_peer);
        return c;
    }();
    return *context;
}

} // namespace

// The write side of one connection, whatever its stream type.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;
    virtual void pumpWrites() = 0;
    virtual void abort() = 0;
};

struct WebSocketTask::Impl : std::enable_shared_from_this<WebSocketTask::Impl> {
    struct Outgoing {
        enum class Kind { message, ping, close } kind;
        Message message;
        SendCompletion completion;
        std::uint16_t closeCode = 0;
        std::string closeReason;
    };

    URLRequest request;
    std::shared_ptr<DispatchQueue> callbackQueue;
    WebSocketLimits limits;
    std::unique_ptr<asio::io_context> ioc = std::make_unique<asio::io_context>();
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc->get_executor()};
    std::thread thread;

    mutable std::mutex mutex;
    State state = State::suspended;
    std::optional<std::uint16_t> peerCloseCode;
    std::string peerCloseReason;

    // Owned by the I/O thread.
    std::shared_ptr<WebSocketConnection> connection;
    bool opened = false;
    bool cancelling = false;
    std::optional<URLError> failure;
    std::deque<Message> inbox;
    std::size_t inboxBytes = 0;
    std::deque<ReceiveCompletion> receivers;
    std::deque<Outgoing> outbox;
    std::deque<SendCompletion> pongWaiters;

    Impl(URLRequest r, std::shared_ptr<DispatchQueue> queue, WebSocketLimits l)
        : request(std::move(r)), callbackQueue(std::move(queue)), limits(l) {
        thread = std::thread([this] { ioc->run(); });
    }

    void setState(State s) {
        std::lock_guard lock(mutex);
        state = s;
    }

    template <typename F>
    void onIO(F f) {
        asio::post(*ioc, [self = shared_from_this(), f = std::move(f)]() mutable { f(*self); });
    }

    void deliver(ReceiveCompletion completion, std::expected<Message, URLError> result) {
        if (!completion) return;
        callbackQueue->async([completion = std::move(completion), result = std::move(result)]() mutable {
            completion(std::move(result));
        });
    }

    void complete(SendCompletion completion, std::optional<URLError> error) {
        if (!completion) return;
        callbackQueue->async([completion = std::move(completion), error = std::move(error)]() mutable {
            completion(std::move(error));
        });
    }

    // I/O thread: a message arrived. Unread messages beyond the limits end the connection.
    void received(Message message) {
        if (cancelling || failure) return;
        if (!receivers.empty()) {
            auto receiver = std::move(receivers.front());
            receivers.pop_front();
            deliver(std::move(receiver), std::move(message));
            return;
        }
        if (inbox.size() + 1 > limits.maxQueuedMessages || inboxBytes + message.payload.size() > limits.maxQueuedBytes) {
            return failed(URLError::make(URLError::Code::dataLengthExceedsMaximum, false,
                                         "more than " + std::to_string(limits.maxQueuedMessages) + " messages or " +
                                             std::to_string(limits.maxQueuedBytes) +
                                             " bytes arrived unread; the connection was dropped"));
        }
        inboxBytes += message.payload.size();
        inbox.push_back(std::move(message));
    }

    // I/O thread: the oldest unread message, if any.
    std::optional<Message> takeFromInbox() {
        if (inbox.empty()) return std::nullopt;
        Message message = std::move(inbox.front());
        inbox.pop_front();
        inboxBytes -= message.payload.size();
        return message;
    }

    void pongReceived() {
        if (pongWaiters.empty()) return;
        auto waiter = std::move(pongWaiters.front());
        pongWaiters.pop_front();
        complete(std::move(waiter), std::nullopt);
    }

    // I/O thread: the connection ended. Messages already received stay readable; after them every
    // receive gets the error.
    void failed(URLError error) {
        if (!failure) failure = cancelling ? URLError::make(URLError::Code::cancelled, false) : std::move(error);
        opened = false;
        setState(State::completed);
        while (!receivers.empty() && !inbox.empty()) {
            deliver(std::move(receivers.front()), *takeFromInbox());
            receivers.pop_front();
        }
        for (auto& receiver : receivers) deliver(std::move(receiver), std::unexpected(*failure));
        receivers.clear();
        for (auto& out : outbox) complete(std::move(out.completion), *failure);
        outbox.clear();
        for (auto& waiter : pongWaiters) complete(std::move(waiter), *failure);
        pongWaiters.clear();
        if (connection) connection->abort();
    }

    awaitable<void> run();
};

namespace {

template <typename NextLayer>
class Connection final : public WebSocketConnection, public std::enable_shared_from_this<Connection<NextLayer>> {
    using State = WebSocketTask::State;
    using Message = WebSocketTask::Message;

public:
    template <typename... Args>
    Connection(std::shared_ptr<WebSocketTask::Impl> impl, Args&&... args)
        : impl_(std::move(impl)), ws_(std::forward<Args>(args)...) {}

    websocket::stream<NextLayer>& ws() { return ws_; }

    void pumpWrites() override {
        if (writing_ || !impl_->opened) return;
        writing_ = true;
        asio::co_spawn(ws_.get_executor(), writeLoop(this->shared_from_this()), asio::detached);
    }

    void abort() override {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    awaitable<void> open(const URL& url) {
        auto& impl = *impl_;
        beast::error_code ec;
        auto token = asio::redirect_error(use_awaitable, ec);
        const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(impl.request.timeoutInterval > 0 ? impl.request.timeoutInterval : 60.0));
        const std::string port = std::to_string(url.effectivePort().value_or(80));

        tcp::resolver resolver(ws_.get_executor());
        auto endpoints = co_await resolver.async_resolve(url.host(), port, token);
        if (ec) co_return impl.failed(errorFor(ec, false));
        auto& lowest = beast::get_lowest_layer(ws_);
        lowest.expires_after(timeout);
        co_await lowest.async_connect(endpoints, token);
        if (ec) co_return impl.failed(errorFor(ec, false));

        if constexpr (!std::is_same_v<NextLayer, beast::tcp_stream>) {
            auto& tls = ws_.next_layer();
            if (!SSL_set_tlsext_host_name(tls.native_handle(), url.host().c_str())) {
                co_return impl.failed(URLError::make(URLError::Code::secureConnectionFailed, true, "cannot set the server name"));
            }
            tls.set_verify_callback(ssl::host_name_verification(url.host()));
            co_await tls.async_handshake(ssl::stream_base::client, token);
            if (ec) {
                URLError error = errorFor(ec, false);
                if (error.code != URLError::Code::serverCertificateUntrusted && error.code != URLError::Code::cancelled &&
                    error.code != URLError::Code::timedOut) {
                    error = URLError::make(URLError::Code::secureConnectionFailed, true, ec.message());
                }
                co_return impl.failed(std::move(error));
            }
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
            URLError error = errorFor(ec, false);
            if constexpr (!std::is_same_v<NextLayer, beast::tcp_stream>) {
                // OpenSSL may finish its side of the handshake before it reads the peer's answer,
                // so a peer that speaks no TLS is only noticed here, as a truncated TLS stream.
                if (ec == asio::ssl::error::stream_truncated || ec.category() == asio::error::get_ssl_category()) {
                    error = URLError::make(URLError::Code::secureConnectionFailed, true, ec.message());
                }
            }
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
            impl.failed(errorFor(ec, true));
        }
    }

private:
    static awaitable<void> writeLoop(std::shared_ptr<Connection> self) {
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
                impl.complete(std::move(out.completion), errorFor(ec, true));
                impl.failed(errorFor(ec, true));
                break;
            }
            if (out.kind != Kind::ping) impl.complete(std::move(out.completion), std::nullopt);
        }
        self->writing_ = false;
    }

    std::shared_ptr<WebSocketTask::Impl> impl_;
    websocket::stream<NextLayer> ws_;
    bool writing_ = false;
};

} // namespace

awaitable<void> WebSocketTask::Impl::run() {
    auto self = shared_from_this();
    const URL& url = request.url;
    if (url.scheme() == "wss") {
        auto c = std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(self, *ioc, tlsContext());
        connection = c;
        co_await c->open(url);
    } else {
        auto c = std::make_shared<Connection<beast::tcp_stream>>(self, *ioc);
        connection = c;
        co_await c->open(url);
    }
}

std::shared_ptr<WebSocketTask> WebSocketTask::make(URLRequest request, std::shared_ptr<DispatchQueue> callbackQueue,
                                                   WebSocketLimits limits) {
    if (!callbackQueue) callbackQueue = DispatchQueue::makeSerial("WebSocketTask.callbacks");
    return std::shared_ptr<WebSocketTask>(
        new WebSocketTask(std::make_shared<Impl>(std::move(request), std::move(callbackQueue), limits)));
}

WebSocketTask::WebSocketTask(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocketTask::~WebSocketTask() {
    impl_->onIO([](Impl& impl) {
        if (impl.connection) impl.connection->abort();
    });
    impl_->work.reset();
    impl_->ioc->stop();
    if (impl_->thread.get_id() == std::this_thread::get_id()) {
        impl_->thread.detach();
        return;
    }
    impl_->thread.join();
    // Suspended operations hold the state; destroying the context releases them.
    impl_->connection.reset();
    impl_->ioc.reset();
}

void WebSocketTask::resume() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->state != State::suspended) return;
        impl_->state = State::connecting;
    }
    impl_->onIO([](Impl& impl) {
        const auto& scheme = impl.request.url.scheme();
        if (scheme != "ws" && scheme != "wss") {
            return impl.failed(URLError::make(URLError::Code::unsupportedURL, true, "only ws and wss are spoken"));
        }
        if (impl.request.url.host().empty()) return impl.failed(URLError::make(URLError::Code::badURL, true, "no host"));
        for (const auto& [name, value] : impl.request.headers.fields()) {
            if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
                value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
                return impl.failed(URLError::make(URLError::Code::badURL, true, "invalid header field"));
            }
        }
        asio::co_spawn(*impl.ioc, impl.run(), asio::detached);
    });
}

void WebSocketTask::send(Message message, SendCompletion completion) {
    impl_->onIO([message = std::move(message), completion = std::move(completion)](Impl& impl) mutable {
        if (impl.failure || impl.cancelling) {
            return impl.complete(std::move(completion),
                                 impl.failure.value_or(URLError::make(URLError::Code::cancelled, false)));
        }
        impl.outbox.push_back({Impl::Outgoing::Kind::message, std::move(message), std::move(completion), 0, {}});
        if (impl.connection) impl.connection->pumpWrites();
    });
}

void WebSocketTask::receive(ReceiveCompletion completion) {
    impl_->onIO([completion = std::move(completion)](Impl& impl) mutable {
        if (std::optional<Message> message = impl.takeFromInbox()) {
            return impl.deliver(std::move(completion), std::move(*message));
        }
        if (impl.failure) return impl.deliver(std::move(completion), std::unexpected(*impl.failure));
        if (impl.cancelling) {
            return impl.deliver(std::move(completion), std::unexpected(URLError::make(URLError::Code::cancelled, false)));
        }
        impl.receivers.push_back(std::move(completion));
    });
}

void WebSocketTask::sendPing(SendCompletion pongReceived) {
    impl_->onIO([completion = std::move(pongReceived)](Impl& impl) mutable {
        if (impl.failure || impl.cancelling) {
            return impl.complete(std::move(completion),
                                 impl.failure.value_or(URLError::make(URLError::Code::cancelled, false)));
        }
        impl.outbox.push_back({Impl::Outgoing::Kind::ping, {}, std::move(completion), 0, {}});
        if (impl.connection) impl.connection->pumpWrites();
    });
}

void WebSocketTask::cancel(std::uint16_t closeCode, std::string reason) {
    impl_->onIO([closeCode, reason = std::move(reason)](Impl& impl) mutable {
        if (impl.cancelling || impl.failure) return;
        impl.cancelling = true;
        for (auto& receiver : impl.receivers) {
            impl.deliver(std::move(receiver), std::unexpected(URLError::make(URLError::Code::cancelled, false)));
        }
        impl.receivers.clear();
        impl.inbox.clear();
        impl.inboxBytes = 0;
        if (!impl.opened) {
            // Still connecting (or never resumed): nothing to close politely.
            return impl.failed(URLError::make(URLError::Code::cancelled, true));
        }
        impl.setState(State::closing);
        impl.outbox.push_back({Impl::Outgoing::Kind::close, {}, {}, closeCode, std::move(reason)});
        impl.connection->pumpWrites();
    });
}

WebSocketTask::State WebSocketTask::state() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state;
}

std::optional<std::uint16_t> WebSocketTask::closeCode() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peerCloseCode;
}

std::string WebSocketTask::closeReason() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peerCloseReason;
}

const URLRequest& WebSocketTask::originalRequest() const { return impl_->request; }

} // namespace core
