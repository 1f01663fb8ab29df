#pragma once

// Internal to platform/media: joins the chunks of an RTMP chunk stream into messages. It takes the
// chunk layer's own messages (set chunk size, abort) itself. What a server may make it hold is
// bounded: one message, the bytes of all messages not finished yet, and the chunk streams open.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/media/streaming/RTMPSocket.h"

namespace media::rtmp {

struct Message {
    std::uint8_t type = 0;
    std::uint32_t streamId = 0;
    std::uint32_t timestamp = 0;
    std::string payload;
};

class RTMPChunkReader {
public:
    // Fills `buffer` with exactly `size` bytes, or fails.
    using Read = std::function<std::expected<void, SocketError>(char* buffer, std::size_t size)>;

    struct Limits {
        std::size_t messageBytes = 16u << 20;
        // All messages begun and not finished, together: a server that starts many large messages
        // and finishes none is refused instead of growing the client by gigabytes.
        std::size_t unfinishedBytes = 16u << 20;
        // Chunk streams a server may use (a real one uses a handful).
        std::size_t chunkStreams = 64;
    };

    RTMPChunkReader() = default;
    explicit RTMPChunkReader(Limits limits) : limits_(limits) {}

    // Reads one chunk: the message it completes (not a chunk-layer one), or none while the message
    // goes on or the chunk was for the chunk layer itself.
    std::expected<std::optional<Message>, SocketError> readChunk(const Read& read);

    std::uint32_t chunkSize() const { return chunkSize_; }
    std::size_t unfinishedBytes() const { return unfinished_; }

private:
    struct Incoming {
        std::uint32_t timestamp = 0;
        std::uint32_t delta = 0;
        std::uint32_t length = 0;
        std::uint8_t type = 0;
        std::uint32_t streamId = 0;
        bool extended = false;
        std::string payload;
    };

    // A set-chunk-size or abort message is the chunk layer's: applied here; true when it was one.
    bool applyChunkLayerMessage(const Message& message);

    Limits limits_;
    std::uint32_t chunkSize_ = 128;
    std::size_t unfinished_ = 0;
    std::map<std::uint32_t, Incoming> incoming_;
};

} // namespace media::rtmp
