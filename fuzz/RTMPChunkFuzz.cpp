// Feeds arbitrary bytes, as a server would send them after the handshake, to the RTMP chunk
// reader: chunk headers of every form, chunk sizes, aborts, messages across chunk streams. Nothing
// may crash, leak or read out of bounds, and what it holds stays within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/media/streaming/RTMPChunkReader.h"

using media::rtmp::SocketError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small limits, so that the limits themselves are reached within the inputs' size.
    media::rtmp::RTMPChunkReader reader({.messageBytes = 4096, .unfinishedBytes = 8192, .chunkStreams = 8});
    std::size_t at = 0;
    const media::rtmp::RTMPChunkReader::Read read = [&](char* buffer,
                                                        std::size_t count) -> std::expected<void, SocketError> {
        if (count > size - at) return std::unexpected(SocketError{SocketError::Kind::Closed, "end of input"});
        std::memcpy(buffer, data + at, count);
        at += count;
        return {};
    };
    for (int chunks = 0; chunks < 100000; ++chunks) {
        const auto chunk = reader.readChunk(read);
        if (!chunk) break;
        if (reader.unfinishedBytes() > 8192) std::abort();
    }
    return 0;
}
