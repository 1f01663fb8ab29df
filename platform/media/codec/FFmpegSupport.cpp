/*
 * Opens FFmpeg's libraries on demand, sets them up once per process, and gives the media sources
 * owning pointers, error texts and checks on addresses and sound formats. ensureInitialized() has
 * to succeed before other FFmpeg work; it installs a log callback that prints nothing. That
 * callback shares two per-thread flags with the certificate functions, so a thread starts
 * watching, opens its connection and then asks for the outcome, all on the same thread. The
 * address helpers build on one another: wrappers are stripped first, then the scheme is read, then
 * it is compared with the web schemes.
 */
#include "platform/media/codec/FFmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavdevice/version_major.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/core/OnDemandLibraries.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace media::ffmpeg {

namespace {

// Per thread, because FFmpeg calls the log callback on whichever thread logs: a refusal met by one
// connection's thread does not show up on another's.
thread_local bool watchingCertificates = false;
thread_local bool certificateRefused = false;

// Prints nothing; on a thread that watches, notes the TLS layer's errors about a certificate.
void silentLog(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg's levels grow as messages matter less, so a level above AV_LOG_ERROR is a warning or
    // chatter. Once a refusal is noted, later lines can add nothing.
    if (!watchingCertificates || certificateRefused || level > AV_LOG_ERROR || !context || !format) return;
    // An FFmpeg logging context is a struct whose first member points to its AVClass, which is
    // what this cast reads.
    const AVClass* type = *static_cast<const AVClass* const*>(context);
    if (!type) return;
    const char* name = type->item_name ? type->item_name(context) : type->class_name;
    if (!name || std::strcmp(name, "tls") != 0) return;
    // A longer line is cut to 511 characters, and a word beyond that is not found.
    char line[512];
    va_list copy;
    // Formatting uses up a va_list, so it works on a copy and leaves the caller's list as it was.
    va_copy(copy, arguments);
    std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    if (::strcasestr(line, "certificate")) certificateRefused = true;
}

// The major number comes from the headers this was compiled with, so the library opened has the
// struct layouts the code expects: "avutil" with major N gives "libavutil.so.N".
std::string soname(const char* library, int major) { return "lib" + std::string(library) + ".so." + std::to_string(major); }

std::string unavailableText(const std::string& why) { return "the media libraries cannot be opened: " + why; }

} // namespace

core::OnDemandLibraries& codecLibraries() {
    // In the order they depend on one another.
    // Never destroyed, like the libraries themselves: a media thread may still call in while the
    // process exits.
    static auto* libraries = new core::OnDemandLibraries(
        {soname("avutil", LIBAVUTIL_VERSION_MAJOR), soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
         soname("swscale", LIBSWSCALE_VERSION_MAJOR), soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
         soname("avformat", LIBAVFORMAT_VERSION_MAJOR)});
    return *libraries;
}

core::OnDemandLibraries& deviceLibraries() {
    static auto* libraries = new core::OnDemandLibraries({soname("avdevice", LIBAVDEVICE_VERSION_MAJOR)});
    return *libraries;
}

std::expected<void, std::string> ensureInitialized() {
    // A failure returns before the once flag is touched. Otherwise the setup calls would reach
    // only the entry points' failure answers, and the flag would be spent without anything having
    // been set up.
    if (const auto& opened = codecLibraries().open(); !opened) return std::unexpected(unavailableText(opened.error()));
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback(silentLog);
        av_max_alloc(maxAllocationBytes);
        avformat_network_init();
    });
    return {};
}

std::expected<void, std::string> ensureDevicesInitialized() {
    // The codec libraries come first, since avdevice is built on them; the once flag here is
    // separate, so devices can be registered long after the first setup.
    if (auto ready = ensureInitialized(); !ready) return ready;
    if (const auto& opened = deviceLibraries().open(); !opened) return std::unexpected(unavailableText(opened.error()));
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
    return {};
}

// The buffer starts zeroed, so the text is empty, not garbage, when av_strerror cannot be reached
// and writes nothing.
std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

// Call it before opening the connection; calling it again forgets an earlier refusal.
void watchCertificateRefusals() {
    watchingCertificates = true;
    certificateRefused = false;
}

bool certificateRefusedOnThisThread() { return certificateRefused; }

// FFmpeg's free functions take the pointer's address and set it to null; here that clears only the
// parameter's copy. sws_freeContext takes the pointer itself.
void FrameDeleter::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void CodecContextDeleter::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void SwsDeleter::operator()(SwsContext* context) const { sws_freeContext(context); }
void SwrDeleter::operator()(SwrContext* context) const { swr_free(&context); }

// Null when the allocation fails or the libraries cannot be opened, so callers must check.
FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

// Strips one wrapper per round, in any letter case: "Crypto+crypto:http:x" becomes
// "crypto:http:x", then "http:x". Something must follow the seven characters, so a bare "crypto:"
// comes back whole. The result points into the caller's text and must not outlive it.
std::string_view innerAddress(std::string_view url) {
    for (;;) {
        std::string_view rest = url;
        if (rest.size() > 7) {
            std::string prefix(rest.substr(0, 7));
            std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
            if (prefix == "crypto+" || prefix == "crypto:") {
                url = rest.substr(7);
                continue;
            }
        }
        return url;
    }
}

// Empty when there is no colon, nothing before it, or a character no scheme may hold:
// "crypto:HTTPS:x" gives "https", while "a/b:c" gives nothing because of the slash.
std::string innerScheme(std::string_view url) {
    url = innerAddress(url);
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

bool isWebAddress(std::string_view url) {
    const std::string scheme = innerScheme(url);
    return scheme == "http" || scheme == "https";
}

// Both ends count as in bounds: 8000 and 192000 pass, 7999 does not, and zero or negative channels
// fail.
bool isSoundFormatInBounds(int sampleRate, int channels) {
    return sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate && channels >= 1 && channels <= maximumChannels;
}

} // namespace media::ffmpeg
