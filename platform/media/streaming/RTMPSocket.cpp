/*
 * Moves bytes over a non-blocking TCP socket, plain or through TLS, while each call looks blocking
 * to its caller. connect() opens the socket and, if asked, runs handshake(); writeAll(),
 * readSome() and readExactly() then try the operation first and call wait() when it cannot go on.
 * wait() polls the socket beside an eventfd, so abort() from another thread ends it early with an
 * Aborted error. One reader and one writer may work at once: under TLS they share ssl_, which
 * sslMutex_ guards for the length of a single OpenSSL call.
 */
#include "platform/media/streaming/RTMPSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/OnDemandLibraries.h"
#include "platform/core/TlsLibrary.h"

namespace media::rtmp {

namespace {

// Shared by every socket in the process, hence atomic.
std::atomic<long long> longestPollMilliseconds{60'000};

// What is left of the wait, rounded up so that a poll never ends just short of the deadline, and
// cut to one poll's length (poll takes an int of milliseconds; a reader's deadline is a year away).
int pollMilliseconds(RTMPSocket::Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - RTMPSocket::Clock::now()).count();
    // Clamped while still a long long, since a year in milliseconds does not fit an int. With 0.4
    // ms left the result is 1; once the deadline has passed it is 0, and the poll still looks once
    // without blocking.
    return static_cast<int>(std::clamp<long long>(left, 0, longestPollMilliseconds.load()));
}

SocketError sslError(const char* what) {
    char text[256] = {};
    // OpenSSL keeps its errors per thread, so this must run on the thread whose call failed.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return {SocketError::Kind::Secure, std::string(what) + (text[0] ? std::string(": ") + text : std::string())};
}

} // namespace

std::chrono::milliseconds RTMPSocket::longestPoll() { return std::chrono::milliseconds(longestPollMilliseconds.load()); }

void RTMPSocket::setLongestPoll(std::chrono::milliseconds length) {
    // A length of zero would make each poll return at once and turn wait() into a busy loop.
    longestPollMilliseconds = std::max<long long>(1, length.count());
}

RTMPSocket::RTMPSocket() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RTMPSocket::~RTMPSocket() {
    // close() leaves the eventfd alone, because connect() calls it between addresses and must stay
    // abortable; the eventfd goes only here.
    close();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void RTMPSocket::abort() {
    // The flag is set before the wake-up, so a waiter that wakes finds it set. Nothing here reads
    // the eventfd back, so it stays readable and an abort that falls between wait()'s check and
    // its poll still ends that poll.
    aborted_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

// May be called repeatedly, as each handle is cleared once released. It takes no lock, so no other
// thread may be reading or writing; abort() is the call for that case. SSL_free does not close a
// descriptor given by SSL_set_fd, so fd_ is closed separately.
void RTMPSocket::close() {
    if (ssl_) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (context_) {
        SSL_CTX_free(context_);
        context_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::expected<void, SocketError> RTMPSocket::wait(Direction direction, Clock::time_point deadline) {
    for (;;) {
        if (aborted_) return std::unexpected(SocketError{SocketError::Kind::Aborted, "cancelled"});
        // poll skips a negative descriptor, so without an eventfd an abort is still noticed, at
        // the latest when the current slice ends.
        pollfd fds[2] = {{fd_, static_cast<short>(direction == Direction::Read ? POLLIN : POLLOUT), 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, pollMilliseconds(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(SocketError{SocketError::Kind::Other, std::strerror(errno)});
        }
        if (aborted_) return std::unexpected(SocketError{SocketError::Kind::Aborted, "cancelled"});
        // A poll that ended with nothing to do is one slice of the wait: only the deadline ends it.
        // A quiet peer is no lost one.
        if (ready == 0) {
            if (Clock::now() < deadline) continue;
            return std::unexpected(SocketError{SocketError::Kind::TimedOut, "timed out"});
        }
        // Errors and hang-ups count as ready too; the caller's next socket call then reports what
        // happened. If only the eventfd fired, the loop goes round.
        if (fds[0].revents) return {};
    }
}

std::expected<void, SocketError> RTMPSocket::connect(const std::string& host, int port, bool secure, Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int r = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); r != 0 || !found)
        return std::unexpected(SocketError{SocketError::Kind::Resolve, ::gai_strerror(r)});

    // Returned as it stands only if no address gets as far as a connection attempt.
    SocketError last{SocketError::Kind::Refused, "connection refused"};
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) continue;
        int r = ::connect(fd_, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            if (auto waited = wait(Direction::Write, deadline); !waited) {
                last = waited.error();
                close();
                // All addresses share one deadline and one abort flag, so after either of these
                // the next attempt would fail as well.
                if (last.kind == SocketError::Kind::Aborted || last.kind == SocketError::Kind::TimedOut) break;
                continue;
            }
            // Writable means only that the attempt has ended; SO_ERROR tells how. The result is
            // put into r and errno so that the checks below treat it like an immediate connect.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
            r = error == 0 ? 0 : -1;
            errno = error;
        }
        if (r == 0) {
            // Turns off Nagle's algorithm, which could hold a small message back until earlier
            // data is acknowledged.
            const int one = 1;
            ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            break;
        }
        // errno is read before close(), which may change it.
        last = {errno == ECONNREFUSED ? SocketError::Kind::Refused : SocketError::Kind::Other, std::strerror(errno)};
        close();
    }
    ::freeaddrinfo(found);
    // fd_ is the loop's result: open after a successful connect, otherwise -1.
    if (fd_ < 0) return std::unexpected(last);
    if (secure) return handshake(host, deadline);
    return {};
}

std::expected<void, SocketError> RTMPSocket::handshake(const std::string& host, Clock::time_point deadline) {
    // Asked before the first OpenSSL call, so that a library that cannot be used ends in an error
    // here.
    if (!core::tlsLibrary().usableFor("secure connections"))
        return std::unexpected(SocketError{SocketError::Kind::Secure, "the TLS library cannot be opened"});
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) return std::unexpected(sslError("cannot set up TLS"));
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    // Makes SSL_connect fail on a certificate chain that does not lead to a trusted root; the next
    // line loads the system's roots.
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(context_);
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, fd_);
    // This names the host to the server, which may choose its certificate by it; SSL_set1_host
    // below has the certificate checked against that name.
    SSL_set_tlsext_host_name(ssl_, host.c_str());
    SSL_set1_host(ssl_, host.c_str());
    for (;;) {
        const int r = SSL_connect(ssl_);
        if (r == 1) return {};
        const int error = SSL_get_error(ssl_, r);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            if (auto waited = wait(error == SSL_ERROR_WANT_READ ? Direction::Read : Direction::Write, deadline); !waited)
                return std::unexpected(waited.error());
            continue;
        }
        return std::unexpected(sslError("secure connection failed"));
    }
}

std::expected<void, SocketError> RTMPSocket::writeAll(std::string_view bytes, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (aborted_) return std::unexpected(SocketError{SocketError::Kind::Aborted, "cancelled"});
        if (ssl_) {
            int r, error;
            {
                std::lock_guard lock(sslMutex_);
                // A retry must repeat the same pointer and length, and does, since sent moves only
                // on success. The length is an int, hence the 1 MiB cap: 2.5 MiB takes three
                // calls.
                r = SSL_write(ssl_, bytes.data() + sent, static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20)));
                error = SSL_get_error(ssl_, r);
            }
            if (r > 0) {
                sent += static_cast<std::size_t>(r);
                continue;
            }
            // TLS may have to read before it can write, so the direction comes from the error. The
            // wait is outside the lock, or an idle reader would block every writer.
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                if (auto waited = wait(error == SSL_ERROR_WANT_READ ? Direction::Read : Direction::Write, deadline); !waited)
                    return std::unexpected(waited.error());
                continue;
            }
            return std::unexpected(SocketError{SocketError::Kind::Closed, "connection lost"});
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that could end the process.
        const ssize_t r = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r > 0) {
            sent += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (auto waited = wait(Direction::Write, deadline); !waited) return std::unexpected(waited.error());
            continue;
        }
        return std::unexpected(SocketError{SocketError::Kind::Closed, "connection lost"});
    }
    return {};
}

// Returns as soon as there is anything, from 1 to size bytes. size must not be 0: recv would then
// return 0, which is taken for a closed connection.
std::expected<std::size_t, SocketError> RTMPSocket::readSome(char* buffer, std::size_t size, Clock::time_point deadline) {
    for (;;) {
        if (aborted_) return std::unexpected(SocketError{SocketError::Kind::Aborted, "cancelled"});
        if (ssl_) {
            int r, error;
            {
                std::lock_guard lock(sslMutex_);
                // Reading comes before waiting because OpenSSL may already hold decrypted bytes
                // that poll cannot see.
                r = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
                error = SSL_get_error(ssl_, r);
            }
            if (r > 0) return static_cast<std::size_t>(r);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                if (auto waited = wait(error == SSL_ERROR_WANT_READ ? Direction::Read : Direction::Write, deadline); !waited)
                    return std::unexpected(waited.error());
                continue;
            }
            return std::unexpected(SocketError{SocketError::Kind::Closed, "the server closed the connection"});
        }
        const ssize_t r = ::recv(fd_, buffer, size, 0);
        if (r > 0) return static_cast<std::size_t>(r);
        if (r == 0) return std::unexpected(SocketError{SocketError::Kind::Closed, "the server closed the connection"});
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (auto waited = wait(Direction::Read, deadline); !waited) return std::unexpected(waited.error());
            continue;
        }
        return std::unexpected(SocketError{SocketError::Kind::Closed, std::strerror(errno)});
    }
}

// Loops over short reads: 4096 bytes may come as 1448, 1448 and 1200. The deadline covers the
// whole, and a size of 0 succeeds without touching the socket. After a failure the bytes already
// taken are gone from the stream, so the call cannot simply be repeated.
std::expected<void, SocketError> RTMPSocket::readExactly(char* buffer, std::size_t size, Clock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
        auto r = readSome(buffer + got, size - got, deadline);
        if (!r) return std::unexpected(r.error());
        got += *r;
    }
    return {};
}

} // namespace media::rtmp
