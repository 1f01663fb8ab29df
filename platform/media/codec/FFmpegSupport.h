#pragma once

// Internal to platform/media: small helpers around FFmpeg that every media source shares. The
// FFmpeg headers themselves stay in the sources; this header only forward-declares its types.

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace core {
class OnDemandLibraries;
}

namespace media::ffmpeg {

// FFmpeg's libraries are opened on first use, not linked (FFmpegEntryPoints.cpp): the codecs,
// formats and converters, and apart from them the capture devices' formats, which bring in many
// more libraries and only capture needs.
core::OnDemandLibraries& codecLibraries();
core::OnDemandLibraries& deviceLibraries();

// Opens the libraries and sets them up, once per process (networking, FFmpeg's own console
// output turned off: its lines can carry addresses and stream keys, so the layer writes its own,
// redacted lines; and its allocations capped at maxAllocationBytes). Every way into media calls it
// first and reports its error, which names the library that could not be opened.
std::expected<void, std::string> ensureInitialized();
// The same, with the capture devices' input formats registered as well.
std::expected<void, std::string> ensureDevicesInitialized();

// The most FFmpeg allocates in one piece. Its readers size some buffers by what a file claims (a
// 120-byte WAVE file whose tag list claims 2 GiB had it allocate and clear 2 GiB before refusing
// the file); past this such a claim fails as out of memory at once. Well above any frame, packet
// or buffer that media here holds (a 4096 x 4096 picture of four bytes a pixel is 64 MiB).
inline constexpr std::size_t maxAllocationBytes = std::size_t{64} << 20;

// The file formats FFmpeg may read, by its demuxers' names, named before it probes
// (`format_whitelist`), so that no other reader ever parses what comes in. Sound: CAF, WAVE, MP3,
// AAC, MPEG-4 audio (the mov demuxer, named "mov,mp4,m4a,..."), Ogg, FLAC and AIFF, the formats
// the audio player takes.
inline constexpr const char* soundFormats = "caf,wav,mp3,aac,mov,mp4,m4a,ogg,flac,aiff";
// What a player reads from an address: HLS playlists and what their segments hold (MPEG-TS,
// fragmented MPEG-4, AAC, MP3), MPEG-4 and FLV files and streams, and the sound formats.
inline constexpr const char* streamFormats = "hls,mpegts,mov,mp4,m4a,flv,caf,wav,mp3,aac,ogg,flac,aiff";

// FFmpeg's text for an error code.
std::string errorText(int code);

// FFmpeg says that a server's certificate was refused (not trusted, or made for another host) only
// in its log, which is otherwise silenced. A thread that watches hears of it: from the call on,
// whether any secure connection opened on this thread had its certificate refused.
void watchCertificateRefusals();
bool certificateRefusedOnThisThread();

struct FrameDeleter { void operator()(AVFrame* frame) const; };
struct PacketDeleter { void operator()(AVPacket* packet) const; };
struct CodecContextDeleter { void operator()(AVCodecContext* context) const; };
struct SwsDeleter { void operator()(SwsContext* context) const; };
struct SwrDeleter { void operator()(SwrContext* context) const; };

using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;

FramePtr makeFrame();
PacketPtr makePacket();

// An address FFmpeg is asked to open without the wrappers that only decorate another address
// ("crypto+http://...", "crypto:http://..."): the address that is read.
std::string_view innerAddress(std::string_view url);
// The scheme of that address, lower-cased.
std::string innerScheme(std::string_view url);
// True for http and https addresses: the only ones a player, or a playlist it reads, may open.
bool isWebAddress(std::string_view url);

// Sound is taken at 8 to 192 kHz with 1 to 8 channels. A rate far below that turns each sample
// into thousands when it is resampled (a file that claims 2 Hz would take gigabytes), and no sound
// a phone plays has more channels than a 7.1 layout.
inline constexpr int minimumSampleRate = 8000;
inline constexpr int maximumSampleRate = 192000;
inline constexpr int maximumChannels = 8;
bool isSoundFormatInBounds(int sampleRate, int channels);
// Sound is resampled this many input frames at a time, so that one conversion's output stays small
// however long the frame it comes from.
inline constexpr int resampleSliceFrames = 4096;

} // namespace media::ffmpeg
