/*
 * Talks to a program's automation hook over a Unix socket, one line of JSON out and one line back.
 * connect() keeps trying until the hook listens; ask() sends through askOnce() and reconnects once
 * if the connection proves closed. Answers are matched to requests by order alone, so requests go
 * one at a time, with unread bytes held in pending_.
 */
#include "AutomationClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <nlohmann/json.hpp>

namespace windowwalk {

namespace {

using Clock = std::chrono::steady_clock;

long millisecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

Clock::time_point deadlineIn(double seconds) {
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

} // namespace

std::expected<std::unique_ptr<AutomationClient>, std::string>
AutomationClient::connect(const std::filesystem::path& path, double seconds) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, so one that exactly fills sun_path is refused
    // too.
    if (path.string().size() >= sizeof address.sun_path)
        return std::unexpected("socket path too long: " + path.string());
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const auto deadline = deadlineIn(seconds);
    std::string last = "nothing listens there yet";
    while (millisecondsLeft(deadline) > 0) {
        // Each try takes a new socket, since a socket's state after a failed connect is
        // unspecified.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return std::unexpected(std::string("no socket: ") + std::strerror(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return std::unique_ptr<AutomationClient>(new AutomationClient(fd, path));
        last = std::strerror(errno);
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::unexpected("the program's automation hook at " + path.string() + " did not answer within " +
                           std::to_string(static_cast<int>(seconds)) + " s (" + last + ")");
}

AutomationClient::~AutomationClient() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<nlohmann::json, std::string> AutomationClient::ask(const nlohmann::json& request, double seconds) {
    bool closed = false;
    auto answer = askOnce(request, seconds, closed);
    if (!closed) return answer;
    auto again = connect(path_, 10);
    if (!again) return std::unexpected(again.error());
    // The temporary client takes the old descriptor and closes it when it is destroyed.
    std::swap(fd_, (*again)->fd_);
    // Bytes left from the old connection must not be read as an answer on the new one.
    pending_.clear();
    return askOnce(request, seconds, closed);
}

std::expected<nlohmann::json, std::string> AutomationClient::askOnce(const nlohmann::json& request, double seconds,
                                                                     bool& closed) {
    closed = false;
    const std::string line = request.dump() + "\n";
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        // Only these two errors make ask() reconnect; other send failures go straight to the
        // caller.
        closed = errno == EPIPE || errno == ECONNRESET;
        return std::unexpected(std::string("the hook's connection is gone: ") + std::strerror(errno));
    }
    const auto deadline = deadlineIn(seconds);
    while (pending_.find('\n') == std::string::npos) {
        const long left = millisecondsLeft(deadline);
        if (left <= 0) return std::unexpected("the hook did not answer " + request.dump() + " in time");
        pollfd ready{fd_, POLLIN, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(left));
        if (got < 0 && errno == EINTR) continue;
        // A poll that timed out goes back to the deadline check above, which reports it.
        if (got <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // A close counts as retryable only before any byte of the answer came; once part of a
            // line has arrived, the request is not sent again.
            closed = pending_.empty() && (n == 0 || errno == ECONNRESET);
            return std::unexpected("the hook closed its connection");
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = pending_.find('\n');
    // With exceptions turned off, malformed text yields a discarded value, which is checked below.
    nlohmann::json answer = nlohmann::json::parse(pending_.substr(0, end), nullptr, false);
    // Drops just the line that was read; bytes after its newline stay for the next call.
    pending_.erase(0, end + 1);
    if (answer.is_discarded()) return std::unexpected("the hook's answer is no JSON");
    if (answer.contains("error")) return std::unexpected("the hook: " + answer["error"].get<std::string>());
    return answer;
}

} // namespace windowwalk
