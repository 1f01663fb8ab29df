#pragma once

// Internal to platform/media: the RTMP chunk stream on a socket: the handshake, messages split
// into chunks and joined again, and the protocol's own control messages (chunk size,
// acknowledgements, pings), which it answers itself.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/media/streaming/RTMPChunkReader.h"
#include "platform/media/streaming/RTMPSocket.h"

namespace media::rtmp {

enum MessageType : std::uint8_t {
    SetChunkSize = 1,
    Abort = 2,
    Acknowledgement = 3,
    UserControl = 4,
    WindowAcknowledgementSize = 5,
    SetPeerBandwidth = 6,
    Audio = 8,
    Video = 9,
    DataAMF0 = 18,
    CommandAMF0 = 20,
};

// Chunk streams the client sends on.
enum ChunkStream : std::uint32_t { ControlChunks = 2, CommandChunks = 3, AudioChunks = 4, DataChunks = 5, VideoChunks = 6 };

class RTMPSession {
public:
    static constexpr std::uint32_t outgoingChunkSize = 4096;

    explicit RTMPSession(std::shared_ptr<RTMPSocket> socket) : socket_(std::move(socket)) {}
    RTMPSocket& socket() const { return *socket_; }

    // The plain handshake, then our chunk size.
    std::expected<void, SocketError> handshake(RTMPSocket::Clock::time_point deadline);
    // Safe from any thread; messages are written whole.
    std::expected<void, SocketError> send(std::uint32_t chunkStream, std::uint8_t type, std::uint32_t timestamp,
                                          std::uint32_t streamId, std::string_view payload, RTMPSocket::Clock::time_point deadline);
    // The next message that is not a protocol control message. One reading thread only.
    std::expected<Message, SocketError> receive(RTMPSocket::Clock::time_point deadline);

private:
    // Handles a control message; false when the message is for the caller.
    bool handleControl(const Message& message, RTMPSocket::Clock::time_point deadline);

    std::shared_ptr<RTMPSocket> socket_;
    std::mutex writeMutex_;
    RTMPChunkReader reader_;
    std::uint32_t acknowledgementWindow_ = 2'500'000;
    std::uint64_t bytesReceived_ = 0;
    std::uint64_t bytesAcknowledged_ = 0;
};

} // namespace media::rtmp
