/*
 * Carries RTMP messages over a connected socket, cut into chunks. handshake() has to finish first:
 * it writes to the socket without writeMutex_ and ends by announcing the outgoing chunk size
 * through send(). From then on send() builds each message in a buffer of its own and takes the
 * mutex just for the write. One thread loops in receive(), which counts bytes, acknowledges them
 * and offers messages to handleControl(), whose replies also go out through send(). The byte
 * counters have no lock, as receive() alone changes them.
 */
#include "platform/media/streaming/RTMPSession.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace media::rtmp {

namespace {

constexpr std::size_t handshakeSize = 1536;
// Marks a timestamp too large for the three-byte field: the field holds this value and the real
// one follows in four bytes. The value itself, about 4 hours 39 minutes in milliseconds, needs the
// long form too, hence the >= in send().
constexpr std::uint32_t extendedTimestamp = 0xFFFFFF;

void putBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t readBE(std::string_view bytes) {
    std::uint32_t v = 0;
    // Without the cast, a byte such as 0x80 would widen to 0xFFFFFF80 where char is signed and
    // overwrite the higher bytes.
    for (char c : bytes) v = (v << 8) | static_cast<std::uint8_t>(c);
    return v;
}

void putBasicHeader(std::string& out, int format, std::uint32_t chunkStream) {
    // Our chunk streams are all below 64: the one-byte form.
    out.push_back(static_cast<char>((format << 6) | (chunkStream & 0x3F)));
}

} // namespace

std::expected<void, SocketError> RTMPSession::handshake(RTMPSocket::Clock::time_point deadline) {
    std::string hello;
    hello.reserve(1 + handshakeSize);
    hello.push_back(3); // C0: protocol version
    const auto uptime = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    putBigEndian(hello, uptime, 4);
    putBigEndian(hello, 0, 4);
    std::mt19937 random(std::random_device{}());
    while (hello.size() < 1 + handshakeSize) hello.push_back(static_cast<char>(random() & 0xFF));
    if (auto r = socket_->writeAll(hello, deadline); !r) return r;

    // S0, S1 and S2 are read in one go: 1 + 2 * 1536 = 3073 bytes.
    std::string reply(1 + 2 * handshakeSize, '\0');
    if (auto r = socket_->readExactly(reply.data(), reply.size(), deadline); !r) return r;
    if (reply[0] != 3) return std::unexpected(SocketError{SocketError::Kind::Other, "the server does not speak RTMP"});
    // C2 echoes S1.
    const std::string_view s1 = std::string_view(reply).substr(1, handshakeSize);
    if (auto r = socket_->writeAll(s1, deadline); !r) return r;

    std::string chunkSize;
    putBigEndian(chunkSize, outgoingChunkSize, 4);
    return send(ControlChunks, SetChunkSize, 0, 0, chunkSize, deadline);
}

std::expected<void, SocketError> RTMPSession::send(std::uint32_t chunkStream, std::uint8_t type, std::uint32_t timestamp,
                                                   std::uint32_t streamId, std::string_view payload,
                                                   RTMPSocket::Clock::time_point deadline) {
    std::string out;
    out.reserve(payload.size() + payload.size() / outgoingChunkSize + 32);
    const bool extended = timestamp >= extendedTimestamp;
    putBasicHeader(out, 0, chunkStream);
    putBigEndian(out, extended ? extendedTimestamp : timestamp, 3);
    putBigEndian(out, static_cast<std::uint32_t>(payload.size()), 3);
    out.push_back(static_cast<char>(type));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((streamId >> (8 * i)) & 0xFF)); // little-endian
    if (extended) putBigEndian(out, timestamp, 4);
    std::size_t offset = 0;
    // The body runs once even for an empty payload, whose header must still go out. A payload of
    // 10000 bytes leaves as 4096, 4096 and 1808, the last two each behind a one-byte header (0xC6
    // on chunk stream 6).
    do {
        if (offset > 0) {
            putBasicHeader(out, 3, chunkStream);
            if (extended) putBigEndian(out, timestamp, 4);
        }
        const std::size_t part = std::min<std::size_t>(outgoingChunkSize, payload.size() - offset);
        out.append(payload.substr(offset, part));
        offset += part;
    } while (offset < payload.size());
    // One writeAll may take several socket writes; without the lock another message could land
    // between them.
    std::lock_guard lock(writeMutex_);
    return socket_->writeAll(out, deadline);
}

std::expected<Message, SocketError> RTMPSession::receive(RTMPSocket::Clock::time_point deadline) {
    const RTMPChunkReader::Read read = [&](char* buffer, std::size_t size) {
        auto r = socket_->readExactly(buffer, size, deadline);
        if (r) bytesReceived_ += size;
        return r;
    };
    for (;;) {
        auto chunk = reader_.readChunk(read);
        if (!chunk) return std::unexpected(chunk.error());
        // Counts what came since the last acknowledgement, so one goes out per window, not per
        // chunk. The number sent is the running total cut to 32 bits, which wraps after 4 GiB.
        if (bytesReceived_ - bytesAcknowledged_ >= acknowledgementWindow_) {
            std::string sequence;
            putBigEndian(sequence, static_cast<std::uint32_t>(bytesReceived_), 4);
            bytesAcknowledged_ = bytesReceived_;
            if (auto r = send(ControlChunks, Acknowledgement, 0, 0, sequence, deadline); !r) return std::unexpected(r.error());
        }
        // With no message in the result, or one that handleControl() used up, the loop reads the
        // next chunk.
        if (*chunk && !handleControl(**chunk, deadline)) return std::move(**chunk);
    }
}

bool RTMPSession::handleControl(const Message& message, RTMPSocket::Clock::time_point deadline) {
    switch (message.type) {
    case WindowAcknowledgementSize:
        // A payload under four bytes leaves the window as it was, and a window of zero becomes 1.
        if (message.payload.size() >= 4) acknowledgementWindow_ = std::max<std::uint32_t>(1, readBE(message.payload.substr(0, 4)));
        return true;
    case SetPeerBandwidth: {
        std::string window;
        putBigEndian(window, acknowledgementWindow_, 4);
        (void)send(ControlChunks, WindowAcknowledgementSize, 0, 0, window, deadline);
        return true;
    }
    case UserControl:
        // A ping request (event 6) is answered with a ping response (event 7) carrying its time.
        if (message.payload.size() >= 6 && readBE(message.payload.substr(0, 2)) == 6) {
            std::string pong;
            putBigEndian(pong, 7, 2);
            pong.append(message.payload.substr(2, 4));
            (void)send(ControlChunks, UserControl, 0, 0, pong, deadline);
        }
        return true;
    case Acknowledgement: return true;
    default: return false;
    }
}

} // namespace media::rtmp
