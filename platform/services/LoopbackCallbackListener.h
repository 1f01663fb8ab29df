#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

// A one-shot HTTP listener on a loopback address that catches the browser's redirect at the end of
// a web sign-in. It runs on a thread of its own.
//
// A GET whose path is exactly the callback path, sent to the listener's own address (its Host is
// the host and port the listener was started with), whose target is a well-formed URL reference
// and, when a state is expected, whose query carries that state, is answered with the page, marked
// no-store; then the handler receives the request target exactly as the browser sent it (path and
// raw query), every other connection is closed and the listener stops. Anything else is answered
// (another Host 421, another path 404, a wrong or missing state 400, a request too large 431 or
// 413, a malformed one 400) and the listener goes on. Each connection serves one request, within a
// size and a time bound; when all connections are taken, a newcomer takes the place of the oldest
// one that is not being answered, so that connections left idle cannot shut the browser out.
class LoopbackCallbackListener {
public:
    struct Options {
        // 127.x.x.x, ::1, or localhost (both loopback addresses when the machine has IPv6).
        std::string host;
        // 0 binds a free port; port() tells which.
        std::uint16_t port = 0;
        std::string path;
        // The HTML the browser shows once it has delivered the callback.
        std::string page;
        std::size_t maxRequestBytes = 16 * 1024;
        std::size_t maxConnections = 8;
        std::chrono::milliseconds connectionTimeout{10'000};
        // When set, the callback's query must hold state=<this> (decoded) to count.
        std::optional<std::string> expectedState;
    };
    // Runs on the listener's thread, at most once.
    using Handler = std::function<void(std::string target)>;

    // Binds and starts listening; why not when the host is not a loopback address or the port
    // cannot be bound.
    static std::expected<std::unique_ptr<LoopbackCallbackListener>, std::string> start(Options options, Handler handler);

    // Closes the listener and every connection and waits for its thread: the handler does not run
    // afterwards, and the port is free again.
    ~LoopbackCallbackListener();
    LoopbackCallbackListener(const LoopbackCallbackListener&) = delete;
    LoopbackCallbackListener& operator=(const LoopbackCallbackListener&) = delete;

    std::uint16_t port() const;

    struct Impl;

private:
    explicit LoopbackCallbackListener(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace services
