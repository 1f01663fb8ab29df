/*
 * Records microphone sound into a file. make() turns away addresses and settings that cannot work,
 * and record() opens the writer before it starts the microphone. Each buffer is converted on the
 * thread that delivers it, then appended on a serial queue, so the file is not written on the
 * microphone's thread. stop() silences the microphone first and queues the finishing of the file
 * behind the last samples, then reports on the main queue. The shared Capture carries writer and
 * queue, so a file can still be finished after its recorder is gone.
 */
#include "platform/media/audio/AudioRecorder.h"

#include <unistd.h>

#include <filesystem>

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/codec/AudioConverter.h"
#include "platform/ui/system/SystemText.h"

namespace media {

namespace {

AudioError failure(const char* chinese, const char* english) { return AudioError{ui::systemText(chinese, english)}; }

// Gives nullopt for a format other than the two known codes; make() turns that into an error, so
// record() can rely on a value here.
std::optional<AudioSettings> audioSettings(const AudioRecorderSettings& s) {
    AudioSettings out;
    if (s.formatID == audioFormatAppleIMA4) out.format = AudioFormat::AppleIMA4;
    else if (s.formatID == audioFormatLinearPCM) out.format = AudioFormat::LinearPCM;
    else return std::nullopt;
    // The rate loses its fraction: 44100.9 becomes 44100. record() gives the converter the same
    // cast, so file and samples agree on the rate.
    out.sampleRate = static_cast<int>(s.sampleRate);
    out.channels = s.numberOfChannels;
    out.bitDepthHint = s.bitDepthHint;
    return out;
}

} // namespace

// One recording: the microphone feeds it on the microphone's thread; the file is written on a
// queue of its own.
struct AudioRecorder::Capture {
    std::shared_ptr<CaptureDevice> microphone;
    std::unique_ptr<AssetWriter> writer;
    std::unique_ptr<ffmpeg::AudioConverter> converter;
    // Being serial, it appends buffers in the order they were delivered and runs the finishing
    // block after them.
    std::shared_ptr<core::DispatchQueue> queue = core::DispatchQueue::makeSerial("media.audio.recorder");
    // Set by the first append that fails; later samples are then skipped and stop() reports an
    // unsuccessful recording.
    bool failed = false; // queue only
};

std::expected<std::shared_ptr<AudioRecorder>, AudioError> AudioRecorder::make(const core::URL& url,
                                                                              AudioRecorderSettings settings) {
    const std::optional<std::string> filePath = url.filePath();
    if (!filePath)
        return std::unexpected(failure("录音地址不是文件地址", "The recording address is not a file address"));
    const std::filesystem::path path = *filePath;
    std::error_code ec;
    // A path ending in a slash has an empty filename, so "/tmp/new/" is refused even when no such
    // folder exists yet. The error_code overload keeps a failed lookup from throwing.
    if (std::filesystem::is_directory(path, ec) || path.filename().empty())
        return std::unexpected(failure("录音地址是文件夹", "The recording address is a folder"));
    const auto folder = path.parent_path();
    // The parent folder must already exist, as nothing here creates it.
    if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
        return std::unexpected(failure("无法写入录音文件夹", "The recording folder cannot be written"));
    const auto format = audioSettings(settings);
    if (!format) return std::unexpected(failure("不支持的录音格式", "The recording format is not supported"));
    if (settings.numberOfChannels <= 0 || !(settings.sampleRate > 0))
        return std::unexpected(failure("录音需要声道和采样率", "A recording needs channels and a sample rate"));
    if (!validate(*format).empty())
        return std::unexpected(failure("不支持的录音设置", "The recording settings are not supported"));
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<AudioRecorder>(new AudioRecorder(url, path.string(), settings));
}

AudioRecorder::AudioRecorder(core::URL url, std::string path, AudioRecorderSettings settings)
    : url_(std::move(url)),
      path_(std::move(path)),
      settings_(settings) {}

// After stop(), recording_ is false and the finishing block is already queued, so nothing is left
// to do here.
AudioRecorder::~AudioRecorder() {
    if (!recording_ || !capture_) return;
    // Released while recording: the file is finished and closed; no one is told.
    capture_->microphone->stop();
    auto capture = capture_;
    // The block owns the Capture, which keeps writer and queue alive after the recorder's members
    // are destroyed. It runs after appends already queued.
    capture->queue->async([capture] {
        if (capture->writer) (void)capture->writer->finishWriting();
        capture->writer.reset();
    });
}

// Measured from the start time by the clock, not from the samples written.
double AudioRecorder::currentTime() const { return recording_ ? core::Clock::current().now() - startedAt_ : 0; }

bool AudioRecorder::record() {
    if (recording_) return false;
    if (!AudioSession::sharedInstance().allowsRecording()) return false;
    // Undetermined is refused as well: record() does not ask the user, so permission has to be
    // requested and answered beforehand.
    if (AudioSession::sharedInstance().recordPermission() != AudioSession::RecordPermission::Granted) return false;
    auto microphone = CaptureDevice::defaultDevice(MediaType::Audio);
    if (!microphone) return false;
    // The comparison is exact: "a.wav" with linear PCM becomes WAVE, while "a.WAV", or "a.wav"
    // with IMA ADPCM, becomes CAF.
    const bool wave = std::filesystem::path(path_).extension() == ".wav" && settings_.formatID == audioFormatLinearPCM;
    auto writer = AssetWriter::make(path_, wave ? AssetWriter::FileType::WAVE : AssetWriter::FileType::CoreAudio,
                                    std::nullopt, audioSettings(settings_));
    if (!writer) return false;

    auto capture = std::make_shared<Capture>();
    capture->microphone = microphone;
    capture->writer = std::move(*writer);
    capture->converter =
        std::make_unique<ffmpeg::AudioConverter>(static_cast<int>(settings_.sampleRate), settings_.numberOfChannels);
    // The Capture owns the microphone and the microphone keeps this handler. A strong pointer in
    // it would close a cycle that lasts until the handler is cleared.
    std::weak_ptr<Capture> weakCapture = capture;
    auto started = microphone->startAudio([weakCapture](const AudioBuffer& buffer) {
        auto capture = weakCapture.lock();
        if (!capture) return;
        std::vector<float> samples;
        // The converter is used only inside this handler, and the device runs its handler under a
        // lock, so the converter needs none of its own.
        capture->converter->convert(buffer, samples);
        if (samples.empty()) return;
        capture->queue->async([capture, samples = std::move(samples)] {
            if (capture->failed || !capture->writer) return;
            if (!capture->writer->appendAudio(samples)) capture->failed = true;
        });
    });
    if (!started) {
        // The writer goes first, then its file, so a microphone that fails to start leaves no
        // empty recording behind.
        capture->writer.reset();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        return false;
    }
    // The members are set only once the microphone runs, so each earlier return leaves the
    // recorder idle.
    capture_ = std::move(capture);
    startedAt_ = core::Clock::current().now();
    recording_ = true;
    return true;
}

void AudioRecorder::stop() {
    if (!recording_) return;
    recording_ = false;
    auto capture = std::move(capture_);
    // What the microphone holds up to now belongs to the recording.
    capture->microphone->flush();
    // Once this returns the handler is not called again, so no samples can be queued behind the
    // finishing block below.
    capture->microphone->stop();
    std::weak_ptr<AudioRecorder> weakSelf = weak_from_this();
    auto delegate = delegate_;
    capture->queue->async([capture, weakSelf, delegate] {
        // The checks stop at the first failure: after a failed append, finishWriting() is not
        // called and ok is false.
        bool ok = !capture->failed && capture->writer && capture->writer->finishWriting().has_value();
        capture->writer.reset(); // closes the file
        core::DispatchQueue::main().async([weakSelf, delegate, ok] {
            // Both are held weakly, so a pending report prolongs neither life; if either is gone,
            // no one is told.
            auto self = weakSelf.lock();
            auto listener = delegate.lock();
            if (self && listener) listener->audioRecorderDidFinishRecording(*self, ok);
        });
    });
}

} // namespace media
