/*
 * Builds media files, compressed data, playlists and RTMP chunks in memory, and plays RTMP bytes
 * to a client from a loopback server. The binary formats are written field by field through two
 * integer writers, one for each byte order. RTMP is layered: basic headers go into message
 * headers, those into chunks, and a script sends the chunks through a callback the server hands
 * it. The script runs on the server's own thread once the handshake is done, and the destructor
 * joins that thread.
 */
#include "support/HostileInputs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/LibjpegEncoder.h"

namespace testsupport {

namespace {

// Writes the low `bytes` bytes, least significant first, and drops higher ones: 16 in four bytes
// is 10 00 00 00.
void putLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Most significant byte first: 1 in two bytes is 00 01.
void putBig(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// `windowBits` picks the wrapper as well as the window: 15 gives a zlib stream, as PNG needs, and
// 15 + 16 a gzip one.
std::string deflated(std::string_view bytes, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // Room for the worst case lets a single deflate call with Z_FINISH reach the end of the
    // stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // The real size is taken and the stream freed before the result is checked, so a failure does
    // not leak zlib's state.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// Appends length, type, data and a zero checksum. The length counts the data only, and
// fixPngChecksums has to run once the chunks are in place.
void appendPngChunk(std::string& png, std::string_view type, std::string_view data) {
    putBig(png, data.size(), 4);
    png.append(type);
    png.append(data);
    putBig(png, 0, 4); // fixed below
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would end the
        // test process. A send may also take only part of the data, hence the loop.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Reads and discards `size` bytes; false means the peer closed or the read failed before they had
// all come.
bool receiveExactly(int fd, std::size_t size) {
    std::vector<char> buffer(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, buffer.data() + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string waveBytes(std::uint32_t sampleRate, std::uint16_t channels, std::size_t dataBytes) {
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header make 36.
    putLittle(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittle(out, 16, 4);
    putLittle(out, 1, 2); // PCM
    putLittle(out, channels, 2);
    putLittle(out, sampleRate, 4);
    // Bytes a second, widened before multiplying so that a huge rate does not overflow on the way;
    // 44100 in stereo gives 176400. The field keeps the low 32 bits.
    putLittle(out, static_cast<std::uint64_t>(sampleRate) * channels * 2, 4);
    putLittle(out, channels * 2u, 2);
    putLittle(out, 16, 2);
    out += "data";
    putLittle(out, dataBytes, 4);
    out.append(dataBytes, '\0');
    return out;
}

std::string cafBytes(double sampleRate, std::uint32_t channels, std::size_t dataBytes) {
    std::string out = "caff";
    putBig(out, 1, 2);
    putBig(out, 0, 2);
    out += "desc";
    // The description is an 8-byte rate and six 4-byte fields, 32 in all.
    putBig(out, 32, 8);
    putBig(out, std::bit_cast<std::uint64_t>(sampleRate), 8);
    out += "lpcm";
    putBig(out, 0, 4);             // big-endian integers
    putBig(out, 2u * channels, 4); // bytes a packet
    putBig(out, 1, 4);             // frames a packet
    putBig(out, channels, 4);
    putBig(out, 16, 4);
    out += "data";
    // The edit count is part of the chunk's data, so its 4 bytes are included in the size.
    putBig(out, 4 + dataBytes, 8);
    putBig(out, 0, 4); // edit count
    out.append(dataBytes, '\0');
    return out;
}

std::string gzipped(std::string_view bytes) { return deflated(bytes, 15 + 16); }

std::string emptyListsJson(std::size_t count) {
    std::string out;
    // Three bytes an entry is enough, as the first one has no comma: three lists take 10 bytes of
    // the 11 reserved.
    out.reserve(count * 3 + 2);
    out.push_back('[');
    for (std::size_t i = 0; i < count; ++i) out.append(i == 0 ? "[]" : ",[]");
    out.push_back(']');
    return out;
}

std::string blackPng(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig(header, width, 4);
    putBig(header, height, 4);
    header.push_back(1); // bit depth
    header.push_back(0); // grey
    header.append(3, '\0');
    appendPngChunk(png, "IHDR", header);
    // Each row is a filter byte and its pixels packed eight to a byte, rounded up: width 10 takes
    // 3 bytes, 4096 takes 513.
    const std::size_t rowBytes = 1 + (static_cast<std::size_t>(width) + 7) / 8;
    appendPngChunk(png, "IDAT", deflated(std::string(rowBytes * height, '\0'), 15));
    appendPngChunk(png, "IEND", {});
    fixPngChecksums(png);
    return png;
}

void fixPngChecksums(std::string& png) {
    // Chunks start after the 8-byte signature, and each has 12 bytes besides its data: length,
    // type and checksum. A 13-byte header chunk at 8 thus puts the next at 33.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        const std::size_t length =
            (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
        // The loop condition keeps this subtraction from wrapping. A chunk that claims more than
        // is left ends the pass, with it and what follows unchanged.
        if (length > png.size() - at - 12) return;
        // The checksum covers the type and the data but not the length, so it starts 4 bytes in
        // and runs for length + 4.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), static_cast<uInt>(length + 4));
        std::string value;
        putBig(value, crc, 4);
        png.replace(at + 8 + length, 4, value);
        at += 12 + length;
    }
}

std::string progressiveJpeg(std::uint32_t side) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side) * side * 3);
    for (std::uint32_t y = 0, at = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x, at += 3) {
            rgb[at] = static_cast<std::uint8_t>(x ^ y);
            rgb[at + 1] = static_cast<std::uint8_t>(x * 7);
            rgb[at + 2] = static_cast<std::uint8_t>(y * 3);
        }
    // Full-resolution colour keeps the decoder's coefficient store at its largest.
    const auto jpeg = libjpegEncode(rgb, static_cast<int>(side), static_cast<int>(side),
                                    {.quality = 90, .fullColour = true, .progressive = true});
    return std::string(jpeg.begin(), jpeg.end());
}

std::string longPlaylist(std::size_t segments) {
    std::string out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    out.reserve(out.size() + segments * 24 + 16);
    for (std::size_t i = 0; i < segments; ++i) out += "#EXTINF:1,\ns" + std::to_string(i) + ".ts\n";
    out += "#EXT-X-ENDLIST\n";
    return out;
}

namespace {

// The format fills the top two bits and a stream below 64 the rest. Zero there announces a second
// byte holding the stream less 64: format 3 on stream 100 is C0 24. Two bytes reach stream 319,
// and streams start at 2, since 0 and 1 mark the longer forms.
std::string basicHeader(int format, std::uint32_t chunkStream) {
    std::string out;
    if (chunkStream < 64) {
        out.push_back(static_cast<char>((format << 6) | static_cast<int>(chunkStream)));
    } else {
        out.push_back(static_cast<char>(format << 6));
        out.push_back(static_cast<char>(chunkStream - 64));
    }
    return out;
}

} // namespace

std::string rtmpMessageHeader(std::uint32_t chunkStream, std::uint32_t declaredLength, std::uint8_t type,
                              std::uint32_t streamId) {
    std::string out = basicHeader(0, chunkStream);
    putBig(out, 0, 3);
    // Only three bytes wide, so the largest length that can be declared is 16777215.
    putBig(out, declaredLength, 3);
    out.push_back(static_cast<char>(type));
    // The stream id is the one little-endian field in this header.
    putLittle(out, streamId, 4);
    return out;
}

std::string rtmpContinuation(std::uint32_t chunkStream) { return basicHeader(3, chunkStream); }

std::string rtmpChunks(std::uint32_t chunkStream, std::uint8_t type, std::uint32_t streamId, std::string_view payload,
                       std::uint32_t chunkSize) {
    std::string out = rtmpMessageHeader(chunkStream, static_cast<std::uint32_t>(payload.size()), type, streamId);
    // A payload of 300 at chunk size 128 goes out as 128, 128 and 44 bytes with two continuation
    // headers. An empty payload leaves just the full header, and `chunkSize` must be above zero
    // for the loop to advance.
    for (std::size_t at = 0; at < payload.size(); at += chunkSize) {
        if (at > 0) out += rtmpContinuation(chunkStream);
        out.append(payload.substr(at, chunkSize));
    }
    return out;
}

FakeRtmpServer::FakeRtmpServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0)
        throw std::runtime_error("cannot listen on loopback");
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // The address asked for port 0, so the system chose a free one. The socket already listens
    // here, so a client can connect before the thread reaches accept.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // Stored before serving, so that the destructor can shut down a connection the thread is
        // blocked on.
        client_ = client;
        serve(client);
    });
}

FakeRtmpServer::~FakeRtmpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (const int client = client_.load(); client >= 0) ::shutdown(client, SHUT_RDWR);
    // The descriptors are closed only after the join, so the thread never uses a number the system
    // has given to something else.
    thread_.join();
    if (client_ >= 0) ::close(client_);
    ::close(listener_);
}

void FakeRtmpServer::serve(int client) {
    // C0 and C1 in; S0, S1 and S2 out; C2 in.
    if (!receiveExactly(client, 1 + 1536)) return;
    std::string hello(1 + 2 * 1536, '\0');
    hello[0] = 3;
    if (!sendAll(client, hello.data(), hello.size()) || !receiveExactly(client, 1536)) return;
    script_([&](std::string_view bytes) {
        if (!sendAll(client, bytes.data(), bytes.size())) return false;
        // A piece counts only once the socket has taken all of it.
        sent_ += bytes.size();
        return true;
    });
    char scratch[4096];
    // Reading on keeps the connection open after the script, until the client closes or the
    // destructor shuts the socket down.
    while (::recv(client, scratch, sizeof scratch, 0) > 0) {}
}

FakeRtmpServer::Script unfinishedChunksScript(UnfinishedChunks plan) {
    return [plan](const FakeRtmpServer::Send& send) {
        std::string chunkSize;
        putBig(chunkSize, plan.chunkSize, 4);
        // The new size goes out on chunk stream 2 and, at four bytes, fits in one chunk of the
        // default size; the messages follow on streams from 3 up.
        if (!send(rtmpChunks(2, 1, 0, chunkSize))) return;
        const std::string payload(plan.sentBytes, '\0');
        for (int stream = 0; stream < plan.streams; ++stream) {
            const auto chunkStream = static_cast<std::uint32_t>(3 + stream);
            for (std::uint32_t sent = 0; sent < plan.sentBytes;) {
                // With chunk size 4 and 10 bytes to send, the parts are 4, 4 and 2. The message
                // stays unfinished as long as `sentBytes` is below `messageBytes`.
                const std::uint32_t part = std::min(plan.chunkSize, plan.sentBytes - sent);
                const std::string header =
                    sent == 0 ? rtmpMessageHeader(chunkStream, plan.messageBytes, 9, 1) : rtmpContinuation(chunkStream);
                if (!send(header) || !send(std::string_view(payload).substr(sent, part))) return;
                sent += part;
            }
        }
    };
}

} // namespace testsupport
