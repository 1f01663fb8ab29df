/*
 * Runs both ends of a loopback TCP exchange. The server's constructor binds and listens, then
 * starts a thread that accepts one connection at a time and passes it to `serve`, which reads a
 * request head, calls the current answer function and writes the result. The caller's thread and
 * the server thread share that function under `mutex_`, so it can be replaced between connections.
 * `exchangeWithLoopback` is the reverse: a blocking client that sends, ends its side and reads to
 * the end.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace fuzzing {

namespace {

// A send may take only part of the bytes, so the view shrinks by what was taken until nothing is
// left; MSG_NOSIGNAL turns a closed peer into a false return instead of SIGPIPE.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads until the peer ends its side (or fails).
std::string readToEnd(int fd) {
    std::string read;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return read;
        read.append(buffer, static_cast<std::size_t>(got));
    }
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

LoopbackServer::LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, which getsockname then writes back into `address`.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            serve(client);
            ::close(client);
        }
    });
}

// Shutting the listener down makes the blocked accept fail, which ends the thread's loop. The
// descriptor is closed only after the join, so its number cannot be reused while the thread still
// accepts on it.
LoopbackServer::~LoopbackServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

void LoopbackServer::answerWith(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

void LoopbackServer::serve(int client) {
    std::string head;
    char buffer[4096];
    // Searches the whole head each time, since the blank line may be split across two reads.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    Answer answer;
    {
        // Copies the function so that it runs without the lock held.
        std::lock_guard lock(mutex_);
        answer = answer_;
    }
    if (!answer || !sendAll(client, answer(head))) return;
    // Ends this side and takes what the client sent meanwhile, so that closing does not reset the
    // connection before the client has read the answer. It is not waited for: a client may keep
    // an idle connection open for reuse.
    ::shutdown(client, SHUT_WR);
    while (::recv(client, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {}
}

std::string exchangeWithLoopback(std::uint16_t port, std::string_view bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    const sockaddr_in address = loopback(port);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        sendAll(fd, bytes);
        ::shutdown(fd, SHUT_WR);
        answer = readToEnd(fd);
    }
    ::close(fd);
    return answer;
}

} // namespace fuzzing
