// Publishing on the real clock: the camera and the microphone deliver from their own threads at
// their own pace, as on a phone, so ordering faults the manual clock hides show here. Each test is
// bounded in time and skips where nginx or its RTMP module is missing.

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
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
#include "support/MockBackend.h"
#include "support/NginxRtmpServer.h"
#include "support/TempHome.h"

using media::CaptureDevice;
using media::MediaType;
using media::StreamingError;
using media::StreamingResult;
using testsupport::MockReply;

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

// The test-pattern camera behind a device that writes down the time of each picture it gives: the
// media clock a recording must keep.
class TimedCamera final : public CaptureDevice {
public:
    static std::shared_ptr<TimedCamera> make() { return std::shared_ptr<TimedCamera>(new TimedCamera); }
    ~TimedCamera() override { stop(); }
    void setActiveFormat(Format format) override {
        CaptureDevice::setActiveFormat(format);
        camera_->setActiveFormat(format);
    }
    // The times of the pictures given since the last start, in order.
    std::vector<double> times() const {
        std::lock_guard lock(mutex_);
        return times_;
    }

protected:
    std::expected<void, std::string> open() override {
        {
            std::lock_guard lock(mutex_);
            times_.clear();
        }
        // The camera hands over nothing once stopped (close), so `this` outlives every picture.
        return camera_->startVideo([this](const media::VideoFramePtr& frame) {
            {
                std::lock_guard lock(mutex_);
                times_.push_back(frame->time());
            }
            deliver(frame);
        });
    }
    void close() override { camera_->stop(); }

private:
    TimedCamera()
        : CaptureDevice({MediaType::Video, DeviceType::BuiltInWideAngleCamera, Position::Front, "test.camera.timed",
                         "Timed Camera", true}) {}

    std::shared_ptr<media::TestPatternCamera> camera_ = media::TestPatternCamera::make();
    mutable std::mutex mutex_;
    std::vector<double> times_;
};

// How few of the pictures `given` (their times on the camera's clock) inside the span of a
// recording are missing from it, where every time `recorded` (counted from the recording's first)
// is the time of a picture given, counted from one of them; none when no picture given fits so.
std::optional<std::size_t> fewestMissing(const std::vector<double>& given, const std::vector<double>& recorded,
                                         double rounding) {
    std::optional<std::size_t> fewest;
    if (recorded.empty()) return fewest;
    for (std::size_t first = 0; first < given.size(); ++first) {
        std::size_t at = first;
        bool fits = true;
        for (const double time : recorded) {
            const double wanted = given[first] + (time - recorded.front());
            while (at < given.size() && given[at] < wanted - rounding) ++at;
            if (at == given.size() || given[at] > wanted + rounding) {
                fits = false;
                break;
            }
            ++at;
        }
        if (!fits) continue;
        const std::size_t missing = at - first - recorded.size();
        if (!fewest || missing < *fewest) fewest = missing;
    }
    return fewest;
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
// sent is there, each picture at the time the camera gave it, with none the camera gave missing
// but those the stream dropped, and the sound without gaps unless some was dropped. A camera whose
// thread runs late gives fewer pictures (it skips those it had no time to make), so the gaps
// between pictures follow the camera's, not a fixed rate. Whether publishing keeps up with real
// time without dropping is a matter of speed, measured in bench/MediaBench.cpp
// (BM_PublishCPUBesideFFmpeg, BM_LongBroadcastIntoNginx).
TEST_F(StreamingRealClockTest, CameraAndMicrophoneAreRecordedWithTheirTiming) {
    testsupport::NginxRtmpServer server;
    REQUIRE_RUNNING_NGINX(server);
    const auto timed = TimedCamera::make();
    timed->setActiveFormat({160, 120, publishedFrameRate});
    CaptureDevice::installTestVideoSource(timed);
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
    const std::vector<double> given = timed->times();
    const std::optional<std::size_t> missing = fewestMissing(given, video.times, rounding);
    ASSERT_TRUE(missing) << "a picture was recorded at a time the camera gave none (" << given.size()
                         << " pictures given, " << video.packets << " recorded)";
    EXPECT_LE(*missing, sent.videoFramesDropped) << "pictures the camera gave were lost without being dropped";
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

// The live catch-up rows of the stream shape table (PlayerStreamShapeTests.cpp) against nginx as
// scripts/run starts it for going live, its fragments and its playlist's length read from the
// script. A viewer joins once nginx lists three fragments, through a proxy in front of nginx that
// can stall the playlist (answer it as it was, for 8 s or 20 s, while the broadcast goes on); or
// the broadcast drops and comes back under the same key after longer than the playlist lasts. The
// viewer's player plays on with the pictures of the broadcast after the break, none shown twice,
// waiting once at most after its first picture.
struct BroadcastBreak {
    const char* name;
    double stallSeconds; // 0: the broadcast drops instead, for the playlist's length and two fragments
};
void PrintTo(const BroadcastBreak& broadcastBreak, std::ostream* out) { *out << broadcastBreak.name; }

class NginxCatchUpTest : public StreamingRealClockTest, public ::testing::WithParamInterface<BroadcastBreak> {};

TEST_P(NginxCatchUpTest, AViewerPlaysOnWithWhatIsSentAfterTheBreak) {
    const auto options = testsupport::NginxRtmpServer::asScriptsRunGoesLive();
    ASSERT_TRUE(options) << "scripts/run sets no hls_fragment and hls_playlist_length";
    testsupport::NginxRtmpServer server(*options);
    REQUIRE_RUNNING_NGINX(server);
    ASSERT_NO_FATAL_FAILURE(goLive(server, "catch-up"));
    const auto fragmentsListed = [&] {
        const auto playlist = server.fetch("/hls/catch-up.m3u8");
        std::size_t count = 0;
        for (auto at = playlist ? playlist->find("#EXTINF") : std::string::npos; at != std::string::npos;
             at = playlist->find("#EXTINF", at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(mediatest::waitUntil([&] { return fragmentsListed() >= 3; }, 60)) << server.logs();

    // The proxy: everything goes on to nginx, but the playlist stalls when told to. What its thread
    // reads is made before it, so that it stops before that goes.
    const std::string nginx = "http://127.0.0.1:" + std::to_string(server.httpPort());
    std::mutex playlistMutex;
    std::string lastPlaylist;
    bool stalled = false;
    testsupport::MockBackend proxy;
    proxy.onUnrouted([&](const testsupport::RecordedRequest& request) {
        const bool playlist = request.path.ends_with(".m3u8");
        if (playlist) {
            std::lock_guard lock(playlistMutex);
            if (stalled) return MockReply::text(lastPlaylist, 200, "application/vnd.apple.mpegurl");
        }
        MockReply reply = testsupport::MockBackend::forward(nginx, request);
        if (playlist && reply.status / 100 == 2) { // nginx answers FFmpeg's range with 206
            std::lock_guard lock(playlistMutex);
            lastPlaylist = reply.body;
        }
        return reply;
    });
    auto player = media::Player::make(*core::URL::parse(proxy.origin() + "/hls/catch-up.m3u8"));
    ASSERT_TRUE(mediatest::waitUntil([&] { return player->status() != media::Player::Status::Unknown; }, 30))
        << server.logs();
    ASSERT_EQ(player->status(), media::Player::Status::ReadyToPlay) << player->errorText();
    mediatest::PlayerWatch watch;
    watch.follow(*player);
    player->play();
    ASSERT_TRUE(mediatest::waitUntil(
        [&] { return watch.lastFrame && player->timeControlStatus() == media::Player::TimeControlStatus::Playing; },
        30))
        << player->errorText();
    const std::size_t firstPicture = watch.changes.size() - 1;
    ASSERT_TRUE(mediatest::waitUntil([&] { return player->currentTime() >= 1; }, 30));

    const BroadcastBreak broadcastBreak = GetParam();
    const double fragment = options->hlsFragmentSeconds;
    if (broadcastBreak.stallSeconds > 0) {
        {
            std::lock_guard lock(playlistMutex);
            stalled = true;
        }
        mediatest::waitUntil([] { return false; }, broadcastBreak.stallSeconds); // the stall itself
        std::lock_guard lock(playlistMutex);
        stalled = false;
    } else {
        bool removed = false;
        mixer->removeOutput(stream, [&] { removed = true; });
        ASSERT_TRUE(mediatest::waitUntil([&] { return removed; }));
        auto unpublished = await([&](auto done) { stream->publish(std::nullopt, done); });
        ASSERT_TRUE(unpublished) << unpublished.error().description;
        ASSERT_TRUE(await([&](auto done) { connection->close(done); }));
        mediatest::waitUntil([] { return false; }, options->hlsPlaylistSeconds + 2 * fragment); // the gap itself
        ASSERT_NO_FATAL_FAILURE(publish(server, "catch-up"));
    }
    const std::uint32_t atTheEnd = watch.lastFrame.value_or(0);

    // A picture after the last one shown comes, and playback goes on for six seconds: within what
    // a stall may still cost (the detector's bound past the target duration), the cushion of three
    // fragments, and room for a loaded machine.
    const double moveOn = 6;
    const double bound = (fragment + 10) + 3 * fragment + moveOn + 30;
    const auto playedOn = mediatest::waitUntilPlayedOn(*player, watch, atTheEnd, moveOn, bound);
    const bool movedOn = playedOn.happened;
    std::printf("[nginx catch-up] %-22s %s: next picture after %.1f s; %.0f s played in %.1f s (bound %.0f s), %d "
                "waits after the first picture\n",
                broadcastBreak.name, movedOn ? "played on" : "stuck", playedOn.nextPicture, moveOn, playedOn.seconds,
                bound, watch.waitsSince(firstPicture));
    EXPECT_TRUE(movedOn) << "last picture " << watch.lastFrame.value_or(0) << ", " << atTheEnd
                         << " when the break ended; at " << player->currentTime() << " s, " << player->errorText()
                         << "\n"
                         << server.logs();
    EXPECT_EQ(watch.failures, 0) << player->errorText();
    EXPECT_TRUE(mediatest::eachShownOnceInOrder(watch.shown));
    EXPECT_LE(watch.waitsSince(firstPicture), 1);
}

INSTANTIATE_TEST_SUITE_P(Breaks, NginxCatchUpTest,
                         ::testing::Values(BroadcastBreak{"Stall8s", 8}, BroadcastBreak{"Stall20s", 20},
                                           BroadcastBreak{"GapLongerThanPlaylist", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
