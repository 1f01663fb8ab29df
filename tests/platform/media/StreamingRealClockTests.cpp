// Publishing on the real clock: the camera and the microphone deliver from their own threads at
// their own pace, as on a phone, so ordering faults the manual clock hides show here. Each test is
// bounded in time and skips where nginx or its RTMP module is missing.

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URL.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/playback/Player.h"
#include "platform/media/streaming/MediaMixer.h"
#include "platform/media/streaming/RTMPConnection.h"
#include "platform/media/streaming/RTMPStream.h"
#include "support/InstalledDependency.h"
#include "support/NginxRtmpServer.h"
#include "support/TempHome.h"

using media::CaptureDevice;
using media::MediaType;
using media::StreamingError;
using media::StreamingResult;

namespace {

constexpr double publishedFrameRate = 15;

// One track of a recording as FFmpeg reads it back.
struct RecordedTrack {
    int packets = 0;
    double first = 0;
    double last = 0;
    double packetDuration = 0;
    std::vector<double> times; // each packet's presentation time, in order
    double duration() const { return packets ? last - first + packetDuration : 0; }
    // The shortest and the longest time between one packet and the next.
    std::pair<double, double> gaps() const {
        std::pair<double, double> range{0, 0};
        for (std::size_t i = 1; i < times.size(); ++i) {
            const double gap = times[i] - times[i - 1];
            range = i == 1 ? std::pair{gap, gap} : std::pair{std::min(range.first, gap), std::max(range.second, gap)};
        }
        return range;
    }
};

std::map<AVMediaType, RecordedTrack> readTracks(const std::filesystem::path& path) {
    std::map<AVMediaType, RecordedTrack> tracks;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return tracks;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            const AVStream* stream = format->streams[packet->stream_index];
            RecordedTrack& track = tracks[stream->codecpar->codec_type];
            const double time = static_cast<double>(packet->pts) * av_q2d(stream->time_base);
            if (track.packets++ == 0) track.first = time;
            track.last = std::max(track.last, time);
            track.times.push_back(time);
            if (packet->duration > 0)
                track.packetDuration = static_cast<double>(packet->duration) * av_q2d(stream->time_base);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    for (auto& [type, track] : tracks) std::ranges::sort(track.times);
    return tracks;
}

class StreamingRealClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        mediatest::beginRealClockCapture();
        camera = media::TestPatternCamera::make();
        camera->setActiveFormat({160, 120, publishedFrameRate});
        CaptureDevice::installTestVideoSource(camera);
    }
    void TearDown() override {
        CaptureDevice::installTestVideoSource(nullptr);
        mediatest::endRealClockCapture();
    }

    static StreamingResult await(const std::function<void(media::StreamingCompletion)>& operation,
                                 double seconds = 20) {
        std::optional<StreamingResult> result;
        operation([&](StreamingResult r) { result = std::move(r); });
        if (!mediatest::waitUntil([&] { return result.has_value(); }, seconds))
            return std::unexpected(StreamingError::make(StreamingError::Code::TimedOut, "the test waited in vain"));
        return *result;
    }
    // Runs the main loop (the devices' timers among it) until `pictures` more pictures were sent.
    void publishPictures(std::uint64_t pictures) {
        const std::uint64_t target = stream->statistics().videoFramesSent + pictures;
        ASSERT_TRUE(mediatest::waitUntil([&] { return stream->statistics().videoFramesSent >= target; }, 30))
            << stream->statistics().videoFramesSent << " of " << target << " pictures sent";
    }

    // Camera and microphone attached and capturing, the connection open and the stream published.
    void goLive(const testsupport::NginxRtmpServer& server, const std::string& key) {
        mixer = media::MediaMixer::make();
        ASSERT_TRUE(
            await([&](auto done) { mixer->attachVideo(CaptureDevice::defaultDevice(MediaType::Video), done); }));
        ASSERT_TRUE(
            await([&](auto done) { mixer->attachAudio(CaptureDevice::defaultDevice(MediaType::Audio), done); }));
        bool running = false;
        mixer->startRunning([&] { running = true; });
        ASSERT_TRUE(mediatest::waitUntil([&] { return running; }));
        ASSERT_NO_FATAL_FAILURE(publish(server, key));
    }
    // A connection and a stream of their own, published under `key`, for the running mixer.
    void publish(const testsupport::NginxRtmpServer& server, const std::string& key) {
        connection = media::RTMPConnection::make();
        stream = media::RTMPStream::make(connection);
        stream->setVideoSettings({160, 120, publishedFrameRate, 300'000, 1});
        stream->setAudioSettings({media::AudioFormat::AAC, 44100, 2, 64'000, 16});
        mixer->addOutput(stream);
        auto connected = await([&](auto done) { connection->connect(server.rtmpURL(), done); });
        ASSERT_TRUE(connected) << connected.error().description << server.logs();
        auto published = await([&](auto done) { stream->publish(key, done); });
        ASSERT_TRUE(published) << published.error().description << server.logs();
    }

    testsupport::TempHome home;
    std::shared_ptr<media::TestPatternCamera> camera;
    std::shared_ptr<media::MediaMixer> mixer;
    std::shared_ptr<media::RTMPConnection> connection;
    std::shared_ptr<media::RTMPStream> stream;
};

#define REQUIRE_RUNNING_NGINX(server)                                                                                  \
    ORV_SKIP_UNLESS_INSTALLED(testsupport::NginxRtmpServer::unavailableReason());                                      \
    ASSERT_TRUE((server).isRunning()) << (server).failure()

// What nginx recorded keeps the times the camera and the microphone gave their pictures and sound
// (the media clock), however late the machine let their threads run: every picture and sound frame
// sent is there, a picture 1/15 s after the one before unless pictures were dropped between them,
// and the sound without gaps unless some was dropped. Whether publishing keeps up with real time
// without dropping is a matter of speed, measured in bench/MediaBench.cpp (BM_PublishCPUBesideFFmpeg,
// BM_LongBroadcastIntoNginx).
TEST_F(StreamingRealClockTest, CameraAndMicrophoneAreRecordedWithTheirTiming) {
    testsupport::NginxRtmpServer server;
    REQUIRE_RUNNING_NGINX(server);
    ASSERT_NO_FATAL_FAILURE(goLive(server, "real-clock"));
    ASSERT_NO_FATAL_FAILURE(publishPictures(3 * publishedFrameRate)); // three seconds' worth
    ASSERT_EQ(stream->readyState(), media::RTMPStream::ReadyState::Publishing) << "publishing stopped on its own";
    auto unpublished = await([&](auto done) { stream->publish(std::nullopt, done); });
    ASSERT_TRUE(unpublished) << unpublished.error().description;
    const media::RTMPStream::Statistics sent = stream->statistics();
    ASSERT_TRUE(await([&](auto done) { connection->close(done); }));
    bool stopped = false;
    mixer->stopRunning([&] { stopped = true; });
    ASSERT_TRUE(mediatest::waitUntil([&] { return stopped; }));

    // What nginx recorded, read back once it holds every picture sent.
    std::map<AVMediaType, RecordedTrack> tracks;
    ASSERT_TRUE(mediatest::waitUntil(
        [&] {
            tracks = readTracks(server.recordingPath("real-clock"));
            return tracks[AVMEDIA_TYPE_VIDEO].packets >= static_cast<int>(sent.videoFramesSent);
        },
        10))
        << tracks[AVMEDIA_TYPE_VIDEO].packets << " of " << sent.videoFramesSent << " pictures recorded\n"
        << server.logs();
    const RecordedTrack& video = tracks[AVMEDIA_TYPE_VIDEO];
    const RecordedTrack& audio = tracks[AVMEDIA_TYPE_AUDIO];
    EXPECT_EQ(video.packets, static_cast<int>(sent.videoFramesSent));
    EXPECT_EQ(audio.packets, static_cast<int>(sent.audioFramesSent));
    ASSERT_GT(audio.packets, 0) << "no sound was recorded";

    // Times are written in whole milliseconds.
    constexpr double rounding = 0.0015;
    const double picture = 1 / publishedFrameRate;
    const auto [shortestPicture, longestPicture] = video.gaps();
    EXPECT_NEAR(shortestPicture, picture, rounding);
    EXPECT_LE(longestPicture, (1 + static_cast<double>(sent.videoFramesDropped)) * picture + rounding);
    const double soundFrame = 1024.0 / 44100; // an AAC frame
    const auto [shortestSound, longestSound] = audio.gaps();
    EXPECT_NEAR(shortestSound, soundFrame, rounding);
    EXPECT_LE(longestSound, (1 + static_cast<double>(sent.audioFramesDropped)) * soundFrame + rounding);
}

TEST_F(StreamingRealClockTest, TheServerGoingAwayIsToldToTheOwnerOnce) {
    testsupport::NginxRtmpServer server;
    REQUIRE_RUNNING_NGINX(server);
    ASSERT_NO_FATAL_FAILURE(goLive(server, "dropped"));
    std::vector<StreamingError::Code> connectionLost, publishingStopped;
    connection->setConnectionLostHandler([&](const StreamingError& error) { connectionLost.push_back(error.code); });
    stream->setPublishingStoppedHandler([&](const StreamingError& error) { publishingStopped.push_back(error.code); });
    ASSERT_NO_FATAL_FAILURE(publishPictures(publishedFrameRate));

    server.stop();
    ASSERT_TRUE(mediatest::waitUntil([&] { return !connectionLost.empty() && !publishingStopped.empty(); }, 15))
        << "connection told " << connectionLost.size() << " times, stream " << publishingStopped.size() << " times";
    // The devices go on capturing; nothing more is told.
    const std::uint64_t captured = camera->framesDelivered();
    ASSERT_TRUE(mediatest::waitUntil([&] { return camera->framesDelivered() >= captured + publishedFrameRate / 2; }));
    EXPECT_EQ(connectionLost, std::vector{StreamingError::Code::ConnectionLost});
    EXPECT_EQ(publishingStopped, std::vector{StreamingError::Code::ConnectionLost});
    EXPECT_FALSE(connection->isConnected());
    EXPECT_EQ(stream->readyState(), media::RTMPStream::ReadyState::Initialized);

    // Unpublishing now says what happened, once; closing still works.
    auto unpublished = await([&](auto done) { stream->publish(std::nullopt, done); });
    ASSERT_FALSE(unpublished);
    EXPECT_EQ(unpublished.error().code, StreamingError::Code::ConnectionLost);
    EXPECT_TRUE(await([&](auto done) { stream->close(done); }));
    EXPECT_TRUE(await([&](auto done) { connection->close(done); }));
    EXPECT_EQ(connectionLost.size(), 1u);
}

TEST_F(StreamingRealClockTest, ABroadcastThatComesBackUnderTheSameKeyPlaysOnInTheRoom) {
    // The anchor's connection drops and the broadcast comes back under the same key: nginx marks a
    // discontinuity in the room's HLS, where the new connection's times start again from zero. A
    // viewer's player plays what it has, waits, and plays the new broadcast from its first pictures
    // on, its time moving on from where it waited.
    testsupport::NginxRtmpServer server;
    REQUIRE_RUNNING_NGINX(server);
    ASSERT_NO_FATAL_FAILURE(goLive(server, "back"));
    ASSERT_NO_FATAL_FAILURE(publishPictures(3 * publishedFrameRate));
    auto player = media::Player::make(*core::URL::parse(server.hlsURL("back")));
    ASSERT_TRUE(mediatest::waitUntil([&] { return player->status() != media::Player::Status::Unknown; }, 30))
        << server.logs();
    ASSERT_EQ(player->status(), media::Player::Status::ReadyToPlay) << player->errorText();
    struct Shown {
        std::uint32_t number;
        double time;
    };
    std::vector<Shown> shown;
    player->addFrameObserver([&](const media::VideoFramePtr& frame) {
        if (auto number = frame ? media::TestPattern::frameNumber(*frame) : std::nullopt)
            shown.push_back({*number, player->currentTime()});
    });
    player->play();
    ASSERT_TRUE(mediatest::waitUntil(
        [&] { return player->timeControlStatus() == media::Player::TimeControlStatus::Playing; }, 30));

    // Dropped: the player plays what was sent and waits.
    auto unpublished = await([&](auto done) { stream->publish(std::nullopt, done); });
    ASSERT_TRUE(unpublished) << unpublished.error().description;
    ASSERT_TRUE(await([&](auto done) { connection->close(done); }));
    bool removed = false;
    mixer->removeOutput(stream, [&] { removed = true; });
    ASSERT_TRUE(mediatest::waitUntil([&] { return removed; }));
    ASSERT_TRUE(mediatest::waitUntil(
        [&] { return player->timeControlStatus() == media::Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate; },
        30))
        << "at " << player->currentTime() << " s, " << player->errorText();
    const double waitedAt = player->currentTime();

    // Back under the same key; the camera numbers its pictures on from where it is.
    ASSERT_NO_FATAL_FAILURE(publish(server, "back"));
    const auto resumedFrom = static_cast<std::uint32_t>(camera->framesDelivered());
    const std::uint32_t secondsIn = resumedFrom + 2 * static_cast<std::uint32_t>(publishedFrameRate);
    ASSERT_TRUE(mediatest::waitUntil([&] { return !shown.empty() && shown.back().number >= secondsIn; }, 60))
        << "last picture " << (shown.empty() ? 0 : shown.back().number) << ", the broadcast came back at "
        << resumedFrom << "; at " << player->currentTime() << " s, waited at " << waitedAt << " s; "
        << player->errorText();
    EXPECT_EQ(player->status(), media::Player::Status::ReadyToPlay);
    // The new broadcast from its start, each picture at a time after the wait that grows with its
    // place in the broadcast.
    const auto first =
        std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.number >= resumedFrom; });
    ASSERT_NE(first, shown.end());
    EXPECT_LT(first->number, resumedFrom + publishedFrameRate) << "the new broadcast's start was skipped";
    for (auto s = first; s != shown.end(); ++s) {
        EXPECT_GE(s->time, waitedAt + (s->number - first->number) / publishedFrameRate - 0.5)
            << "picture " << s->number << " shown at " << s->time << " s";
    }
}

} // namespace
