#pragma once

// Internal to platform/media: a TCP connection, optionally over TLS with the server's name
// checked, where every wait has a deadline and another thread may cut it short (abort()).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>

struct ssl_ctx_st;
struct ssl_st;

namespace media::rtmp {

struct SocketError {
    enum class Kind { Resolve, Refused, TimedOut, Secure, Closed, Aborted, Other };
    Kind kind;
    std::string detail;
};

class RTMPSocket {
public:
    using Clock = std::chrono::steady_clock;

    RTMPSocket();
    ~RTMPSocket();
    RTMPSocket(const RTMPSocket&) = delete;
    RTMPSocket& operator=(const RTMPSocket&) = delete;

    std::expected<void, SocketError> connect(const std::string& host, int port, bool secure, Clock::time_point deadline);
    std::expected<void, SocketError> writeAll(std::string_view bytes, Clock::time_point deadline);
    // Some bytes (at least one), or an error; Closed when the peer closed the connection.
    std::expected<std::size_t, SocketError> readSome(char* buffer, std::size_t size, Clock::time_point deadline);
    std::expected<void, SocketError> readExactly(char* buffer, std::size_t size, Clock::time_point deadline);
    // Cuts every wait short, from any thread; the socket is unusable afterwards.
    void abort();
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // A wait polls the connection at most this long at a time (a minute), then polls again until
    // its deadline; tests shorten it to see waits outlast many polls.
    static std::chrono::milliseconds longestPoll();
    static void setLongestPoll(std::chrono::milliseconds length);

private:
    enum class Direction { Read, Write };
    std::expected<void, SocketError> wait(Direction direction, Clock::time_point deadline);
    std::expected<void, SocketError> handshake(const std::string& host, Clock::time_point deadline);

    int fd_ = -1;
    int wakeFd_ = -1; // an eventfd that abort() signals
    std::atomic<bool> aborted_{false};
    ssl_ctx_st* context_ = nullptr;
    ssl_st* ssl_ = nullptr;
    // One thread reads while another writes; TLS calls on one connection take turns.
    std::mutex sslMutex_;
};

} // namespace media::rtmp
