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

    int ends = 0;
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        media::playerItemDidPlayToEndTimeNotification, &item, [&](const core::Notification&) { ++ends; });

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
    core::NotificationCenter::defaultCenter().removeObserver(token);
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

TEST_F(PlayerTest, LargePicturesStartAndPlayThroughWithinTheDecodedPictureBudget) {
    // 1080p at 30 pictures a second: a decoded picture takes 8 MiB, so the budget holds about a
    // quarter of a second of them, less than playback waits for before it starts. What is read
    // ahead is not held to that: it starts, and plays every picture, the clock moved on a picture
    // at a time as they are decoded.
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
    int ends = 0;
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        media::playerItemDidPlayToEndTimeNotification, &item, [&](const core::Notification&) { ++ends; });
    std::vector<std::uint32_t> shown;
    player->addFrameObserver([&](const media::VideoFramePtr& frame) {
        if (auto number = frame ? TestPattern::frameNumber(*frame) : std::nullopt) shown.push_back(*number);
    });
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
    core::NotificationCenter::defaultCenter().removeObserver(token);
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
