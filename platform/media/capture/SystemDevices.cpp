/*
 * Finds a camera and a sound input on the machine and turns what they record into the program's
 * own pictures and sound. The two factories probe the system and store a libavdevice format and a
 * device name; open() opens that input and starts a thread, on which run() reads packets, decodes
 * them and delivers BGRA pictures or 48 kHz mono sound. stopping_ is the signal between the
 * threads: close() sets it, run() and FFmpeg's interrupt callback poll it. format_ has no lock, so
 * close() joins the thread before it frees the input.
 */
#include "platform/media/capture/SystemDevices.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Clock.h"
#include "platform/media/codec/AudioConverter.h"
#include "platform/media/codec/FFmpegSupport.h"

namespace media::detail {

namespace {

bool isVideoCaptureNode(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability capability{};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    if (!ok) return false;
    // capabilities covers the whole physical device, device_caps just the node that was opened,
    // when the driver fills it in. A webcam may have a second node for metadata alone; judged by
    // capabilities it would pass as a camera.
    const auto caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

// Looks for signs of a server without connecting: an address in PULSE_SERVER, or the socket under
// the runtime directory, such as /run/user/1000/pulse/native. Empty variables count as unset.
bool soundServerPresent() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", ec)) return true;
    }
    return false;
}

// ALSA names a sound node after its card, device and direction: pcmC0D0c records and matches,
// pcmC0D0p plays and does not. Without /dev/snd the error code leaves the loop nothing to visit,
// and the answer is false.
bool alsaCapturePresent() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("c")) return true;
    }
    return false;
}

} // namespace

std::shared_ptr<SystemCaptureDevice> SystemCaptureDevice::firstCamera() {
    // The numbers may have gaps, so a missing node is skipped and does not end the search.
    for (int index = 0; index < 16; ++index) {
        const std::string path = "/dev/video" + std::to_string(index);
        if (!isVideoCaptureNode(path)) continue;
        // A laptop's built-in camera faces the user: the front camera.
        return std::shared_ptr<SystemCaptureDevice>(new SystemCaptureDevice(
            {MediaType::Video, DeviceType::BuiltInWideAngleCamera, Position::Front, path, "Camera", false}, "video4linux2", path));
    }
    return nullptr;
}

std::shared_ptr<SystemCaptureDevice> SystemCaptureDevice::defaultMicrophone() {
    const char* input = soundServerPresent() ? "pulse" : alsaCapturePresent() ? "alsa" : nullptr;
    if (!input) return nullptr;
    return std::shared_ptr<SystemCaptureDevice>(new SystemCaptureDevice(
        {MediaType::Audio, DeviceType::BuiltInMicrophone, Position::Unspecified, std::string(input) + ":default", "Microphone", false},
        input, "default"));
}

SystemCaptureDevice::SystemCaptureDevice(Description description, std::string inputFormat, std::string inputName)
    : CaptureDevice(std::move(description)), inputFormat_(std::move(inputFormat)), inputName_(std::move(inputName)) {}

// Stopping has to happen here: once this destructor is done, a virtual call no longer reaches this
// class's close(), and destroying a thread that is still joinable ends the program.
SystemCaptureDevice::~SystemCaptureDevice() { stop(); }

int SystemCaptureDevice::interrupted(void* opaque) {
    return static_cast<SystemCaptureDevice*>(opaque)->stopping_.load() ? 1 : 0;
}

std::expected<void, std::string> SystemCaptureDevice::open() {
    if (auto ready = ffmpeg::ensureDevicesInitialized(); !ready) return std::unexpected(ready.error());
    const AVInputFormat* input = av_find_input_format(inputFormat_.c_str());
    if (!input) return std::unexpected("this build cannot read " + inputFormat_ + " devices");
    // Cleared before the input is opened: left true by an earlier close(), it would make the
    // interrupt callback abort the opening.
    stopping_ = false;
    format_ = avformat_alloc_context();
    format_->interrupt_callback = {interrupted, this};
    AVDictionary* options = nullptr;
    // The device's own format is named, so nothing is probed; no other reader may take over.
    av_dict_set(&options, "format_whitelist", inputFormat_.c_str(), 0);
    if (mediaType() == MediaType::Video) {
        const Format wanted = activeFormat();
        av_dict_set(&options, "video_size", (std::to_string(wanted.width) + "x" + std::to_string(wanted.height)).c_str(), 0);
        // The rate is asked for as a whole number: 29.97 becomes 30.
        av_dict_set(&options, "framerate", std::to_string(static_cast<int>(std::lround(wanted.frameRate))).c_str(), 0);
    } else {
        av_dict_set(&options, "sample_rate", "48000", 0);
        av_dict_set(&options, "channels", "1", 0);
    }
    const int r = avformat_open_input(&format_, inputName_.c_str(), input, &options);
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context and set format_ to null, so a
    // later close() finds nothing to free.
    if (r < 0) return std::unexpected("cannot open " + localizedName() + ": " + ffmpeg::errorText(r));
    thread_ = std::thread([this] { run(); });
    return {};
}

void SystemCaptureDevice::close() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (format_) avformat_close_input(&format_);
}

void SystemCaptureDevice::run() {
    if (avformat_find_stream_info(format_, nullptr) < 0 || format_->nb_streams == 0) return;
    AVStream* stream = format_->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return;
    ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(context.get(), stream->codecpar) < 0 || avcodec_open2(context.get(), codec, nullptr) < 0) return;
    auto packet = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    ffmpeg::SwsPtr scaler;
    ffmpeg::AudioConverter converter(48000, 1);
    while (!stopping_) {
        const int r = av_read_frame(format_, packet.get());
        if (r == AVERROR(EAGAIN)) continue;
        // Any other error ends the thread; the input stays open until close().
        if (r < 0) break;
        if (avcodec_send_packet(context.get(), packet.get()) >= 0) {
            while (avcodec_receive_frame(context.get(), frame.get()) >= 0) {
                const double time = core::Clock::current().now();
                if (mediaType() == MediaType::Video) {
                    // sws_getCachedContext returns the context it is given, or frees it and makes
                    // another when the size or pixel format has changed. The pointer is released
                    // first so that the old context is not freed twice.
                    scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                                      static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
                    if (!scaler) continue;
                    auto picture = std::make_shared<VideoFrame>(frame->width, frame->height, time);
                    std::uint8_t* destination[1] = {picture->data()};
                    const int stride[1] = {picture->bytesPerRow()};
                    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, destination, stride);
                    deliver(picture);
                } else if (frame->format == AV_SAMPLE_FMT_S16 && frame->nb_samples > 0) {
                    AudioBuffer buffer;
                    buffer.sampleRate = frame->sample_rate;
                    buffer.channels = frame->ch_layout.nb_channels;
                    // The clock was read after the last sample, while this time belongs to the
                    // first: 480 samples at 48000 Hz put it 0.01 s back.
                    buffer.time = time - static_cast<double>(frame->nb_samples) / std::max(1, frame->sample_rate);
                    const auto* samples = reinterpret_cast<const std::int16_t*>(frame->data[0]);
                    buffer.samples.resize(static_cast<std::size_t>(frame->nb_samples) * buffer.channels);
                    // Maps the 16-bit range to -1 up to just below 1: -32768 gives -1, 16384 gives
                    // 0.5.
                    for (std::size_t i = 0; i < buffer.samples.size(); ++i) buffer.samples[i] = samples[i] / 32768.0f;
                    AudioBuffer mono;
                    mono.time = buffer.time;
                    mono.sampleRate = 48000;
                    mono.channels = 1;
                    converter.convert(buffer, mono.samples);
                    // Nothing comes out while the resampler holds back a short input, or when the
                    // converter refuses the format.
                    if (!mono.samples.empty()) deliver(mono);
                }
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(packet.get());
    }
}

} // namespace media::detail
