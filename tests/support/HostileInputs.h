#pragma once

// Inputs a hostile or broken peer could send, made small on purpose: each one declares far more
// than it carries (sound at an absurd rate, a reply that inflates, a picture that claims 4096²,
// a playlist of a million segments, chunk streams left half-way), so that the tests and the memory
// benchmark can show that what they cost stays bounded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <atomic>
#include <thread>

namespace testsupport {

// A RIFF WAVE file of 16-bit PCM at `sampleRate` with `dataBytes` of silence.
std::string waveBytes(std::uint32_t sampleRate, std::uint16_t channels, std::size_t dataBytes);
// A CAF file of 16-bit big-endian PCM at `sampleRate` (a float: CAF writes it as a double) with
// `dataBytes` of silence.
std::string cafBytes(double sampleRate, std::uint32_t channels, std::size_t dataBytes);
// `bytes` gzip-compressed, as a server sends it with Content-Encoding: gzip.
std::string gzipped(std::string_view bytes);
// `count` empty JSON lists in a list: "[[],[],...]".
std::string emptyListsJson(std::size_t count);
// A grey PNG of one bit a pixel and that size, all black: 4096² takes about 2 KiB.
std::string blackPng(std::uint32_t width, std::uint32_t height);
// A progressive JPEG of `side` x `side` in full-resolution colour (the largest coefficient store
// a decoder holds while it decodes: six bytes a pixel).
std::string progressiveJpeg(std::uint32_t side);
// An on-demand HLS playlist of `segments` one-second segments named s<n>.ts.
std::string longPlaylist(std::size_t segments);
// Sets the CRC of every chunk of PNG bytes to what its type and data call for, in place.
void fixPngChecksums(std::string& png);

// One RTMP message framed as chunks of `chunkSize` on `chunkStream`: a full header, then
// continuation chunks.
std::string rtmpChunks(std::uint32_t chunkStream, std::uint8_t type, std::uint32_t streamId, std::string_view payload,
                       std::uint32_t chunkSize = 128);
// The start of a message: a full header declaring `declaredLength` bytes and none of them.
std::string rtmpMessageHeader(std::uint32_t chunkStream, std::uint32_t declaredLength, std::uint8_t type,
                              std::uint32_t streamId);
// A continuation chunk's header.
std::string rtmpContinuation(std::uint32_t chunkStream);

// A loopback RTMP server that takes one client through the plain handshake and then runs a script
// on the connection; after the script it reads (and drops) what the client sends until the client
// goes away.
class FakeRtmpServer {
public:
    // Sends all of `bytes`; false once the client has gone.
    using Send = std::function<bool(std::string_view bytes)>;
    using Script = std::function<void(const Send& send)>;

    explicit FakeRtmpServer(Script script);
    ~FakeRtmpServer();
    FakeRtmpServer(const FakeRtmpServer&) = delete;
    FakeRtmpServer& operator=(const FakeRtmpServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live"; }
    // Bytes the script sent that the client took.
    std::size_t bytesSent() const { return sent_; }

private:
    void serve(int client);

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

// A server's script that raises the chunk size to `chunkSize` and opens `streams` chunk streams, on
// each of which it starts a message of `messageBytes` and sends `sentBytes` of it.
struct UnfinishedChunks {
    int streams = 200;
    std::uint32_t chunkSize = 8u << 20;
    std::uint32_t messageBytes = (16u << 20) - 1;
    std::uint32_t sentBytes = 8u << 20;
};
FakeRtmpServer::Script unfinishedChunksScript(UnfinishedChunks plan);

} // namespace testsupport
