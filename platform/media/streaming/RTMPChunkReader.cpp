/*
 * Rebuilds messages from interleaved chunks, one chunk per readChunk call. Each chunk stream has
 * an Incoming entry that remembers its last header, which shorter headers rely on, and the payload
 * gathered so far. A completed message is handed to the caller unless it steers the chunk layer,
 * in which case it changes the chunk size or drops a half-read message here. The limits are
 * checked before payload memory grows.
 */
#include "platform/media/streaming/RTMPChunkReader.h"

#include <algorithm>
#include <string_view>

namespace media::rtmp {

namespace {

constexpr std::uint32_t extendedTimestampMarker = 0xFFFFFF;
constexpr std::uint8_t setChunkSizeType = 1;
constexpr std::uint8_t abortType = 2;

// The first byte weighs most: 00 10 00 gives 4096.
std::uint32_t bigEndian(std::string_view bytes) {
    std::uint32_t v = 0;
    for (char c : bytes) v = (v << 8) | static_cast<std::uint8_t>(c);
    return v;
}

std::unexpected<SocketError> refused(std::string why) { return std::unexpected(SocketError{SocketError::Kind::Other, std::move(why)}); }

} // namespace

std::expected<std::optional<Message>, SocketError> RTMPChunkReader::readChunk(const Read& read) {
    // Takes at most four bytes, the size of its buffer.
    auto number = [&](int bytes) -> std::expected<std::uint32_t, SocketError> {
        char buffer[4];
        if (auto r = read(buffer, static_cast<std::size_t>(bytes)); !r) return std::unexpected(r.error());
        return bigEndian(std::string_view(buffer, static_cast<std::size_t>(bytes)));
    };

    auto first = number(1);
    if (!first) return std::unexpected(first.error());
    // The top two bits tell how much header follows, the low six name the chunk stream: 0xC3 is
    // format 3 on chunk stream 3.
    const int format = static_cast<int>(*first >> 6);
    std::uint32_t chunkStream = *first & 0x3F;
    if (chunkStream == 0) {
        auto b = number(1);
        if (!b) return std::unexpected(b.error());
        chunkStream = 64 + *b;
    } else if (chunkStream == 1) {
        auto b = number(2);
        if (!b) return std::unexpected(b.error());
        // Here the low byte comes first, so the number read is taken apart again: bytes 01 02 read
        // as 0x0102 and give 64 + 2 * 256 + 1 = 577.
        chunkStream = 64 + (*b & 0xFF) * 256 + (*b >> 8);
    }
    // Checked before the lookup below, which would create the entry.
    if (!incoming_.contains(chunkStream) && incoming_.size() >= limits_.chunkStreams)
        return refused("the server opened too many chunk streams");
    Incoming& in = incoming_[chunkStream];
    // No bytes held means a new message begins. Later chunks of the same message must not add the
    // delta again.
    const bool starting = in.payload.empty();
    if (format <= 2) {
        auto ts = number(3);
        if (!ts) return std::unexpected(ts.error());
        if (format <= 1) {
            auto length = number(3);
            if (!length) return std::unexpected(length.error());
            auto type = number(1);
            if (!type) return std::unexpected(type.error());
            in.length = *length;
            in.type = static_cast<std::uint8_t>(*type);
            if (format == 0) {
                char sid[4];
                if (auto r = read(sid, 4); !r) return std::unexpected(r.error());
                // Unlike the other header fields, the stream id is sent lowest byte first.
                in.streamId = static_cast<std::uint32_t>(static_cast<std::uint8_t>(sid[0])) |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(sid[1])) << 8 |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(sid[2])) << 16 |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(sid[3])) << 24;
            }
        }
        // Remembered because a later format 3 chunk has no timestamp field to show whether four
        // extra bytes follow it.
        in.extended = *ts == extendedTimestampMarker;
        std::uint32_t value = *ts;
        if (in.extended) {
            auto ext = number(4);
            if (!ext) return std::unexpected(ext.error());
            value = *ext;
        }
        if (format == 0) {
            in.timestamp = value;
            in.delta = 0;
        } else {
            in.delta = value;
            // From 1000, a format 1 message with delta 40 lands at 1040, and a format 3 message
            // after it at 1080.
            if (starting) in.timestamp += value;
        }
    } else {
        // The repeated value is read only to bring the stream to the payload.
        if (in.extended) {
            auto ext = number(4);
            if (!ext) return std::unexpected(ext.error());
        }
        if (starting) in.timestamp += in.delta;
    }
    if (in.length > limits_.messageBytes) return refused("the server sent an oversized message");
    // A new header may declare a message shorter than what is already held of it.
    if (in.payload.size() > in.length) return refused("the server changed the length of a message it had begun");
    // With a chunk size of 128, a message of 300 bytes arrives as 128, 128 and 44. An empty
    // message has a part of 0 and finishes at once.
    const std::size_t part = std::min<std::size_t>(chunkSize_, in.length - in.payload.size());
    const bool finishes = in.payload.size() + part == in.length;
    if (!finishes && unfinished_ + part > limits_.unfinishedBytes)
        return refused("the server left too many messages unfinished");
    const std::size_t at = in.payload.size();
    in.payload.resize(at + part);
    if (part > 0) {
        if (auto r = read(in.payload.data() + at, part); !r) return std::unexpected(r.error());
    }
    if (!finishes) {
        unfinished_ += part;
        return std::nullopt;
    }
    // Takes back what the earlier chunks added, 256 in the example of 300 bytes; the last part was
    // never counted.
    unfinished_ -= at;
    Message message{in.type, in.streamId, in.timestamp, std::move(in.payload)};
    // A moved-from string has no promised content, and the next chunk takes an empty payload as
    // the start of a message.
    in.payload.clear();
    // An abort may erase the very entry `in` refers to, so `in` is not used after this.
    if (applyChunkLayerMessage(message)) return std::nullopt;
    return message;
}

bool RTMPChunkReader::applyChunkLayerMessage(const Message& message) {
    if (message.type == setChunkSizeType) {
        // The top bit is ignored, and the size is at least 1 because a size of 0 would never bring
        // a message forward.
        if (message.payload.size() >= 4)
            chunkSize_ = std::clamp<std::uint32_t>(bigEndian(std::string_view(message.payload).substr(0, 4)) & 0x7FFFFFFF, 1, 1u << 24);
        return true;
    }
    if (message.type == abortType) {
        if (message.payload.size() >= 4) {
            const auto it = incoming_.find(bigEndian(std::string_view(message.payload).substr(0, 4)));
            if (it != incoming_.end()) {
                // The dropped bytes leave the total too, or they would use up the limit for good.
                unfinished_ -= it->second.payload.size();
                incoming_.erase(it);
            }
        }
        return true;
    }
    return false;
}

} // namespace media::rtmp
