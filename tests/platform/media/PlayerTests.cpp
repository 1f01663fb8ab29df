#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "MediaTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/TestPattern.h"
#include "platform/media/playback/Player.h"
#include "platform/ui/system/SystemText.h"
#include "support/HostileInputs.h"
#include "support/LayoutCheck.h"
#include "support/ManualClockTest.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "support/TempHome.h"

using media::Player;
using media::PlayerItem;
using media::TestPattern;
using mediatest::waitBuffered;
using mediatest::waitUntil;
using testsupport::MockReply;

namespace {

constexpr double fps = 15;
// The middle of picture n, so that rounding of time stamps never decides which picture shows.
double middleOf(int n) { return (n + 0.5) / fps; }

// What a player shows while this lives: the numbers of its pictures as they are shown, and how
// often its item plays to its end.
class Watched {
public:
    explicit Watched(Player& player) : player_(player) {
        endToken_ = core::NotificationCenter::defaultCenter().addObserver(
            media::playerItemDidPlayToEndTimeNotification, player.currentItem().get(),
            [this](const core::Notification&) { ++ends; });
        frameToken_ = player.addFrameObserver([this](const media::VideoFramePtr& frame) {
            if (auto number = frame ? TestPattern::frameNumber(*frame) : std::nullopt) shown.push_back(*number);
        });
    }
    ~Watched() {
        core::NotificationCenter::defaultCenter().removeObserver(endToken_);
        player_.removeObserver(frameToken_);
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    int ends = 0;
    std::vector<std::uint32_t> shown;

private:
    Player& player_;
    core::NotificationCenter::ObserverToken endToken_ = 0;
    Player::ObserverToken frameToken_ = 0;
};

class PlayerTest : public testsupport::ManualClockTest {
protected:
    std::shared_ptr<Player> playMovie(media::AssetWriter::FileType type = media::AssetWriter::FileType::HLS,
                                      const std::string& name = "movie.m3u8") {
        testsupport::writeTestMovie(home.path(), name, type);
        const std::string base = testsupport::serveFolder(backend, home.path());
        auto player = Player::make(*core::URL::parse(base + name));
        EXPECT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; })) << "never became ready";
        return player;
    }

    static std::optional<std::uint32_t> shownFrame(const Player& player) {
        if (!player.currentFrame()) return std::nullopt;
        return TestPattern::frameNumber(*player.currentFrame());
    }

    void moveTo(Player& player, double time) {
        ASSERT_TRUE(waitBuffered(player, time + 0.1));
        advance(time - player.currentTime());
    }

    testsupport::TempHome home;
    testsupport::MockBackend backend;
};

TEST_F(PlayerTest, PlaysOnDemandHLSOnTheClockPausesResumesAndEnds) {
    auto player = playMovie();
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    auto& item = *player->currentItem();
    ASSERT_TRUE(item.duration());
    EXPECT_NEAR(*item.duration(), 3.0, 0.1);
    EXPECT_EQ(item.presentationSize(), (core::Size{96, 64}));
    EXPECT_TRUE(item.hasVideo());
    EXPECT_TRUE(item.hasAudio());
    EXPECT_FALSE(item.isLive());
    // Ready and paused: the first picture is shown and time stands still.
    EXPECT_EQ(shownFrame(*player), 0u);
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Paused);

    Watched watched(*player);
    const int& ends = watched.ends;

    player->play();
    drain();
    EXPECT_EQ(player->rate(), 1);
    moveTo(*player, middleOf(14));
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Playing);
    EXPECT_NEAR(player->currentTime(), middleOf(14), 1e-6);
    EXPECT_EQ(shownFrame(*player), 14u);

    player->pause();
    drain();
    advance(1.0);
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Paused);
    EXPECT_NEAR(player->currentTime(), middleOf(14), 1e-6);
    EXPECT_EQ(shownFrame(*player), 14u);

    player->play();
    drain();
    moveTo(*player, middleOf(22));
    EXPECT_EQ(shownFrame(*player), 22u);

    ASSERT_TRUE(waitUntil([&] { return item.isPlaybackLikelyToKeepUp() && mediatest::bufferedEnd(*player) >= 2.99; }));
    advance(2.0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Paused);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_NEAR(player->currentTime(), *item.duration(), 0.1);
    EXPECT_EQ(shownFrame(*player), 44u);
    advance(1.0);
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayerTest, SeekShowsThePictureAtTheTargetAndSupersedesAnEarlierSeek) {
    auto player = playMovie();
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    std::vector<bool> outcomes;
    player->seek(1.0, [&](bool finished) { outcomes.push_back(finished); });
    player->seek(middleOf(30), [&](bool finished) { outcomes.push_back(finished); });
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
    EXPECT_NEAR(player->currentTime(), middleOf(30), 1e-6);
    EXPECT_EQ(shownFrame(*player), 30u);

    // Playing on from there, and back to the start after the end.
    player->play();
    drain();
    moveTo(*player, middleOf(36));
    EXPECT_EQ(shownFrame(*player), 36u);
    bool back = false;
    player->seek(0, [&](bool finished) { back = finished; });
    ASSERT_TRUE(waitUntil([&] { return back; }));
    EXPECT_EQ(shownFrame(*player), 0u);
}

TEST_F(PlayerTest, SeeksToTheStartOfMediaWhosePicturesStartAfterItsSound) {
    // ffmpeg's HLS of pictures without B-frames, as our own encoder makes them: the sound starts
    // at 1.400 s and the pictures a little later, and FFmpeg refuses a seek before the pictures'
    // first time stamp.
    testsupport::TestMovie movie;
    movie.seconds = 4;
    testsupport::writeFFmpegMovie(home.path(), "movie.m3u8",
                                  {"-c:v", "libx264", "-bf", "0", "-g", "15", "-c:a", "aac", "-f", "hls", "-hls_time",
                                   "1", "-hls_playlist_type", "vod"},
                                  movie);
    auto player = Player::make(*core::URL::parse(testsupport::serveFolder(backend, home.path()) + "movie.m3u8"));
    ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    player->play();
    drain();
    moveTo(*player, middleOf(25));
    for (const double target : {0.0, 0.01, -1.0}) {
        SCOPED_TRACE(target);
        std::optional<bool> finished;
        player->seek(target, [&](bool done) { finished = done; });
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); })) << "the seek never completed";
        EXPECT_TRUE(*finished);
        EXPECT_EQ(shownFrame(*player), 0u);
        EXPECT_NEAR(player->currentTime(), std::max(target, 0.0), 1e-6);
        // Where the pictures start is where the demuxer is sent, not to the start of the sound,
        // which it refuses: it is not opened again from the start instead.
        EXPECT_EQ(backend.requests("GET", "/media/movie.m3u8").size(), 1u) << "opened again for the seek";
        // It plays on from there.
        moveTo(*player, middleOf(20));
        EXPECT_EQ(shownFrame(*player), 20u);
        EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Playing);
    }
}

TEST_F(PlayerTest, SeekingToExactlyTheEndShowsTheLastPicture) {
    for (const auto type : {media::AssetWriter::FileType::HLS, media::AssetWriter::FileType::MPEG4}) {
        const bool hls = type == media::AssetWriter::FileType::HLS;
        SCOPED_TRACE(hls ? "HLS" : "MPEG-4");
        auto player = playMovie(type, hls ? "movie.m3u8" : "movie.mp4");
        ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
        const double end = *player->currentItem()->duration();
        // From the start, and again once everything is read and the item has ended.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            std::optional<bool> finished;
            player->seek(end, [&](bool done) { finished = done; });
            ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
            EXPECT_TRUE(*finished);
            EXPECT_NEAR(player->currentTime(), end, 1e-6);
            EXPECT_EQ(shownFrame(*player), 44u);
            player->play();
            drain();
            advance(0.5);
            EXPECT_EQ(shownFrame(*player), 44u);
        }
    }
}

TEST_F(PlayerTest, ASeekPastEitherEndGoesToThatEnd) {
    // Past the end the time stops at the item's duration, with the last picture; before the start
    // it stops at 0, with the first. Neither is read as a time the item has.
    auto player = playMovie();
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    const struct Case {
        double target;
        bool end;
    } cases[] = {{1e6, true}, {-3, false}, {3.5, true}, {-1e-3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::optional<bool> finished;
        player->seek(c.target, [&](bool done) { finished = done; });
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); })) << "the seek never completed";
        EXPECT_TRUE(*finished);
        EXPECT_NEAR(player->currentTime(), c.end ? *player->currentItem()->duration() : 0, 1e-6);
        EXPECT_EQ(shownFrame(*player), c.end ? 44u : 0u);
    }
}

TEST_F(PlayerTest, ManySeeksInAShortTimeAreNotTakenForARunawayPlaylist) {
    // A scrubber dragged to and fro between the last segment and earlier ones: every seek opens
    // segments afresh, more in a few seconds than the bound on opens that stops a playlist asking
    // for itself (a user's seeks do not count), and each comes back into the newest segment read
    // (which FFmpeg's HLS reader counts as a reload that gained nothing).
    testsupport::TestMovie movie;
    movie.seconds = 6;
    testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS, movie);
    auto player = Player::make(*core::URL::parse(testsupport::serveFolder(backend, home.path()) + "movie.m3u8"));
    ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    for (int n = 0; n < 90; ++n) {
        const int picture = n % 2 == 0 ? 80 : 5 + n % 70;
        std::optional<bool> finished;
        player->seek(middleOf(picture), [&](bool done) { finished = done; });
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); })) << "seek " << n;
        ASSERT_TRUE(*finished) << "seek " << n << ": " << player->errorText();
        EXPECT_EQ(shownFrame(*player), static_cast<std::uint32_t>(picture)) << "seek " << n;
    }
    EXPECT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    EXPECT_GT(backend.requestCount(), 100u) << "fewer opens than the bound: the seeks proved nothing";
}

TEST_F(PlayerTest, PeriodicObserverFollowsPlaybackTime) {
    auto player = playMovie();
    std::vector<double> times;
    player->addPeriodicTimeObserver(0.5, [&](double time) { times.push_back(time); });
    player->play();
    drain();
    moveTo(*player, 1.25);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.5, 1e-6);
    EXPECT_NEAR(times[1], 1.0, 1e-6);
    player->pause();
    drain();
    ASSERT_EQ(times.size(), 3u); // told where playback stopped
    EXPECT_NEAR(times[2], 1.25, 1e-6);
}

TEST_F(PlayerTest, PlaysProgressiveMPEG4) {
    auto player = playMovie(media::AssetWriter::FileType::MPEG4, "movie.mp4");
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    EXPECT_NEAR(*player->currentItem()->duration(), 3.0, 0.1);
    player->play();
    drain();
    moveTo(*player, middleOf(20));
    EXPECT_EQ(shownFrame(*player), 20u);
}

TEST_F(PlayerTest, LargePicturesAreDecodedASecondAheadAndPlayThrough) {
    // 1080p at 30 pictures a second, three megabytes a decoded picture: what is decoded ahead is
    // kept in time, more than a second of it before playback starts, and every picture plays, the
    // clock moved on a picture at a time as they are decoded.
    constexpr double rate = 30;
    testsupport::TestMovie movie;
    movie.width = 1920;
    movie.height = 1080;
    movie.frameRate = rate;
    movie.seconds = 2;
    testsupport::writeTestMovie(home.path(), "large.m3u8", media::AssetWriter::FileType::HLS, movie);
    auto player = Player::make(*core::URL::parse(testsupport::serveFolder(backend, home.path()) + "large.m3u8"));
    ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }, 30));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    auto& item = *player->currentItem();
    ASSERT_TRUE(waitUntil([&] { return item.isPlaybackLikelyToKeepUp(); }, 30)) << "never ready to play on";
    EXPECT_TRUE(waitUntil([&] { return mediatest::bufferedEnd(*player) >= 1.0; }, 60))
        << "decoded ahead: " << mediatest::bufferedEnd(*player) << " s";
    Watched watched(*player);
    const int& ends = watched.ends;
    const std::vector<std::uint32_t>& shown = watched.shown;
    player->play();
    drain();
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::Playing);
    for (int n = 1; n < 60 && ends == 0; ++n) {
        ASSERT_TRUE(waitBuffered(*player, std::min((n + 0.5) / rate, 1.99))) << "at picture " << n;
        advance(1 / rate);
        EXPECT_NE(player->timeControlStatus(), Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate)
            << "at picture " << n;
    }
    advance(1);
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 59u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GE(shown.size(), 59u); // none skipped but perhaps the first
}

TEST_F(PlayerTest, WaitsForMoreMediaThenPlaysOnFromWhereItStopped) {
    testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS);
    const std::string base = testsupport::serveFolder(backend, home.path());
    // A live playlist that so far lists the first two segments; the third comes later.
    const std::string full = testsupport::readBytes(home.path() / "movie.m3u8");
    std::string live;
    std::istringstream lines(full);
    for (std::string line; std::getline(lines, line);) {
        if (line == "movie002.ts") break;
        if (line.starts_with("#EXT-X-PLAYLIST-TYPE")) continue;
        live += line + "\n";
    }
    live.erase(live.rfind("#EXTINF")); // the third segment's entry
    const auto playlist = [](std::string text) {
        return MockReply::text(std::move(text), 200, "application/vnd.apple.mpegurl");
    };
    backend.onRoot("GET", "/media/movie.m3u8", playlist(live));

    auto player = Player::make(*core::URL::parse(base + "movie.m3u8"));
    ASSERT_TRUE(waitUntil([&] { return player->status() == Player::Status::ReadyToPlay; }));
    std::vector<Player::TimeControlStatus> changes;
    player->addTimeControlStatusObserver([&](Player::TimeControlStatus status) { changes.push_back(status); });
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->timeControlStatus() == Player::TimeControlStatus::Playing; }));
    EXPECT_TRUE(player->currentItem()->isLive());
    ASSERT_TRUE(waitBuffered(*player, 1.8)); // the first two segments, nearly all of them
    changes.clear();
    advance(3.0);
    EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate);
    const double stoppedAt = player->currentTime();
    // Where the decoded media ends, near the end of the second segment.
    EXPECT_GE(stoppedAt, 1.8);
    EXPECT_LE(stoppedAt, 2.05);
    backend.onRoot("GET", "/media/movie.m3u8", playlist(full)); // the next reload finds the rest
    ASSERT_TRUE(waitUntil([&] { return player->timeControlStatus() == Player::TimeControlStatus::Playing; }));
    EXPECT_NEAR(player->currentTime(), stoppedAt, 1e-6); // goes on from where it stopped
    EXPECT_EQ(changes, (std::vector{Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate,
                                    Player::TimeControlStatus::Playing}));
}

// The segment lines of an HLS playlist (each "#EXTINF" with the name after it).
std::string segmentLines(const std::string& playlist) {
    std::string lines;
    std::istringstream in(playlist);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("#EXTINF") || (!line.empty() && line[0] != '#')) lines += line + "\n";
    return lines;
}

TEST_F(PlayerTest, ALiveStreamThatComesBackWithItsTimesRestartedPlaysOn) {
    // A live playlist as nginx-rtmp writes it when the broadcast drops and comes back under the
    // same key: a discontinuity, after which the time stamps start again from the beginning. The
    // first answer lists the first broadcast; later ones add the second, then the end.
    testsupport::TestMovie movie;
    const std::vector<std::string> hls{
        "-c:v", "libx264", "-bf", "0", "-g", "15", "-c:a", "aac", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0"};
    testsupport::writeFFmpegMovie(home.path(), "first.m3u8", hls, movie, 0);
    testsupport::writeFFmpegMovie(home.path(), "second.m3u8", hls, movie, 1000);
    const std::string base = testsupport::serveFolder(backend, home.path(), true);
    const std::string head = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
    const std::string first = segmentLines(testsupport::readBytes(home.path() / "first.m3u8"));
    const std::string second = segmentLines(testsupport::readBytes(home.path() / "second.m3u8"));
    auto asked = std::make_shared<std::atomic<int>>(0);
    backend.on("GET", "/media/live.m3u8", [=](const testsupport::RecordedRequest&) {
        const std::string text =
            ++*asked == 1 ? head + first : head + first + "#EXT-X-DISCONTINUITY\n" + second + "#EXT-X-ENDLIST\n";
        return MockReply::text(text, 200, "application/vnd.apple.mpegurl");
    });

    auto player = Player::make(*core::URL::parse(base + "live.m3u8"));
    ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    ASSERT_TRUE(player->currentItem()->isLive());
    Watched watched(*player);
    const int& ends = watched.ends;
    const std::vector<std::uint32_t>& shown = watched.shown;
    EXPECT_EQ(shownFrame(*player), 0u);
    player->play();
    drain();
    // Picture by picture, as each is decoded: the time only moves on.
    double before = player->currentTime();
    for (int n = 1; n < 200 && ends == 0; ++n) {
        if (!mediatest::waitPlayingPast(*player, before)) break;
        advance(1 / fps);
        EXPECT_GE(player->currentTime(), before) << "at step " << n;
        before = player->currentTime();
    }
    EXPECT_EQ(ends, 1) << "stopped at " << player->currentTime() << " s, after picture "
                       << (shown.empty() ? -1 : static_cast<int>(shown.back()));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 1044u);
    // Both broadcasts whole, in order: the second from its first picture.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_NE(std::find(shown.begin(), shown.end(), 44u), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), 1000u), shown.end());
    EXPECT_NEAR(player->currentTime(), 6.0, 0.2);
}

TEST_F(PlayerTest, ALiveStreamWhoseDecodingFallsBehindPlaysOnOnceDecodedWithMediaReadAhead) {
    // A live stream of three segments that gains no more. Once the last one has been read, the
    // next look at the playlist is held: all there is has been read. The clock then leaps past the
    // pictures decoded ahead (decoding that fell behind, as on a busy phone): the player waits
    // only for the decoding, not for a live cushion of new segments, which would freeze the
    // picture with media in hand.
    testsupport::writeFFmpegMovie(home.path(), "movie.m3u8",
                                  {"-c:v", "libx264", "-bf", "0", "-g", "15", "-c:a", "aac", "-f", "hls", "-hls_time",
                                   "1", "-hls_list_size", "0"},
                                  testsupport::TestMovie{}, 0);
    const std::string base = testsupport::serveFolder(backend, home.path(), true);
    const std::string segments = segmentLines(testsupport::readBytes(home.path() / "movie.m3u8"));
    const std::string last = segments.substr(segments.rfind('\n', segments.size() - 2) + 1,
                                             segments.size() - segments.rfind('\n', segments.size() - 2) - 2);
    auto gate = std::make_shared<testsupport::MockGate>();
    backend.on("GET", "/media/live.m3u8", [this, segments, last, gate](const testsupport::RecordedRequest&) {
        auto reply =
            MockReply::text("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n" + segments,
                            200, "application/vnd.apple.mpegurl");
        if (!backend.requests("GET", "/media/" + last).empty()) reply.heldUntil(gate);
        return reply;
    });
    auto player = Player::make(*core::URL::parse(base + "live.m3u8"));
    ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    ASSERT_TRUE(player->currentItem()->isLive());
    Watched watched(*player);
    player->play();
    ASSERT_TRUE(mediatest::waitPlayingPast(*player, middleOf(1)));
    advance(middleOf(1)); // reading ahead now wants more than the playlist lists
    ASSERT_TRUE(backend.waitForHeldReplies(1, 10)) << "the last segment was never read";
    // Pictures are decoded two seconds ahead, all three seconds are read: wherever in the quarter
    // second past the decoded ones the player stops, what was read lies over half a second ahead.
    const double decoded = mediatest::bufferedEnd(*player);
    ASSERT_LE(decoded, 2.2);
    advance(decoded + 0.25 - player->currentTime());
    ASSERT_TRUE(mediatest::waitPlayingPast(*player, player->currentTime()))
        << "frozen at " << player->currentTime() << " s";
    const double resumedAt = player->currentTime();
    EXPECT_GE(resumedAt, decoded - 1e-6);
    ASSERT_TRUE(waitBuffered(*player, resumedAt + 0.5));
    advance(0.5);
    EXPECT_NEAR(player->currentTime(), resumedAt + 0.5, 1e-6);
    ASSERT_FALSE(watched.shown.empty());
    EXPECT_GE(watched.shown.back(), static_cast<std::uint32_t>(resumedAt * fps));
    gate->open();
}

// A recorded broadcast that restarted halfway (a replay cut from it): two ffmpeg-made movies of 3 s,
// the second's pictures numbered from 1000, in one complete playlist with a discontinuity between
// them, the second's time stamps starting again from the beginning or leaping 500 s ahead.
struct RecordedBreak {
    const char* name;
    std::vector<std::string> secondOptions;
};
void PrintTo(const RecordedBreak& recorded, std::ostream* out) { *out << recorded.name; }

class RecordedBreakTest : public PlayerTest, public ::testing::WithParamInterface<RecordedBreak> {
protected:
    std::shared_ptr<Player> openRecording() {
        const std::vector<std::string> hls{"-c:v",           "libx264", "-bf", "0",   "-g",        "15",
                                           "-c:a",           "aac",     "-f",  "hls", "-hls_time", "1",
                                           "-hls_list_size", "0"};
        testsupport::TestMovie movie;
        testsupport::writeFFmpegMovie(home.path(), "first.m3u8", hls, movie, 0);
        auto second = hls;
        second.insert(second.begin(), GetParam().secondOptions.begin(), GetParam().secondOptions.end());
        testsupport::writeFFmpegMovie(home.path(), "second.m3u8", second, movie, 1000);
        const std::string base = testsupport::serveFolder(backend, home.path());
        backend.onRoot("GET", "/media/replay.m3u8",
                       MockReply::text("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                       "#EXT-X-PLAYLIST-TYPE:VOD\n" +
                                           segmentLines(testsupport::readBytes(home.path() / "first.m3u8")) +
                                           "#EXT-X-DISCONTINUITY\n" +
                                           segmentLines(testsupport::readBytes(home.path() / "second.m3u8")) +
                                           "#EXT-X-ENDLIST\n",
                                       200, "application/vnd.apple.mpegurl"));
        auto player = Player::make(*core::URL::parse(base + "replay.m3u8"));
        EXPECT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }, 20));
        return player;
    }

    // Plays on, picture by picture as each is decoded, until the end (or playback stops short).
    void playToTheEnd(Player& player, const Watched& watched) {
        player.play();
        drain();
        double before = player.currentTime();
        for (int n = 1; n < 200 && watched.ends == 0; ++n) {
            if (!mediatest::waitPlayingPast(player, before)) break;
            advance(1 / fps);
            EXPECT_GE(player.currentTime(), before) << "at step " << n;
            before = player.currentTime();
        }
    }
};

TEST_P(RecordedBreakTest, PlaysThroughOnOneTimelineAndEndsAtItsDuration) {
    auto player = openRecording();
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    ASSERT_TRUE(player->currentItem()->duration());
    const double duration = *player->currentItem()->duration();
    EXPECT_NEAR(duration, 6.0, 0.1);
    Watched watched(*player);
    playToTheEnd(*player, watched);
    EXPECT_EQ(watched.ends, 1) << "stopped at " << player->currentTime() << " s";
    EXPECT_NEAR(player->currentTime(), duration, 0.1);
    ASSERT_FALSE(watched.shown.empty());
    EXPECT_TRUE(std::is_sorted(watched.shown.begin(), watched.shown.end()));
    // Both parts whole: the first to its last picture, the second from its first.
    for (const std::uint32_t picture : {44u, 1000u, 1044u})
        EXPECT_NE(std::find(watched.shown.begin(), watched.shown.end(), picture), watched.shown.end()) << picture;
}

TEST_P(RecordedBreakTest, SeeksAcrossTheBreakBothWaysAndPlaysOnToTheEnd) {
    auto player = openRecording();
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
    const double duration = *player->currentItem()->duration();
    for (const int picture : {1020, 10, 1030, 40, 1003}) {
        SCOPED_TRACE(picture);
        const double target = picture >= 1000 ? 3.0 + middleOf(picture - 1000) : middleOf(picture);
        std::optional<bool> finished;
        player->seek(target, [&](bool done) { finished = done; });
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); })) << "the seek never completed";
        EXPECT_TRUE(*finished) << player->errorText();
        EXPECT_NEAR(player->currentTime(), target, 1e-6);
        EXPECT_EQ(shownFrame(*player), static_cast<std::uint32_t>(picture));
    }
    Watched watched(*player);
    playToTheEnd(*player, watched);
    EXPECT_EQ(watched.ends, 1) << "stopped at " << player->currentTime() << " s";
    EXPECT_NEAR(player->currentTime(), duration, 0.1);
    ASSERT_FALSE(watched.shown.empty());
    EXPECT_EQ(watched.shown.back(), 1044u);
    EXPECT_TRUE(std::is_sorted(watched.shown.begin(), watched.shown.end()));
    EXPECT_GE(watched.shown.size(), 40u); // 1004 to 1044, none skipped but perhaps one
}

INSTANTIATE_TEST_SUITE_P(Breaks, RecordedBreakTest,
                         ::testing::Values(RecordedBreak{"TimesStartAgain", {}},
                                           RecordedBreak{"TimesLeapAhead", {"-output_ts_offset", "500"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, FailuresAreReportedAsFailed) {
    backend.onRoot("GET", "/media/text.m3u8", MockReply::text("this is no playlist"));
    backend.onRoot(
        "GET", "/media/local.m3u8",
        MockReply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nfile:///tmp/segment0.ts\n#EXT-X-ENDLIST\n",
                        200, "application/vnd.apple.mpegurl"));
    backend.onRoot(
        "GET", "/media/data.m3u8",
        MockReply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\ndata:video/mp2t;base64,R0lG\n#EXT-X-ENDLIST\n",
                        200, "application/vnd.apple.mpegurl"));
    const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/a.m3u8";
    struct Case {
        std::string url;
        std::string inText;
    } cases[] = {
        {backend.origin() + "/media/missing.m3u8", "找不到该媒体"},
        {refused, "无法连接服务器"},
        {backend.origin() + "/media/text.m3u8", "不支持的媒体格式"},
        {backend.origin() + "/media/local.m3u8", "不支持播放该地址的媒体"},
        {backend.origin() + "/media/data.m3u8", "不支持的媒体格式"}, // its only segment, a data: address, is never read
        {"file:///etc/hostname", "不支持播放该地址的媒体"},
        {"rtmp://127.0.0.1/live/x", "不支持播放该地址的媒体"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto player = Player::make(*core::URL::parse(c.url));
        std::vector<Player::Status> reported;
        player->addStatusObserver([&](Player::Status status) { reported.push_back(status); });
        ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }));
        EXPECT_EQ(player->status(), Player::Status::Failed);
        EXPECT_EQ(player->currentItem()->status(), PlayerItem::Status::Failed);
        EXPECT_NE(player->errorText().find(c.inText), std::string::npos) << player->errorText();
        EXPECT_EQ(player->errorText().find('('), std::string::npos)
            << "the library's own words reach the user: " << player->errorText();
        EXPECT_EQ(testsupport::untranslatedWord(player->errorText()), std::nullopt) << player->errorText();
        EXPECT_EQ(reported, std::vector<Player::Status>{Player::Status::Failed});
        EXPECT_EQ(player->currentFrame(), nullptr);
    }
}

TEST_F(PlayerTest, AFileIndexedAtItsEndFromAServerThatCannotSeekFailsAtOnceSayingSo) {
    // ffmpeg's MPEG-4 without "faststart": the index follows the pictures, so reading them means
    // going back, which a server that takes no ranges cannot do. Asking again would not help.
    // Larger than what FFmpeg keeps of a file read through, so that going back is a seek.
    testsupport::TestMovie movie;
    movie.width = 320;
    movie.height = 192;
    testsupport::writeFFmpegMovie(home.path(), "movie.mp4",
                                  {"-c:v", "mpeg4", "-q:v", "1", "-g", "1", "-c:a", "aac", "-f", "mp4"}, movie);
    ASSERT_GT(std::filesystem::file_size(home.path() / "movie.mp4"), 128u << 10);
    const std::string base = testsupport::serveFolder(backend, home.path());
    auto player = Player::make(*core::URL::parse(base + "movie.mp4"));
    ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }, 20));
    EXPECT_EQ(player->status(), Player::Status::Failed);
    EXPECT_EQ(player->errorText(), ui::systemText("服务器不支持在该文件中跳转读取，无法播放",
                                                  "The server cannot seek in this file, so it cannot be played"));
    EXPECT_EQ(backend.requests("GET", "/media/movie.mp4").size(), 1u) << "asked again";
}

TEST_F(PlayerTest, HostileMediaFailsWithABoundedCost) {
    // A million segments would be kept as hundreds of megabytes of segment records: a playlist is
    // read up to 4 MiB of text, gzip undone.
    backend.onRoot(
        "GET", "/media/long.m3u8",
        MockReply::text(testsupport::gzipped(testsupport::longPlaylist(200'000)), 200, "application/vnd.apple.mpegurl")
            .withHeader("Content-Encoding", "gzip"));
    backend.onRoot("GET", "/media/low.wav", MockReply::text(testsupport::waveBytes(2, 1, 32 * 1024), 200, "audio/wav"));
    backend.onRoot("GET", "/media/wide.wav",
                   MockReply::text(testsupport::waveBytes(48000, 12, 32 * 1024), 200, "audio/wav"));
    const std::string tooLarge = ui::systemText("播放列表过大，无法播放", "The playlist is too large to play");
    const std::string unsupported = ui::systemText("不支持的媒体格式", "The media format is not supported");
    struct Case {
        const char* path;
        std::string text;
    } cases[] = {
        {"/media/long.m3u8", tooLarge},
        {"/media/low.wav", unsupported},  // sound at 2 Hz
        {"/media/wide.wav", unsupported}, // twelve channels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto player = Player::make(*core::URL::parse(backend.origin() + c.path));
        ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }, 20));
        EXPECT_EQ(player->status(), Player::Status::Failed);
        EXPECT_EQ(player->errorText(), c.text);
    }
}

TEST_F(PlayerTest, ReleasingOrReplacingStopsTheWorkerAtOnce) {
    const std::size_t before = mediatest::threadCount();
    // A playlist that is not answered while the player is let go.
    auto gate = std::make_shared<testsupport::MockGate>();
    backend.onRoot("GET", "/media/slow.m3u8", MockReply::text("#EXTM3U\n").heldUntil(gate));
    {
        auto player = Player::make(*core::URL::parse(backend.origin() + "/media/slow.m3u8"));
        ASSERT_TRUE(backend.waitForHeldReplies(1));
        EXPECT_TRUE(mediatest::returnsWithoutTheReply([&] { player->replaceCurrentItem(nullptr); }, *gate));
        EXPECT_EQ(player->status(), Player::Status::Unknown);
    }
    {
        auto player = playMovie();
        ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
        player->play();
        drain();
    }
    drain();
    gate->open();
    // Released workers end on their own, without the main thread waiting for them.
    EXPECT_TRUE(waitUntil([&] { return mediatest::threadCount() <= before; }))
        << mediatest::threadCount() << " threads, " << before << " before";
}

} // namespace
