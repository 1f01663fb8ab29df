/*
 * Feeds hand-built RTMP bytes to the chunk reader from a string instead of a socket. The read
 * callback fails once the string runs out, so a run ends with an error: Closed when the reader
 * took the bytes to their end, Other when it refused them. The first test checks joining, chunk
 * size and abort in one run of bytes; the second checks the limits on what a peer can make the
 * reader hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/streaming/RTMPChunkReader.h"
#include "support/HostileInputs.h"

using media::rtmp::Message;
using media::rtmp::RTMPChunkReader;
using media::rtmp::SocketError;

namespace {

// Reads chunks from `bytes` until they run out: the messages, and the error that ended it.
struct ChunkReadOutcome {
    std::vector<Message> messages;
    SocketError end{SocketError::Kind::Other, {}};
};

ChunkReadOutcome readEveryChunk(RTMPChunkReader& reader, const std::string& bytes) {
    std::size_t at = 0;
    const RTMPChunkReader::Read read = [&](char* buffer, std::size_t size) -> std::expected<void, SocketError> {
        // The cursor never passes the end, so the subtraction cannot wrap. A read that asks for
        // more than is left fails whole and copies nothing.
        if (bytes.size() - at < size) return std::unexpected(SocketError{SocketError::Kind::Closed, "no more bytes"});
        bytes.copy(buffer, size, at);
        at += size;
        return {};
    };
    ChunkReadOutcome result;
    for (;;) {
        auto chunk = reader.readChunk(read);
        if (!chunk) {
            result.end = chunk.error();
            return result;
        }
        // An empty value means a chunk was read without a message to hand out, so the loop goes
        // on.
        if (*chunk) result.messages.push_back(std::move(**chunk));
    }
}

std::string chunkSizeMessage(std::uint32_t size) {
    // Most significant byte first, as RTMP sends it: 4096 becomes 00 00 10 00.
    const std::string value{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                            static_cast<char>(size)};
    return testsupport::rtmpChunks(2, 1, 0, value);
}

TEST(RTMPChunkReaderTest, JoinsInterleavedMessagesAndAppliesChunkSizeAndAbort) {
    const std::string video(300, 'v'), audio(200, 'a');
    // Two messages interleaved chunk by chunk at the default 128 bytes.
    std::string bytes = testsupport::rtmpMessageHeader(6, 300, 9, 1) + video.substr(0, 128);
    bytes += testsupport::rtmpMessageHeader(4, 200, 8, 1) + audio.substr(0, 128);
    bytes += testsupport::rtmpContinuation(6) + video.substr(128, 128);
    // The audio ends here with its last 72 bytes, before the video's final 44, so it comes out
    // first although the video began first.
    bytes += testsupport::rtmpContinuation(4) + audio.substr(128);
    bytes += testsupport::rtmpContinuation(6) + video.substr(256);
    // A larger chunk size, a message begun and aborted, and one whole message in one chunk.
    bytes += chunkSizeMessage(4096);
    bytes += testsupport::rtmpMessageHeader(5, 5000, 18, 1) + std::string(4096, 'x');
    // The payload names chunk stream 5, which holds 4096 of its 5000 bytes. The explicit length
    // keeps the leading zero bytes, at which a plain C string would end.
    bytes += testsupport::rtmpChunks(2, 2, 0, std::string("\0\0\0\5", 4));
    bytes += testsupport::rtmpChunks(3, 20, 0, std::string(1000, 'c'), 4096);

    RTMPChunkReader reader;
    const ChunkReadOutcome result = readEveryChunk(reader, bytes);
    EXPECT_EQ(result.end.kind, SocketError::Kind::Closed) << result.end.detail;
    ASSERT_EQ(result.messages.size(), 3u);
    EXPECT_EQ(result.messages[0].type, 8);
    EXPECT_EQ(result.messages[0].payload, audio);
    EXPECT_EQ(result.messages[1].type, 9);
    EXPECT_EQ(result.messages[1].payload, video);
    EXPECT_EQ(result.messages[2].payload, std::string(1000, 'c'));
    EXPECT_EQ(reader.chunkSize(), 4096u);
    EXPECT_EQ(reader.unfinishedBytes(), 0u);
}

TEST(RTMPChunkReaderTest, WhatAServerMayMakeItHoldIsBounded) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;
    };
    // Messages of 16 MiB - 1, each half sent in one chunk: the third goes over 16 MiB held.
    const std::string half(8u << 20, '\0');
    // The chunk size is raised first so that 8 MiB fits in one chunk. Two halves make exactly 16
    // MiB; the third would make 24.
    std::string halfway = chunkSizeMessage(8u << 20);
    for (std::uint32_t stream = 3; stream < 6; ++stream)
        halfway += testsupport::rtmpMessageHeader(stream, (16u << 20) - 1, 9, 1) + half;
    std::string streams;
    // Ids 3 to 67 make 65 streams. Their messages are one byte long and complete, so it is the
    // number of streams that is refused, not the bytes held.
    for (std::uint32_t stream = 3; stream < 3 + 65; ++stream) streams += testsupport::rtmpChunks(stream, 9, 1, "x");
    // The second header reuses chunk stream 3 while 128 bytes are held, and declares 100.
    const std::string shrunk = testsupport::rtmpMessageHeader(3, 300, 9, 1) + std::string(128, 'x') +
                               testsupport::rtmpMessageHeader(3, 100, 9, 1);
    const Case cases[] = {
        {"messages left half-way", halfway, "unfinished"},
        {"more than 64 chunk streams", streams, "chunk streams"},
        {"a message declared shorter than what it holds", shrunk, "length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RTMPChunkReader reader;
        const ChunkReadOutcome result = readEveryChunk(reader, c.bytes);
        // Closed here would mean the reader took all the bytes without refusing them.
        EXPECT_EQ(result.end.kind, SocketError::Kind::Other);
        EXPECT_NE(result.end.detail.find(c.refusal), std::string::npos) << result.end.detail;
        EXPECT_LE(reader.unfinishedBytes(), std::size_t{16} << 20);
    }
}

} // namespace
