#include "platform/services/LoopbackCallbackListener.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <map>
#include <thread>
#include <vector>

#include "platform/core/URL.h"

// Asio gives a coroutine's frame memory from aligned_alloc and takes it back with free, through
// its own operator new and delete; GCC 12 sees the inlined allocation but not the matching
// release, and warns on every coroutine of this file. The pair is right: the warning is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Response = http::response<http::string_body>;

namespace {

// What a client that sent too much may still push after our answer is read and dropped, so that
// closing does not reset the connection before the client has read the answer.
constexpr std::size_t maxDiscardedBytes = 1 << 20;

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// A target that reads as a URL once put after the listener's address.
bool isWellFormedTarget(std::string_view target) {
    const auto reference = core::URL::parse(target);
    return reference && !reference->isAbsolute() && !reference->hasAuthority();
}

Response makeResponse(http::status status, std::string body, std::string_view contentType) {
    Response response{status, 11};
    response.set(http::field::content_type, contentType);
    response.set(http::field::cache_control, "no-store");
    response.set(http::field::connection, "close");
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

Response errorResponse(http::status status) {
    return makeResponse(status, std::string(http::obsolete_reason(status)) + "\n", "text/plain; charset=utf-8");
}

bool isParseError(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category() && error != http::error::end_of_stream;
}

http::status statusForParseError(const beast::error_code& error) {
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
        return http::status::request_header_fields_too_large;
    }
    if (error == http::error::body_limit || error == http::error::unexpected_body) return http::status::payload_too_large;
    return http::status::bad_request;
}

std::string describe(const tcp::endpoint& endpoint) {
    const std::string address = endpoint.address().to_string();
    return (endpoint.address().is_v6() ? "[" + address + "]" : address) + ":" + std::to_string(endpoint.port());
}

// Whether the request was sent to the listener's own address: a page that had a name of its own
// resolve to the loopback address (DNS rebinding) sends its own name.
bool isOwnHost(std::string_view host, std::string_view expected) {
    return host.size() == expected.size() &&
           std::equal(host.begin(), host.end(), expected.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Whether a well-formed target's query holds the one state expected.
bool carriesState(std::string_view target, const std::string& expected) {
    const auto reference = core::URL::parse(target);
    if (!reference) return false;
    int matching = 0;
    for (const core::URLQueryItem& item : reference->queryItems()) {
        if (item.name != "state") continue;
        if (item.value != expected) return false;
        ++matching;
    }
    return matching == 1;
}

} // namespace

struct LoopbackCallbackListener::Impl {
    // A connection in the order it was accepted; one being answered is not dropped for a newcomer.
    struct Connection {
        std::shared_ptr<beast::tcp_stream> stream;
        bool answering = false;
    };

    Options options;
    Handler handler;
    std::uint16_t port = 0;
    // "host:port" as the browser sends it in Host.
    std::string ownHost;
    // Owned by the I/O thread. Declared before the context, whose destruction ends the suspended
    // connections, which still take themselves out of these.
    std::map<std::uint64_t, Connection> connections;
    std::uint64_t nextConnection = 0;
    bool delivered = false;
    asio::io_context ioc{1};
    std::vector<tcp::acceptor> acceptors;
    std::thread thread;

    asio::awaitable<void> accept(tcp::acceptor& acceptor);
    asio::awaitable<void> serve(std::uint64_t id, std::shared_ptr<beast::tcp_stream> stream);
    asio::awaitable<void> answerAndLinger(std::uint64_t id, beast::tcp_stream& stream, Response response);
    bool dropOldestIdle();
    void setAnswering(std::uint64_t id, bool answering);
    void closeEverything();
};

asio::awaitable<void> LoopbackCallbackListener::Impl::accept(tcp::acceptor& acceptor) {
    while (!delivered) {
        // Accepted here rather than by asio, whose sockets a program started meanwhile (the
        // browser) would inherit.
        beast::error_code error;
        co_await acceptor.async_wait(tcp::acceptor::wait_read, asio::redirect_error(asio::use_awaitable, error));
        if (error || delivered) co_return;
        const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
            co_return;
        }
        tcp::socket socket(ioc);
        socket.assign(acceptor.local_endpoint(error).protocol(), fd, error);
        if (error) {
            ::close(fd);
            continue;
        }
        if (connections.size() >= options.maxConnections && !dropOldestIdle()) {
            socket.close(error);
            continue;
        }
        auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
        const std::uint64_t id = nextConnection++;
        connections.emplace(id, Connection{stream});
        asio::co_spawn(ioc, serve(id, std::move(stream)), asio::detached);
    }
}

bool LoopbackCallbackListener::Impl::dropOldestIdle() {
    const auto oldest = std::find_if(connections.begin(), connections.end(), [](const auto& entry) { return !entry.second.answering; });
    if (oldest == connections.end()) return false;
    beast::error_code error;
    oldest->second.stream->socket().close(error);
    connections.erase(oldest);
    return true;
}

void LoopbackCallbackListener::Impl::setAnswering(std::uint64_t id, bool answering) {
    if (const auto connection = connections.find(id); connection != connections.end()) connection->second.answering = answering;
}

asio::awaitable<void> LoopbackCallbackListener::Impl::serve(std::uint64_t id, std::shared_ptr<beast::tcp_stream> held) {
    beast::tcp_stream& stream = *held;
    struct Forget {
        Impl& impl;
        std::uint64_t id;
        ~Forget() { impl.connections.erase(id); }
    } forget{*this, id};
    // One deadline for the whole connection, so a client that trickles bytes cannot keep it.
    stream.expires_after(options.connectionTimeout);

    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(options.maxRequestBytes));
    beast::error_code error;
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    if (delivered || !connections.contains(id)) co_return;
    if (error) {
        if (isParseError(error)) co_await answerAndLinger(id, stream, errorResponse(statusForParseError(error)));
        co_return;
    }

    const auto& request = parser.get();
    const std::string target(request.target().data(), request.target().size());
    if (!isOwnHost(request[http::field::host], ownHost)) {
        co_await answerAndLinger(id, stream, errorResponse(http::status::misdirected_request));
        co_return;
    }
    if (request.method() != http::verb::get || pathOf(target) != options.path) {
        co_await answerAndLinger(id, stream, errorResponse(http::status::not_found));
        co_return;
    }
    if (!isWellFormedTarget(target) || (options.expectedState && !carriesState(target, *options.expectedState))) {
        co_await answerAndLinger(id, stream, errorResponse(http::status::bad_request));
        co_return;
    }

    delivered = true;
    setAnswering(id, true);
    for (tcp::acceptor& acceptor : acceptors) acceptor.close(error);
    Response page = makeResponse(http::status::ok, options.page, "text/html; charset=utf-8");
    co_await http::async_write(stream, page, asio::redirect_error(asio::use_awaitable, error));
    // The callback counts even when the browser left before reading the page.
    if (handler) handler(target);
    closeEverything();
}

asio::awaitable<void> LoopbackCallbackListener::Impl::answerAndLinger(std::uint64_t id, beast::tcp_stream& stream, Response response) {
    beast::error_code error;
    setAnswering(id, true);
    co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, error));
    setAnswering(id, false);
    if (error) co_return;
    stream.socket().shutdown(tcp::socket::shutdown_send, error);
    std::array<char, 4096> scratch{};
    std::size_t discarded = 0;
    while (!error && discarded < maxDiscardedBytes && !delivered) {
        discarded += co_await stream.async_read_some(asio::buffer(scratch), asio::redirect_error(asio::use_awaitable, error));
    }
}

void LoopbackCallbackListener::Impl::closeEverything() {
    beast::error_code error;
    for (tcp::acceptor& acceptor : acceptors) acceptor.close(error);
    for (auto& [id, connection] : connections) connection.stream->socket().close(error);
}

std::expected<std::unique_ptr<LoopbackCallbackListener>, std::string> LoopbackCallbackListener::start(Options options,
                                                                                                   Handler handler) {
    std::vector<asio::ip::address> addresses;
    bool secondIsOptional = false;
    if (options.host == "localhost" || options.host == "localhost.") {
        // Browsers may try either loopback address for this name. The IPv6 one is skipped only when
        // the machine has no IPv6; taken by another program, it fails the start, since that
        // program would otherwise receive the callback.
        addresses = {asio::ip::address_v4::loopback(), asio::ip::address_v6::loopback()};
        secondIsOptional = true;
    } else {
        beast::error_code error;
        const auto address = asio::ip::make_address(options.host, error);
        if (error || !address.is_loopback()) return std::unexpected("not a loopback address: " + options.host);
        addresses = {address};
    }

    auto impl = std::make_unique<Impl>();
    std::uint16_t port = options.port;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const tcp::endpoint endpoint(addresses[i], port);
        tcp::acceptor acceptor(impl->ioc);
        beast::error_code error;
        // Opened close-on-exec, so that no program we start holds the port.
        const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
        if (fd < 0) error.assign(errno, boost::system::system_category());
        else if (acceptor.assign(endpoint.protocol(), fd, error); error) ::close(fd);
        if (!error && endpoint.address().is_v6()) acceptor.set_option(asio::ip::v6_only(true), error);
        if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        if (!error) acceptor.bind(endpoint, error);
        if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
        if (error) {
            const bool noIPv6 = error == asio::error::address_family_not_supported || error == boost::system::errc::address_not_available;
            if (i > 0 && secondIsOptional && noIPv6) break;
            return std::unexpected("cannot listen on " + describe(endpoint) + ": " + error.message());
        }
        port = acceptor.local_endpoint(error).port();
        impl->acceptors.push_back(std::move(acceptor));
    }

    impl->options = std::move(options);
    impl->handler = std::move(handler);
    impl->port = port;
    const std::string& host = impl->options.host;
    impl->ownHost = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    for (tcp::acceptor& acceptor : impl->acceptors) asio::co_spawn(impl->ioc, impl->accept(acceptor), asio::detached);
    impl->thread = std::thread([raw = impl.get()] { raw->ioc.run(); });
    return std::unique_ptr<LoopbackCallbackListener>(new LoopbackCallbackListener(std::move(impl)));
}

LoopbackCallbackListener::LoopbackCallbackListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LoopbackCallbackListener::~LoopbackCallbackListener() {
    impl_->ioc.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::uint16_t LoopbackCallbackListener::port() const { return impl_->port; }

} // namespace services
