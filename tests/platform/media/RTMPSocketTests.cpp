/*
 * Checks that a socket operation with nothing to do keeps polling until its deadline and then
 * reports a time-out. A loopback listener that never accepts supplies a connected but silent peer,
 * and the fixture shortens the poll so that many fit in a brief wait. Reading, receiving a message
 * through a session and writing into full buffers go through the same steps.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/streaming/RTMPSession.h"
#include "platform/media/streaming/RTMPSocket.h"

using media::rtmp::RTMPSession;
using media::rtmp::RTMPSocket;
using media::rtmp::SocketError;

namespace {

// A loopback port whose connections the kernel completes and no one ever reads or answers.
class QuietPeer {
public:
    QuietPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port lets the kernel pick a free one at bind. getsockname then reads it back,
        // so it has to come after bind. The backlog is what lets a client connect without an
        // accept.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~QuietPeer() { ::close(listener_); }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
};

class RTMPSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The longest poll is shared by all sockets, so the old value is saved here and put back
        // in TearDown, or later tests would run with 20 ms.
        saved_ = RTMPSocket::longestPoll();
        RTMPSocket::setLongestPoll(std::chrono::milliseconds(20));
    }
    void TearDown() override { RTMPSocket::setLongestPoll(saved_); }

private:
    std::chrono::milliseconds saved_{};
};

TEST_F(RTMPSocketTest, AQuietPeerIsWaitedForUntilTheDeadlineHoweverManyPollsThatTakes) {
    // Each wait below lasts fifteen polls: a poll that ends with nothing to do is not the end of
    // the wait, so nothing comes back before the deadline, and then it is a time-out, not a loss.
    using Operation = std::function<std::expected<void, SocketError>(RTMPSocket&, RTMPSocket::Clock::time_point)>;
    // Writes until the peer's buffers are full and a write waits out its deadline.
    const auto fill = [](RTMPSocket& socket) {
        const std::string chunk(std::size_t{1} << 20, 'x');
        // Each write gets a fresh 200 ms. The loop ends at the first megabyte that cannot be
        // written whole in that time.
        while (socket.writeAll(chunk, RTMPSocket::Clock::now() + std::chrono::milliseconds(200))) {}
    };
    struct Case {
        const char* what;
        Operation operation;
        // Cases that need no preparation leave this out and get a function that does nothing.
        std::function<void(RTMPSocket&)> prepare = [](RTMPSocket&) {};
    } cases[] = {
        {"reading",
         [](RTMPSocket& socket, RTMPSocket::Clock::time_point deadline) -> std::expected<void, SocketError> {
             char byte = 0;
             auto read = socket.readSome(&byte, 1, deadline);
             if (!read) return std::unexpected(read.error());
             return {};
         }},
        {"the next message, as the connection's reader asks",
         [](RTMPSocket& socket, RTMPSocket::Clock::time_point deadline) -> std::expected<void, SocketError> {
             // The empty deleter lets the session share a socket that lives on the test's stack; a
             // normal one would delete it.
             RTMPSession session(std::shared_ptr<RTMPSocket>(&socket, [](RTMPSocket*) {}));
             auto message = session.receive(deadline);
             if (!message) return std::unexpected(message.error());
             return {};
         }},
        {"writing to a peer whose buffers are full",
         [](RTMPSocket& socket, RTMPSocket::Clock::time_point deadline) {
             return socket.writeAll(std::string(std::size_t{16} << 20, 'x'), deadline);
         },
         fill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new peer and socket per case, so buffers filled by one do not affect another.
        QuietPeer peer;
        RTMPSocket socket;
        ASSERT_TRUE(
            socket.connect("127.0.0.1", peer.port(), false, RTMPSocket::Clock::now() + std::chrono::seconds(10)));
        c.prepare(socket);
        // 15 polls of 20 ms give 300 ms. The deadline is taken after the preparation, as filling
        // the buffers alone waits 200 ms.
        const auto deadline = RTMPSocket::Clock::now() + 15 * RTMPSocket::longestPoll();
        const auto result = c.operation(socket, deadline);
        // The clock is read right after the operation returns, so an early return shows up here
        // whatever its result.
        EXPECT_GE(RTMPSocket::Clock::now(), deadline) << "gave up after one poll";
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, SocketError::Kind::TimedOut) << result.error().detail;
    }
}

} // namespace
