#include "platform/media/codec/FFmpegSupport.h"

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/version_major.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <mutex>

namespace media::ffmpeg {

namespace {

void silentLog(void*, int, const char*, va_list) {}

// The capture devices' input formats (video4linux2, ALSA...) come from libavdevice, opened here
// rather than linked: it brings in a few dozen libraries that start-up would otherwise map. Without
// it, opening a device fails with FFmpeg's own "no such input format".
void registerDevices() {
    const std::string name = "libavdevice.so." + std::to_string(LIBAVDEVICE_VERSION_MAJOR);
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using RegisterAll = void (*)();
    if (auto registerAll = reinterpret_cast<RegisterAll>(::dlsym(library, "avdevice_register_all"))) registerAll();
}

} // namespace

void ensureInitialized() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback(silentLog);
        avformat_network_init();
        registerDevices();
    });
}

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

void FrameDeleter::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void CodecContextDeleter::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void SwsDeleter::operator()(SwsContext* context) const { sws_freeContext(context); }
void SwrDeleter::operator()(SwrContext* context) const { swr_free(&context); }

FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

std::string innerScheme(std::string_view url) {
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
        break;
    }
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

bool isSoundFormatInBounds(int sampleRate, int channels) {
    return sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate && channels >= 1 && channels <= maximumChannels;
}

} // namespace media::ffmpeg
