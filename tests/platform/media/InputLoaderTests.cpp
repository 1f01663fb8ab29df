// The loader on its own, opening HLS from a loopback server for an owner that stands in for the
// pipeline: the playlists it reads whole and hands over, what FFmpeg reads in their place, the
// addresses media is read from, and the bounds that end an opening.

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/media/AssetWriter.h"
#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/HLSPlaylist.h"
#include "platform/media/playback/InputLoader.h"
#include "platform/media/playback/PlaybackFailureText.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "support/TempHome.h"

namespace inputloader {

using media::detail::HLSPlaylist;
using media::detail::InputLoader;
using media::detail::PlaybackLimits;
using testsupport::MockReply;
namespace failureText = media::detail::failureText;

// Stands in for the pipeline: notes what the loader tells it, and hands FFmpeg what `replace`
// makes of a playlist.
class Owner final : public InputLoader::Owner {
public:
    struct Playlist {
        std::string address, url, text;
    };
    std::vector<Playlist> playlists;
    std::vector<std::string> media;
    std::vector<std::string> notFound404;
    std::function<std::optional<std::string>(const std::string&)> replace;

    std::optional<std::string> playlistRead(const std::string& address, const std::string& url,
                                            const std::string& text) override {
        playlists.push_back({address, url, text});
        return replace ? replace(text) : std::nullopt;
    }
    bool givesUpOpening() const override { return false; }
    void mediaRead(const std::string& address) override { media.push_back(address); }
    bool notFound(const std::string& address) override {
        notFound404.push_back(address);
        return true; // a recording's segment
    }
    bool readingStopped() const override { return false; }
    bool stopsForSeek() const override { return false; }
    bool interrupts(std::chrono::steady_clock::time_point) override { return false; }
};

// The lines of a playlist that name its segments.
std::vector<std::string> segmentNames(const std::string& playlist) {
    std::vector<std::string> names;
    std::istringstream in(playlist);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.push_back(line);
    return names;
}

class InputLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(media::ffmpeg::ensureInitialized());
        testsupport::TestMovie movie;
        movie.seconds = 3;
        movie.segmentDuration = 1;
        testsupport::writeTestMovie(home.path(), "movie.m3u8", media::AssetWriter::FileType::HLS, movie);
        base = testsupport::serveFolder(backend, home.path(), true);
        playlist = testsupport::readBytes(home.path() / "movie.m3u8");
        ASSERT_EQ(segmentNames(playlist).size(), 3u);
    }

    // Opens `address` on this thread, as the worker does; the failure, if any.
    std::optional<std::string> open(InputLoader& loader) {
        loader.bindToThisThread();
        auto failure = loader.open(false);
        return failure;
    }
    void TearDown() override { InputLoader::unbindThisThread(); }

    testsupport::TempHome home;
    testsupport::MockBackend backend;
    std::string base, playlist;
    std::atomic<bool> stop{false};
    Owner owner;
};

TEST_F(InputLoaderTest, APlaylistIsHandedToItsOwnerAndFFmpegReadsWhatTheOwnerGivesInItsPlace) {
    // Asked for at one address, the playlist is found at another (a redirect), against which its
    // segments resolve. The owner hands FFmpeg its first segment alone.
    backend.on("GET", "/media/moved.m3u8", MockReply::empty(302).withHeader("Location", base + "movie.m3u8"));
    owner.replace = [](const std::string& text) { return HLSPlaylist::parse(text)->excerpt(0, 1, true); };
    InputLoader loader({base + "moved.m3u8", nullptr}, PlaybackLimits{}, stop, owner);
    ASSERT_EQ(open(loader), std::nullopt);
    ASSERT_EQ(owner.playlists.size(), 1u);
    EXPECT_EQ(owner.playlists[0].address, base + "moved.m3u8");
    EXPECT_EQ(owner.playlists[0].url, base + "movie.m3u8");
    EXPECT_EQ(owner.playlists[0].text, playlist);
    EXPECT_TRUE(loader.readPlaylist());
    EXPECT_NEAR(static_cast<double>(loader.format()->duration) / AV_TIME_BASE, 1, 0.1);
    // Media is read from the first segment only, known by the address its playlist gives it.
    ASSERT_FALSE(owner.media.empty());
    for (const auto& address : owner.media) EXPECT_EQ(address, base + segmentNames(playlist)[0]);
    EXPECT_EQ(loader.boundFailure(), std::nullopt);
    loader.close();
}

TEST_F(InputLoaderTest, AnOpeningEndsAtABoundSayingWhich) {
    struct Case {
        const char* name;
        std::string served; // the playlist served (empty: the movie's own)
        PlaybackLimits limits;
        std::string failure;
    } cases[] = {
        {"a segment that is no web address",
         "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:///nonexistent/segment.ts\n#EXT-X-ENDLIST\n",
         {},
         failureText::refusedAddress()},
        {"a playlist over its bound", "", PlaybackLimits{.playlistBytes = 64}, failureText::playlistTooLarge()},
        // The playlist, then its first segment.
        {"more requests than allowed while opening", "", PlaybackLimits{.maximumOpens = 1},
         failureText::tooManyRequests()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.served.empty())
            backend.on("GET", "/media/served.m3u8", MockReply::text(c.served, 200, "application/vnd.apple.mpegurl"));
        InputLoader loader({base + (c.served.empty() ? "movie.m3u8" : "served.m3u8"), nullptr}, c.limits, stop, owner);
        EXPECT_EQ(open(loader), c.failure);
        EXPECT_EQ(loader.boundFailure(), c.failure);
        loader.close();
    }
}

TEST_F(InputLoaderTest, ARecordedSegmentThatIsNotFoundEndsTheOpeningSayingAPartIsMissing) {
    const std::string missing = segmentNames(playlist)[0];
    backend.on("GET", "/media/" + missing, MockReply::empty(404));
    InputLoader loader({base + "movie.m3u8", nullptr}, PlaybackLimits{}, stop, owner);
    EXPECT_EQ(open(loader), failureText::missingPart());
    EXPECT_TRUE(loader.missingSegment());
    EXPECT_EQ(owner.notFound404, std::vector<std::string>{base + missing});
    EXPECT_TRUE(loader.clearMissingSegment());
    EXPECT_FALSE(loader.missingSegment());
    loader.close();
}

} // namespace inputloader
