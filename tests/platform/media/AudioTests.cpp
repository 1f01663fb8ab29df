/*
 * These tests drive recording, playback and the shared sound output with a hand-moved clock and a
 * synthetic microphone, so times can be checked exactly without waiting for real sound. The
 * fixture first permits the microphone and activates a recording session; a test then makes a file
 * or bytes, runs a recorder or player over them, and steps time with `advance` and `drain`. Finish
 * notices collect in a counter that the tests compare before and after each step. Files are also
 * read back through FFmpeg, so the recorder is not judged by its own report. The last test needs
 * no fixture, but relies on no output channel being open when it begins.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "MediaTestSupport.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/TestPattern.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/AudioRecorder.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/ui/images/Image.h"
#include "support/HostileInputs.h"
#include "support/ManualClockTest.h"
#include "support/MediaFixtures.h"
#include "support/TempHome.h"

using media::AudioPlayer;
using media::AudioRecorder;
using media::AudioRecorderSettings;
using media::AudioSession;
using media::CaptureDevice;
using media::MediaType;
using mediatest::waitUntil;

namespace {

// One entry is added per notice, so the size shows how often a finish was reported and the value
// how it ended. Several players may share one counter; their notices then mix in order of arrival.
struct FinishCounter final : media::AudioRecorderDelegate, media::AudioPlayerDelegate {
    void audioRecorderDidFinishRecording(AudioRecorder&, bool successfully) override {
        recordings.push_back(successfully);
    }
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) override { playbacks.push_back(successfully); }
    std::vector<bool> recordings;
    std::vector<bool> playbacks;
};

// The sound track of a file as FFmpeg reads it: the test checks the bytes written.
struct SoundFile {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int channels = 0;
    int sampleRate = 0;
    double duration = 0;
};

// Gives nullopt when the file cannot be opened, its streams cannot be probed, or it holds anything
// but exactly one stream. A second track therefore fails the caller's check instead of going
// unnoticed.
std::optional<SoundFile> readSoundFile(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<SoundFile> out;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        const AVCodecParameters* p = format->streams[0]->codecpar;
        // FFmpeg counts the container's duration in units of AV_TIME_BASE, a million to the
        // second: 1,900,000 becomes 1.9. The cast comes before the division, which would otherwise
        // drop the fraction.
        out = SoundFile{p->codec_id, p->ch_layout.nb_channels, p->sample_rate,
                        static_cast<double>(format->duration) / AV_TIME_BASE};
    }
    // Reached whether or not probing succeeded, so the opened context is released on both paths. A
    // failed open has already freed it.
    avformat_close_input(&format);
    return out;
}

// A second of silence written by FFmpeg's own muxer and encoder, for formats the app itself never
// writes (MP3, raw AAC); false when this FFmpeg lacks the encoder.
bool writeSilence(const std::filesystem::path& path, const char* muxer, const char* encoderName) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) return false;
    AVFormatContext* format = nullptr;
    avformat_alloc_output_context2(&format, nullptr, muxer, path.c_str());
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->sample_rate = 44100;
    av_channel_layout_default(&encoder->ch_layout, 1);
    // Taking the first sample format the encoder lists avoids a conversion step. The silence below
    // is written to suit whichever format that is.
    encoder->sample_fmt = codec->sample_fmts[0];
    encoder->bit_rate = 64000;
    encoder->time_base = {1, 44100};
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0;
    AVStream* stream = avformat_new_stream(format, nullptr);
    // Copied after the encoder is opened, because opening may fill in extra data that the muxer
    // needs for its header.
    avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    ok =
        ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // An encoder with a fixed frame size reports it here once opened; one that accepts any size
    // reports 0 and is given 1024 samples at a time.
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    for (int start = 0; ok && start <= 44100; start += frameSize) {
        AVFrame* send = nullptr;
        if (start < 44100) {
            // Clears the fields along with the buffer, which is why sample count, format and
            // layout are set again for each frame. The encoder may still hold its own reference to
            // the previous buffer.
            av_frame_unref(frame);
            frame->nb_samples = frameSize;
            frame->format = encoder->sample_fmt;
            av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
            av_frame_get_buffer(frame, 0);
            av_samples_set_silence(frame->data, 0, frameSize, 1, encoder->sample_fmt);
            frame->pts = start;
            send = frame;
        }
        avcodec_send_frame(encoder, send);
        // One frame sent can yield no packet or several, so packets are taken until the encoder
        // has none ready.
        while (avcodec_receive_packet(encoder, packet) >= 0) {
            // Writing the header may have changed the stream's time base, so timestamps are
            // converted from the encoder's units instead of being assumed equal.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            // The muxer takes over the packet's data and leaves the packet blank, so the same one
            // can be filled again.
            av_interleaved_write_frame(format, packet);
        }
    }
    // A trailer may follow only a header that was written, and `ok` stays false if opening or the
    // header failed.
    if (ok) av_write_trailer(format);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    // Freeing the format context does not close its output file, so that is done first, and only
    // if the file was opened.
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

// A path that cannot be opened, an empty one included, gives an empty vector and no error; callers
// notice when the player refuses the bytes.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AudioTest : public testsupport::ManualClockTest {
protected:
    // Builds the state in which recording is allowed. The synthetic device setting is written
    // every time because one test below turns it off.
    void SetUp() override {
        testsupport::ManualClockTest::SetUp();
        core::UserDefaults::standard().setBool(CaptureDevice::syntheticDevicesKey, true);
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Authorized);
        AudioSession::sharedInstance().reset();
        // The result is truthy when the session refuses, as the voice chat check further down
        // shows, so success is asserted with ASSERT_FALSE.
        ASSERT_FALSE(AudioSession::sharedInstance().setCategory(AudioSession::Category::PlayAndRecord));
        ASSERT_FALSE(AudioSession::sharedInstance().setActive(true));
    }
    // The authorization override and the session are shared by the whole program, so both are put
    // back before the base class takes down its part.
    void TearDown() override {
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, std::nullopt);
        AudioSession::sharedInstance().reset();
        testsupport::ManualClockTest::TearDown();
    }

    core::URL fileURL(const std::string& name) const { return core::URL::fileURL((home.path() / name).string()); }

    // 1.9 s of the tone microphone as the voice tool records it: IMA ADPCM, 44.1 kHz, mono.
    std::filesystem::path recordVoice(FinishCounter& counter) {
        auto recorder =
            AudioRecorder::make(fileURL("voice_1712345678.123456.caf"), {media::audioFormatAppleIMA4, 44100, 1, 16});
        EXPECT_TRUE(recorder) << (recorder ? "" : recorder.error().description);
        // ASSERT macros cannot be used in a function that returns a value. An empty path tells the
        // caller instead that no recording was made.
        if (!recorder) return {};
        // The counter belongs to the caller, usually on its stack, so the deleter does nothing.
        // The counter must outlive the recorder, which is local to this function.
        auto delegate = std::shared_ptr<FinishCounter>(&counter, [](FinishCounter*) {});
        (*recorder)->setDelegate(delegate);
        EXPECT_TRUE((*recorder)->record());
        EXPECT_TRUE((*recorder)->isRecording());
        EXPECT_FALSE((*recorder)->record()); // already recording
        advance(1.9);
        // Time comes from the manual clock, so the position is expected to match to a billionth of
        // a second.
        EXPECT_NEAR((*recorder)->currentTime(), 1.9, 1e-9);
        (*recorder)->stop();
        (*recorder)->stop();
        // Stop was called twice in a row: the second call must be harmless, and the caller that
        // counts notices checks that it adds none.
        EXPECT_FALSE((*recorder)->isRecording());
        EXPECT_EQ((*recorder)->currentTime(), 0);
        // The finish notice need not have arrived when `stop` returns, so it is awaited before the
        // path is handed out.
        EXPECT_TRUE(waitUntil([&] { return !counter.recordings.empty(); }));
        return home.path() / "voice_1712345678.123456.caf";
    }

    // A second of the tone as linear PCM in a WAVE file.
    std::vector<std::uint8_t> toneWave(double seconds) const {
        // The name is the same for every call, so a later call replaces the file. Callers keep
        // only the returned bytes and are not affected.
        const auto path = home.path() / "tone.wav";
        auto writer = media::AssetWriter::make(path, media::AssetWriter::FileType::WAVE, std::nullopt,
                                               media::AudioSettings{media::AudioFormat::LinearPCM, 22050, 2, 0, 16});
        EXPECT_TRUE(writer);
        // Frames are rounded down to a whole number before being doubled for two interleaved
        // channels: 0.5 s gives 11,025 frames and 22,050 floats. Doubling first could leave half a
        // frame.
        std::vector<float> samples(static_cast<std::size_t>(seconds * 22050) * 2);
        media::ToneGenerator().fill(samples.data(), samples.size() / 2, 2, 22050, 0);
        EXPECT_TRUE((*writer)->appendAudio(samples));
        EXPECT_TRUE((*writer)->finishWriting());
        // Destroys the writer before the file is read, so that it no longer has any hold on the
        // file.
        writer->reset();
        return bytesOf(path);
    }

    // Google Test builds a new fixture for each test, so each has its own home and names such as
    // `tone.wav` can recur without clashing.
    testsupport::TempHome home;
};

TEST_F(AudioTest, RecordsTheClockedMicrophoneIntoIMA4CAFAndTellsOnce) {
    FinishCounter counter;
    const auto file = recordVoice(counter);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(counter.recordings, std::vector<bool>{true});
    const auto sound = readSoundFile(file);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->codec, AV_CODEC_ID_ADPCM_IMA_QT);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->sampleRate, 44100);
    // The tolerance leaves room for whole packets. Apple's IMA ADPCM packs 64 samples at a time,
    // so 83,790 samples need 1,310 packets, which hold 83,840 samples or about 1.901 s.
    EXPECT_NEAR(sound->duration, 1.9, 0.01);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u); // the owner's alone
    // Gives a second notice time to surface, so the count below shows that two stops led to one
    // report.
    advance(1.0);
    drain();
    EXPECT_EQ(counter.recordings.size(), 1u);
}

TEST_F(AudioTest, RecordingIsRefusedWithoutPermissionMicrophoneOrARecordingCategory) {
    // Made while everything is permitted and then reused, so each refusal below comes from
    // `record` looking at the conditions when it is called.
    auto recorder = *AudioRecorder::make(fileURL("refused.caf"), {media::audioFormatAppleIMA4, 44100, 1, 16});
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"denied",
         [] { CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Denied); }},
        {"not asked yet",
         [] { CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::NotDetermined); }},
        {"playback only", [] { AudioSession::sharedInstance().setCategory(AudioSession::Category::Playback); }},
        {"microphone busy", [] {}},
    };
    auto microphone = CaptureDevice::defaultDevice(MediaType::Audio);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // This case has no arrange step because the microphone must be both started before the
        // attempt and stopped after it, which the loop does itself.
        const bool busy = std::string(c.name) == "microphone busy";
        if (busy) {
            ASSERT_TRUE(microphone->startAudio([](const media::AudioBuffer&) {}));
        }
        EXPECT_FALSE(recorder->record());
        EXPECT_FALSE(recorder->isRecording());
        if (busy) microphone->stop();
        // Both settings are restored after every case, so the next one meets a single obstacle and
        // cannot pass because of the one before.
        CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Authorized);
        AudioSession::sharedInstance().setCategory(AudioSession::Category::PlayAndRecord);
    }
    // Without a microphone at all (the machine's own is used when synthetic devices are off).
    core::UserDefaults::standard().setBool(CaptureDevice::syntheticDevicesKey, false);
    // On a machine with a real microphone recording might well start, so the refusal is checked
    // only where no device is found.
    if (!CaptureDevice::defaultDevice(MediaType::Audio)) {
        EXPECT_FALSE(recorder->record());
    }
    // The session's permission is the microphone's.
    EXPECT_EQ(AudioSession::sharedInstance().recordPermission(), AudioSession::RecordPermission::Granted);
    // A restricted microphone has no counterpart of its own here: the session reports it as
    // denied.
    CaptureDevice::setAuthorizationOverride(MediaType::Audio, media::AuthorizationStatus::Restricted);
    EXPECT_EQ(AudioSession::sharedInstance().recordPermission(), AudioSession::RecordPermission::Denied);
    std::optional<bool> answer;
    AudioSession::sharedInstance().requestRecordPermission([&](bool granted) { answer = granted; });
    // This tests that the optional is still empty, not that the answer was no: the callback must
    // not run inside the request. After the drain it must hold a value, and that value must be
    // false.
    EXPECT_FALSE(answer);
    drain();
    EXPECT_EQ(answer, false);
    // A mode for recording needs a category that records.
    EXPECT_TRUE(
        AudioSession::sharedInstance().setCategory(AudioSession::Category::Playback, AudioSession::Mode::VoiceChat));
    // A refused change must leave the earlier category in force, not apply half of the request.
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::Category::PlayAndRecord);
}

TEST_F(AudioTest, RecorderRefusesAddressesAndSettingsItCannotUse) {
    // The folder really exists, so the first case fails because its address names a folder. The
    // `missing` folder is never created.
    std::filesystem::create_directories(home.path() / "folder");
    struct Case {
        const char* name;
        std::string url;
        AudioRecorderSettings settings;
    } cases[] = {
        {"a folder", fileURL("folder").absoluteString(), {media::audioFormatAppleIMA4, 44100, 1, 16}},
        {"not a file address", "https://example.invalid/voice.caf", {media::audioFormatAppleIMA4, 44100, 1, 16}},
        {"a missing folder",
         fileURL("missing/voice.caf").absoluteString(),
         {media::audioFormatAppleIMA4, 44100, 1, 16}},
        {"unknown format", fileURL("voice.caf").absoluteString(), {media::fourCharCode("abcd"), 44100, 1, 16}},
        {"no channels", fileURL("voice.caf").absoluteString(), {media::audioFormatAppleIMA4, 44100, 0, 16}},
        {"no rate", fileURL("voice.caf").absoluteString(), {media::audioFormatAppleIMA4, 0, 1, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The address is unwrapped unchecked, so every case must be one that parses, the https one
        // included; the refusal has to come from the recorder.
        auto recorder = AudioRecorder::make(*core::URL::parse(c.url), c.settings);
        ASSERT_FALSE(recorder);
        EXPECT_FALSE(recorder.error().description.empty());
        EXPECT_EQ(recorder.error().description.find("voice"), std::string::npos); // never names the file
    }
}

TEST_F(AudioTest, PlayersEndOnTimePauseKeepThePlaceAndSeek) {
    FinishCounter recorded;
    const auto voice = bytesOf(recordVoice(recorded));
    auto counter = std::make_shared<FinishCounter>();

    auto first = AudioPlayer::make(voice);
    ASSERT_TRUE(first);
    EXPECT_NEAR((*first)->duration(), 1.9, 0.01);
    auto second = AudioPlayer::make(toneWave(1.0));
    ASSERT_TRUE(second);
    EXPECT_NEAR((*second)->duration(), 1.0, 0.01);
    // Plain references into the two results, which own the players and so must stay in scope to
    // the end of the test.
    auto& a = **first;
    auto& b = **second;
    a.setDelegate(counter);
    b.setDelegate(counter);

    // Two at once, each to its own end.
    ASSERT_TRUE(a.prepareToPlay());
    ASSERT_TRUE(a.play());
    ASSERT_TRUE(b.play());
    EXPECT_TRUE(a.isPlaying());
    drain();
    // Both started at 0, with lengths of 1.9 s and 1.0 s. The steps reach 0.95, 1.05, 1.85 and
    // 1.95, so each end is approached from just before and then passed.
    advance(0.95);
    EXPECT_TRUE(counter->playbacks.empty());
    advance(0.1);
    EXPECT_EQ(counter->playbacks, std::vector<bool>{true}); // the second, a second long
    EXPECT_FALSE(b.isPlaying());
    // A player that reached its end keeps its position there, unlike the recorder, whose time
    // returns to 0 on stopping.
    EXPECT_NEAR(b.currentTime(), 1.0, 0.01);
    advance(0.8);
    EXPECT_EQ(counter->playbacks.size(), 1u);
    advance(0.1);
    EXPECT_EQ(counter->playbacks.size(), 2u);
    EXPECT_FALSE(a.isPlaying());

    // Sent somewhere else, a player waits there until the sound at that place is decoded, and its
    // time stands still meanwhile; on a busy machine that can outlast the wait inside
    // setCurrentTime. Nudges the clock until the time moves on, and says where it then is.
    const auto runningFrom = [&](double place) -> std::optional<double> {
        if (!waitUntil(
                [&] {
                    advance(0.001);
                    return a.currentTime() > place + 1e-9;
                },
                60))
            return std::nullopt;
        return a.currentTime();
    };

    // Pausing keeps the place; playing goes on from there.
    a.setCurrentTime(0.2);
    EXPECT_NEAR(a.currentTime(), 0.2, 1e-6);
    ASSERT_TRUE(a.play());
    // The exact moment of resuming depends on decoding, so it is measured, and later positions are
    // checked against it: from 0.201, half a second more must give 0.701.
    const std::optional<double> resumed = runningFrom(0.2);
    ASSERT_TRUE(resumed);
    EXPECT_LT(*resumed, 0.3);
    advance(0.5);
    EXPECT_NEAR(a.currentTime(), *resumed + 0.5, 1e-6);
    a.pause();
    // Paused time must not count: the clock moves a full second and the position stays where it
    // was.
    advance(1.0);
    EXPECT_NEAR(a.currentTime(), *resumed + 0.5, 1e-6);
    EXPECT_FALSE(a.isPlaying());
    // Seeking while playing, then on to the end (1.9) at the right moment.
    ASSERT_TRUE(a.play());
    a.setCurrentTime(1.5);
    EXPECT_TRUE(a.isPlaying());
    const std::optional<double> sought = runningFrom(1.5);
    ASSERT_TRUE(sought);
    // Keeps the next step at more than 0.05 s. A start later than 1.85 would ask the clock to go
    // backwards.
    ASSERT_LT(*sought, 1.8);
    // Brings the position to 1.85 whatever the start was: from 1.501 the step is 0.349. The next
    // 0.1 then crosses the end at 1.9.
    advance(1.85 - *sought);
    EXPECT_EQ(counter->playbacks.size(), 2u);
    advance(0.1);
    EXPECT_EQ(counter->playbacks.size(), 3u);
}

TEST_F(AudioTest, OpensTheSoundFormatsItPromisesAndPlaysThemToTheirEnd) {
    // Writes one second of mono tone, 44,100 samples, and closes the writer before returning, so
    // the path names a finished file.
    auto write = [&](const char* name, media::AssetWriter::FileType type, media::AudioFormat format) {
        const auto path = home.path() / name;
        auto writer =
            media::AssetWriter::make(path, type, std::nullopt, media::AudioSettings{format, 44100, 1, 64'000, 16});
        EXPECT_TRUE(writer) << name;
        std::vector<float> samples(44100);
        media::ToneGenerator().fill(samples.data(), samples.size(), 1, 44100, 0);
        EXPECT_TRUE((*writer)->appendAudio(samples));
        EXPECT_TRUE((*writer)->finishWriting());
        writer->reset();
        return path;
    };
    struct Case {
        const char* name;
        // Empty when `writeSilence` found no usable encoder; the loop passes over such a case
        // instead of failing it.
        std::filesystem::path file;
        double tolerance = 0.06; // how far from a second the file's own length may be
    } cases[] = {
        {"CAF, IMA ADPCM",
         write("tone-ima.caf", media::AssetWriter::FileType::CoreAudio, media::AudioFormat::AppleIMA4)},
        {"CAF, PCM", write("tone-pcm.caf", media::AssetWriter::FileType::CoreAudio, media::AudioFormat::LinearPCM)},
        {"WAVE", write("tone.wav", media::AssetWriter::FileType::WAVE, media::AudioFormat::LinearPCM)},
        {"MPEG-4 audio", write("tone.m4a", media::AssetWriter::FileType::MPEG4, media::AudioFormat::AAC)},
        {"AAC", writeSilence(home.path() / "silence.aac", "adts", "aac") ? home.path() / "silence.aac"
                                                                         : std::filesystem::path()},
        // The MP3 encoder keeps back its last frames at the flush: the file holds a little less.
        {"MP3",
         writeSilence(home.path() / "silence.mp3", "mp3", "libmp3lame") ? home.path() / "silence.mp3"
                                                                        : std::filesystem::path(),
         0.1},
    };
    auto counter = std::make_shared<FinishCounter>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file.empty()) continue; // this FFmpeg cannot write it
        auto player = AudioPlayer::make(bytesOf(c.file));
        ASSERT_TRUE(player) << player.error().description;
        const double duration = (*player)->duration();
        EXPECT_NEAR(duration, 1.0, c.tolerance);
        (*player)->setDelegate(counter);
        // The counter is shared by all cases, so each compares with the count at its own start.
        const auto before = counter->playbacks.size();
        ASSERT_TRUE((*player)->play());
        drain();
        // Uses the length the player reports, not the nominal second, since padding can shift it.
        // A length of 1.02 is checked at 0.97, where it must still be playing, and at 1.07, where
        // it must have ended.
        advance(duration - 0.05);
        EXPECT_EQ(counter->playbacks.size(), before);
        advance(0.1);
        EXPECT_EQ(counter->playbacks.size(), before + 1);
    }
}

TEST_F(AudioTest, BytesThatAreNoSoundAreRefused) {
    const std::string html =
        "<!DOCTYPE html><html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>";
    std::vector<std::uint8_t> garbage(4096);
    // A fixed formula keeps the bytes the same on every run, so a failure can be repeated. For i =
    // 1, 7919 shifted right by three is 989, whose low byte is 221.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    // This becomes a well-formed PNG, so its refusal has to rest on the lack of sound and not on
    // damaged bytes.
    const auto picture = media::TestPattern::frame(32, 32, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"an error page", {html.begin(), html.end()}},
        {"garbage", garbage},
        {"a picture", ui::Image::fromPixels(picture->pixels())->pngData()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = AudioPlayer::make(c.bytes);
        ASSERT_FALSE(player);
        EXPECT_FALSE(player.error().description.empty());
    }
}

TEST_F(AudioTest, SoundAtAnAbsurdRateOrWithTooManyChannelsIsRefusedAndTheBoundsArePlayed) {
    auto bytes = [](const std::string& file) { return std::vector<std::uint8_t>(file.begin(), file.end()); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // The cases stand on both sides of each limit: 7999 Hz is refused and 8000 Hz plays, 8
        // channels play and 9 are refused, and 192 kHz plays while 384 kHz does not. A changed
        // limit needs its pair changed too.
        bool plays;
    } cases[] = {
        // Resampled to the output, a 2 Hz file makes 24,000 samples of each one it holds.
        {"CAF at 2.07 Hz", bytes(testsupport::cafBytes(2.07, 1, 32 * 1024)), false},
        {"WAVE at 2 Hz", bytes(testsupport::waveBytes(2, 1, 32 * 1024)), false},
        {"WAVE at 7999 Hz", bytes(testsupport::waveBytes(7999, 1, 32 * 1024)), false},
        {"WAVE at 384 kHz", bytes(testsupport::waveBytes(384000, 1, 32 * 1024)), false},
        {"WAVE with 9 channels", bytes(testsupport::waveBytes(48000, 9, 32 * 1024)), false},
        {"WAVE at 8 kHz", bytes(testsupport::waveBytes(8000, 1, 32 * 1024)), true},
        {"CAF at 192 kHz, 8 channels", bytes(testsupport::cafBytes(192000, 8, 32 * 1024)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = AudioPlayer::make(c.bytes);
        // Compares both ways, so a bounded file wrongly refused fails just as an absurd one
        // wrongly accepted does.
        ASSERT_EQ(player.has_value(), c.plays);
        if (!c.plays) continue;
        EXPECT_TRUE((*player)->prepareToPlay());
        EXPECT_GT((*player)->duration(), 0);
    }
}

TEST_F(AudioTest, AReleasedPlayerFallsSilentAndReportsNothing) {
    auto counter = std::make_shared<FinishCounter>();
    // Taken as a baseline, so the check concerns this player's channel alone and does not assume
    // that no other is open.
    const std::size_t channelsBefore = media::AudioOutput::openChannelCount();
    {
        auto player = *AudioPlayer::make(toneWave(0.5));
        player->setDelegate(counter);
        ASSERT_TRUE(player->play());
        drain();
        // Stops at 0.2 s of a 0.5 s sound, so the player is released in the middle of playing. The
        // full second afterwards would pass its end and expose a late notice.
        advance(0.2);
        EXPECT_GT(media::AudioOutput::openChannelCount(), channelsBefore);
    }
    EXPECT_EQ(media::AudioOutput::openChannelCount(), channelsBefore); // silent at once
    advance(1.0);
    drain();
    EXPECT_TRUE(counter->playbacks.empty());
}

// A device that counts its starts and stops; `startable` decides whether it starts.
struct CountedDevice final : media::AudioOutput::Device {
    // Kept apart from the device and shared with the test, because the output takes ownership of
    // the device and may destroy it before the counts are read.
    struct Counts {
        int starts = 0;
        int stops = 0;
    };
    CountedDevice(std::shared_ptr<Counts> counts, bool startable) : counts(std::move(counts)), startable(startable) {}
    // The pull function is ignored, so no sound is ever drawn through this device; only starts and
    // stops matter.
    bool start(Pull) override {
        ++counts->starts;
        return startable;
    }
    void stop() override { ++counts->stops; }
    std::shared_ptr<Counts> counts;
    bool startable;
};

// Opening the sound output waits for the first sound: installing a device starts nothing, the
// first channel starts it once, and one that cannot start leaves the program without a device.
TEST(AudioOutputTest, TheDeviceStartsWithTheFirstChannelAndOnlyOnce) {
    // The output is shared by the whole program. A channel left open would start the device as
    // soon as it is installed, and the check for zero starts would fail for a reason that lies
    // elsewhere.
    ASSERT_EQ(media::AudioOutput::openChannelCount(), 0u) << "a channel of an earlier test is still open";
    auto counts = std::make_shared<CountedDevice::Counts>();
    media::AudioOutput::installDevice(std::make_unique<CountedDevice>(counts, true));
    EXPECT_TRUE(media::AudioOutput::hasDevice());
    EXPECT_EQ(counts->starts, 0);
    {
        auto first = media::AudioOutput::openChannel();
        auto second = media::AudioOutput::openChannel();
        EXPECT_EQ(counts->starts, 1);
    }
    media::AudioOutput::installDevice(nullptr);
    // Both channels have closed by now. However the stop came about, there must have been just one
    // once the device is removed.
    EXPECT_EQ(counts->stops, 1);
    EXPECT_FALSE(media::AudioOutput::hasDevice());

    // Never started: nothing to stop.
    auto unused = std::make_shared<CountedDevice::Counts>();
    media::AudioOutput::installDevice(std::make_unique<CountedDevice>(unused, true));
    media::AudioOutput::installDevice(nullptr);
    EXPECT_EQ(unused->starts, 0);
    EXPECT_EQ(unused->stops, 0);

    // Sound already playing when a device comes moves to it at once.
    auto playing = std::make_shared<CountedDevice::Counts>();
    auto channel = media::AudioOutput::openChannel();
    media::AudioOutput::installDevice(std::make_unique<CountedDevice>(playing, true));
    EXPECT_EQ(playing->starts, 1);
    media::AudioOutput::installDevice(nullptr);
    // Closed before the failing device is installed, so that opening `silent` is what tries to
    // start it, not the installation.
    channel.reset();

    // A device that cannot start is given up once; later channels do not retry it.
    auto failing = std::make_shared<CountedDevice::Counts>();
    media::AudioOutput::installDevice(std::make_unique<CountedDevice>(failing, false));
    auto silent = media::AudioOutput::openChannel();
    EXPECT_FALSE(media::AudioOutput::hasDevice());
    auto another = media::AudioOutput::openChannel();
    EXPECT_EQ(failing->starts, 1);
    // A device whose start failed counts as never started, so giving it up must not call `stop`.
    EXPECT_EQ(failing->stops, 0);
    media::AudioOutput::installDevice(nullptr);
}

} // namespace
