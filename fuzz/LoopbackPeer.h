#pragma once

// The fuzz targets' side of a connection on loopback, for the readers that take their bytes from a
// socket: a server that answers what the program under test sends, and a client that sends to what
// the program serves.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace fuzzing {

// A loopback TCP server on a thread of its own. Each connection it accepts (one at a time) reads
// the client's request head, up to the blank line, writes what `answer` makes of that head, and
// closes: the client reads the answer to its end.
class LoopbackServer {
public:
    using Answer = std::function<std::string(std::string_view requestHead)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    // How the connections from now on are answered.
    void answerWith(Answer answer);

private:
    void serve(int client);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    Answer answer_;
    std::thread thread_;
};

// Connects to the loopback port, sends `bytes`, ends its side and reads the answer to its end;
// the answer, empty when nothing could connect.
std::string exchangeWithLoopback(std::uint16_t port, std::string_view bytes);

} // namespace fuzzing
