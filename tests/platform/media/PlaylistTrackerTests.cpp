// The playlist tracker on its own, fed playlists as a server writes them: what it hands FFmpeg in
// their place when a live stream is opened again, numbered again or signed anew, and when a
// recorded playlist is read a part at a time; which segment a 404 was for.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/playback/HLSPlaylist.h"
#include "platform/media/playback/PlaylistTracker.h"

namespace playlisttracker {

using media::detail::HLSPlaylist;
using media::detail::PlaylistTracker;

const std::string host = "http://media.test/";

// A media playlist of `names` (each segment `length` seconds), numbered from `sequence`; `query`
// is written after every segment's name (a signature), `keyed` adds a key, `complete` the end.
struct Listing {
    std::int64_t sequence = 0;
    std::vector<std::string> names{};
    double length = 2;
    std::string query{};
    bool complete = false;
    bool keyed = false;
    std::optional<std::size_t> discontinuityBefore{};
    bool map = false;
};

std::string text(const Listing& listing) {
    std::string out =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(static_cast<int>(listing.length)) +
        "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(listing.sequence) + "\n";
    if (listing.keyed) out += "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n";
    if (listing.map) out += "#EXT-X-MAP:URI=\"init.mp4\"\n";
    for (std::size_t i = 0; i < listing.names.size(); ++i) {
        if (listing.discontinuityBefore == i) out += "#EXT-X-DISCONTINUITY\n";
        out += "#EXTINF:" + std::to_string(listing.length) + ",\n" + listing.names[i] + listing.query + "\n";
    }
    if (listing.complete) out += "#EXT-X-ENDLIST\n";
    return out;
}

std::vector<std::string> numbered(const std::string& stem, int first, int count) {
    std::vector<std::string> names{};
    for (int i = first; i < first + count; ++i) names.push_back(stem + std::to_string(i) + ".ts");
    return names;
}

// The segments FFmpeg is handed: names (the query left out) and numbers.
struct Handed {
    std::vector<std::string> names{};
    std::int64_t firstSequence = -1;
    bool complete = false;
};
Handed handed(const std::optional<std::string>& replacement) {
    Handed out;
    if (!replacement) return out;
    const auto playlist = HLSPlaylist::parse(*replacement);
    if (!playlist) return out;
    for (const auto& segment : playlist->segments()) out.names.push_back(segment.uri.substr(0, segment.uri.find('?')));
    if (!playlist->segments().empty()) out.firstSequence = playlist->segments().front().sequence;
    out.complete = playlist->isComplete();
    return out;
}

// Reads `listing` at `address` as a live stream's first opening does, and notes the segment named
// `lastRead` (as listed) as read.
void readLive(PlaylistTracker& tracker, const std::string& address, const Listing& listing,
              const std::string& lastRead) {
    tracker.beginOpening(false);
    tracker.take(address, address, text(listing));
    tracker.endOpening();
    tracker.opened(true);
    tracker.noteSegmentRead(host + lastRead + listing.query);
}

// Opens the live stream again: what FFmpeg is handed of `listing`.
std::optional<std::string> reopen(PlaylistTracker& tracker, const std::string& address, const Listing& listing) {
    tracker.beginOpening(true);
    auto taken = tracker.take(address, address, text(listing));
    tracker.endOpening();
    return taken.replacement;
}

TEST(PlaylistTrackerTest, ALiveStreamOpenedAgainGoesOnAfterItsLastSegmentHoweverItsAddressesAreSigned) {
    // The server lists s10..s14 and the stream read s12; answering again, it lists s11..s15. A
    // signature in the query or the path, new in every answer, leaves the segment known by name;
    // variants whose segments share names are told apart by their paths.
    struct Case {
        const char* name;
        std::string before, after; // what follows each name, in the first answer and the next
        std::string prefixBefore, prefixAfter;
    } cases[] = {
        {"plain", "", "", "", ""},
        {"signed in the query", "?token=first", "?token=second", "", ""},
        {"signed in the path", "", "", "t1/", "t2/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistTracker tracker;
        const std::string address = host + "live.m3u8";
        Listing first{10, numbered(c.prefixBefore + "s", 10, 5)};
        first.query = c.before;
        readLive(tracker, address, first, c.prefixBefore + "s12.ts");
        Listing again{11, numbered(c.prefixAfter + "s", 11, 5)};
        again.query = c.after;
        const Handed next = handed(reopen(tracker, address, again));
        EXPECT_EQ(next.names, numbered(c.prefixAfter + "s", 13, 3));
        EXPECT_EQ(next.firstSequence, 13);
        EXPECT_FALSE(tracker.nothingNew());
        // FFmpeg's own reloads while opening are its business: nothing is handed in their place.
        tracker.beginOpening(true);
        tracker.take(address, address, text(again));
        EXPECT_FALSE(tracker.take(address, address, text(again)).replacement);
        tracker.endOpening();
    }
}

TEST(PlaylistTrackerTest, SegmentsSharingANameInDifferentFoldersAreToldApartThroughSignaturesAndAStall) {
    // Each segment in a folder of its own under one name, every answer signing them anew: FFmpeg
    // reads one at the address an earlier answer gave it, which no playlist lists now. It is known
    // by its path, so the stream opened again after a stall goes on after it (not after the first
    // segment of that name, nor from the newest three).
    const auto folders = [](int first, int count) {
        std::vector<std::string> names{};
        for (int i = first; i < first + count; ++i) names.push_back(std::to_string(i) + "/video.ts");
        return names;
    };
    PlaylistTracker tracker;
    const std::string address = host + "live.m3u8";
    Listing first{10, folders(10, 5)};
    first.query = "?token=first";
    readLive(tracker, address, first, "10/video.ts");
    Listing reloaded{11, folders(11, 5)};
    reloaded.query = "?token=second";
    tracker.take(address, address, text(reloaded));
    tracker.noteSegmentRead(host + "13/video.ts?token=first");
    Listing again{12, folders(12, 7)};
    again.query = "?token=third";
    EXPECT_EQ(handed(reopen(tracker, address, again)).names, folders(14, 5));
}

TEST(PlaylistTrackerTest, APlaylistIsKnownByTheAddressFirstAskedForWhereverRedirectsLeadIt) {
    // The playlist's address answers with another; FFmpeg reads it again where it was found (its
    // reads are noted there), and the stream opened again asks the first address, which leads to a
    // place of its own each time: it goes on after the last segment read, not from the newest three.
    // The same for a master playlist moved so, the media playlist it lists moving with it.
    struct Case {
        const char* name;
        std::string asked;                            // the stream's address
        std::vector<std::string> foundAt;             // where it was found, the first opening and the next
        std::optional<std::string> variant{};         // the media playlist a master lists
        std::vector<std::string> prefix{"", ""};      // before each segment's name, in each opening
    } cases[] = {
        {"moved beside it", host + "live.m3u8", {host + "real.m3u8", host + "real.m3u8"}},
        {"another place each time", host + "live.m3u8", {host + "p1/live.m3u8", host + "p2/live.m3u8"}},
        {"signed anew each time", host + "live.m3u8", {host + "real.m3u8?t=1", host + "real.m3u8?t=2"}},
        {"a master moved each time", host + "master.m3u8", {host + "m1/master.m3u8", host + "m2/master.m3u8"},
         "live.m3u8"},
        {"segments named from the server's root", host + "live.m3u8", {host + "p1/live.m3u8", host + "p2/live.m3u8"},
         std::nullopt, {"/seg/", "/seg/"}},
    };
    const std::string master = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlive.m3u8\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistTracker tracker;
        // Opened: the media playlist read where it was found, then again there (FFmpeg's reload).
        const auto open = [&](std::size_t opening, const Listing& listing) {
            std::string media = c.foundAt[opening];
            if (c.variant) {
                tracker.take(c.asked, c.foundAt[opening], master);
                media = c.foundAt[opening].substr(0, c.foundAt[opening].rfind('/') + 1) + *c.variant;
                return tracker.take(media, media, text(listing)).replacement;
            }
            return tracker.take(c.asked, media, text(listing)).replacement;
        };
        const auto where = [&](std::size_t opening) {
            const std::string& found = c.foundAt[opening];
            return c.prefix[opening].starts_with("/") ? host.substr(0, host.size() - 1) + c.prefix[opening]
                                                      : found.substr(0, found.rfind('/') + 1) + c.prefix[opening];
        };
        tracker.beginOpening(false);
        open(0, {10, numbered(c.prefix[0] + "s", 10, 5)});
        tracker.endOpening();
        tracker.opened(true);
        const std::string reloadAt = c.variant ? where(0) + *c.variant : c.foundAt[0];
        tracker.take(reloadAt, reloadAt, text({11, numbered(c.prefix[0] + "s", 11, 5)}));
        tracker.noteSegmentRead(where(0) + "s13.ts");
        tracker.beginOpening(true);
        const Handed next = handed(open(1, {12, numbered(c.prefix[1] + "s", 12, 6)}));
        tracker.endOpening();
        EXPECT_EQ(next.names, numbered(c.prefix[1] + "s", 14, 4));
        EXPECT_EQ(next.firstSequence, 14);
    }
}

TEST(PlaylistTrackerTest, ALiveStreamOpenedAgainWithNothingNewIsGivenUpOrHasEnded) {
    const std::string address = host + "live.m3u8";
    struct Case {
        const char* name;
        Listing again;
        bool nothingNew, ended;
        std::vector<std::string> handed;
    } cases[] = {
        {"the last read is the newest", {10, numbered("s", 10, 5)}, true, false, {}},
        {"and the playlist has ended", {10, numbered("s", 10, 5), 2, "", true}, true, true, {}},
        // It has left the playlist: from where a live stream opened afresh starts (3 before the
        // newest).
        {"the last read has left", {20, numbered("s", 20, 5)}, false, false, numbered("s", 22, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistTracker tracker;
        readLive(tracker, address, {10, numbered("s", 10, 5)}, "s14.ts");
        EXPECT_EQ(handed(reopen(tracker, address, c.again)).names, c.handed);
        EXPECT_EQ(tracker.nothingNew(), c.nothingNew);
        EXPECT_EQ(tracker.liveEnded(), c.ended);
        // The next opening starts with a clean slate.
        tracker.beginOpening(false);
        EXPECT_FALSE(tracker.nothingNew());
        EXPECT_FALSE(tracker.liveEnded());
    }
}

TEST(PlaylistTrackerTest, ALivePlaylistNumberedAgainFollowsOnFromTheSegmentsRead) {
    const std::string address = host + "live.m3u8";
    struct Case {
        const char* name;
        Listing again;
        std::int64_t firstHanded; // the number FFmpeg sees for the first segment listed again
    } cases[] = {
        // The packager started again from 0 with new segments: they follow on after s14 (14).
        {"back to 0, nothing listed before", {0, numbered("r", 0, 5)}, 15},
        // A segment listed before keeps its number, whatever the packager now calls it.
        {"1000 further on, s13 still listed", {1013, numbered("s", 13, 3)}, 13},
        {"back to 0, s14 still listed", {0, numbered("s", 14, 2)}, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistTracker tracker;
        readLive(tracker, address, {10, numbered("s", 10, 5)}, "s12.ts");
        // A reload (not an opening again) of the playlist numbered again is handed over renumbered.
        const auto taken = tracker.take(address, address, text(c.again));
        const Handed reload = handed(taken.replacement);
        EXPECT_EQ(reload.names, c.again.names);
        EXPECT_EQ(reload.firstSequence, c.firstHanded);
    }
    // A key whose IV is its segment's number would no longer decrypt a segment numbered again: a
    // keyed playlist keeps its numbers.
    PlaylistTracker tracker;
    Listing keyed{10, numbered("s", 10, 5)};
    keyed.keyed = true;
    readLive(tracker, address, keyed, "s12.ts");
    Listing again{0, numbered("r", 0, 5)};
    again.keyed = true;
    EXPECT_FALSE(tracker.take(address, address, text(again)).replacement);
}

TEST(PlaylistTrackerTest, APackagerStartedAgainInAnotherFolderIsToldByWhatThePlaylistSays) {
    // The stream read a/s12 of a/s10..a/s14 (10..14). The packager starts again in folder b,
    // numbering from 0 and naming its segments as the ones listed before: whether the first answer
    // to show it lists one, two or three of them, they follow on after a/s14 (from 15). So does a
    // discontinuity before segments of the same folder and names. A server that signs its paths
    // anew in every answer (the names and numbers as before, the newest not gone back) is no
    // restart: its segments keep their numbers, from then on whatever their folder.
    const std::string address = host + "live.m3u8";
    for (int out = 1; out <= 3; ++out) {
        SCOPED_TRACE(std::to_string(out) + " new segments");
        PlaylistTracker tracker;
        readLive(tracker, address, {10, numbered("a/s", 10, 5)}, "a/s12.ts");
        const Handed reload = handed(tracker.take(address, address, text({0, numbered("b/s", 10, out)})).replacement);
        EXPECT_EQ(reload.names, numbered("b/s", 10, out));
        EXPECT_EQ(reload.firstSequence, 15);
    }
    {
        SCOPED_TRACE("a discontinuity");
        PlaylistTracker tracker;
        readLive(tracker, address, {10, numbered("s", 10, 5)}, "s12.ts");
        Listing restarted{0, numbered("s", 10, 2)};
        restarted.discontinuityBefore = 0;
        EXPECT_EQ(handed(tracker.take(address, address, text(restarted)).replacement).firstSequence, 15);
    }
    {
        SCOPED_TRACE("signed paths");
        PlaylistTracker tracker;
        readLive(tracker, address, {10, numbered("t1/s", 10, 5)}, "t1/s12.ts");
        EXPECT_FALSE(tracker.take(address, address, text({11, numbered("t2/s", 11, 5)})).replacement);
        // Served by a lagging origin: older, in yet another folder.
        EXPECT_FALSE(tracker.take(address, address, text({10, numbered("t3/s", 10, 5)})).replacement);
    }
}

TEST(PlaylistTrackerTest, TwoVersionsOfAPlaylistAreMatchedByWhatTellsTheSegmentsOfBothApart) {
    // The version before names two segments alike in different folders (it tells its segments apart
    // by their paths); the next one's names are all different. A segment listed in both is matched
    // by its path, not by its name, which the first of the two alike would take.
    PlaylistTracker tracker;
    const std::string address = host + "live.m3u8";
    readLive(tracker, address, {10, {"p/s1.ts", "q/s1.ts", "p/s2.ts", "q/s2.ts"}}, "q/s2.ts");
    const Handed reload = handed(tracker.take(address, address, text({0, {"q/s2.ts", "r/s3.ts"}})).replacement);
    EXPECT_EQ(reload.names, (std::vector<std::string>{"q/s2.ts", "r/s3.ts"}));
    EXPECT_EQ(reload.firstSequence, 13);
}

TEST(PlaylistTrackerTest, ASegmentReadIsNotedInThePlaylistThatListsItsAddress) {
    // Two variants whose segments share their names: the one read is the one that lists its
    // address, not the other (numbered elsewhere), which goes on from its own newest part.
    PlaylistTracker tracker;
    const std::string low = host + "low/index.m3u8", high = host + "high/index.m3u8";
    tracker.beginOpening(false);
    tracker.take(low, low, text({10, numbered("s", 10, 5)}));
    tracker.take(high, high, text({50, numbered("s", 10, 5)}));
    tracker.endOpening();
    tracker.opened(true);
    tracker.noteSegmentRead(host + "high/s10.ts");
    EXPECT_EQ(handed(reopen(tracker, high, {50, numbered("s", 10, 5)})).names, numbered("s", 11, 4));
    EXPECT_EQ(handed(reopen(tracker, low, {10, numbered("s", 10, 5)})).names, numbered("s", 12, 3));
}

TEST(PlaylistTrackerTest, ANotFoundSegmentIsMissingFromARecordingAndPassedOverLive) {
    PlaylistTracker tracker;
    tracker.take(host + "vod.m3u8", host + "vod.m3u8", text({0, numbered("v", 0, 3), 2, "", true}));
    EXPECT_TRUE(tracker.noteNotFound(host + "v1.ts"));
    EXPECT_FALSE(tracker.passOverExpired()) << "a recording's segment does not expire";

    PlaylistTracker live;
    const std::string address = host + "live.m3u8";
    readLive(live, address, {10, numbered("s", 10, 5)}, "s11.ts");
    EXPECT_FALSE(live.noteNotFound(host + "s12.ts?token=x"));
    EXPECT_TRUE(live.passOverExpired());
    EXPECT_FALSE(live.passOverExpired());
    // Passed over as read: opening again goes on after it.
    EXPECT_EQ(handed(reopen(live, address, {10, numbered("s", 10, 5)})).names, numbered("s", 13, 2));
    EXPECT_FALSE(live.noteNotFound(host + "elsewhere.ts"));
    EXPECT_FALSE(live.passOverExpired());
}

TEST(PlaylistTrackerTest, ARecordingWithDiscontinuitiesIsHandedOverAPartAtATime) {
    const std::string address = host + "vod.m3u8";
    Listing recording{0, numbered("v", 0, 5), 2, "", true};
    recording.discontinuityBefore = 3;
    PlaylistTracker tracker;
    Handed first = handed(tracker.take(address, address, text(recording)).replacement);
    EXPECT_EQ(first.names, numbered("v", 0, 3));
    EXPECT_TRUE(first.complete);
    tracker.opened(false);
    ASSERT_TRUE(tracker.readsByParts());
    EXPECT_DOUBLE_EQ(tracker.recordedDuration(), 10);
    EXPECT_EQ(tracker.partEnd(), 6.0);
    EXPECT_EQ(tracker.partAt(5.9), 0u);
    EXPECT_EQ(tracker.partAt(6), 1u);
    ASSERT_TRUE(tracker.hasNextPart());
    tracker.setPart(1);
    EXPECT_DOUBLE_EQ(tracker.partStart(), 6);
    EXPECT_FALSE(tracker.partEnd());
    EXPECT_FALSE(tracker.hasNextPart());
    const Handed second = handed(tracker.take(address, address, text(recording)).replacement);
    EXPECT_EQ(second.names, numbered("v", 3, 2));
    EXPECT_EQ(second.firstSequence, 3);
    // Opened at a time of its own choosing: from the segment that holds it, within the part.
    tracker.startAt(8.5);
    EXPECT_EQ(handed(tracker.take(address, address, text(recording)).replacement).names, numbered("v", 4, 1));
    tracker.setPart(0);
    tracker.startAt(2);
    EXPECT_EQ(handed(tracker.take(address, address, text(recording)).replacement).names, numbered("v", 1, 2));
    tracker.startAt(std::nullopt);

    // Without discontinuities it is read whole: FFmpeg reads it as it is, or from the segment that
    // holds the time it is opened at.
    PlaylistTracker whole;
    Listing plain{0, numbered("w", 0, 4), 2, "", true};
    plain.map = true;
    EXPECT_FALSE(whole.take(address, address, text(plain)).replacement);
    EXPECT_FALSE(whole.readsByParts());
    EXPECT_TRUE(whole.fragmented());
    whole.startAt(5);
    EXPECT_EQ(handed(whole.take(address, address, text(plain)).replacement).names, numbered("w", 2, 2));
}

TEST(PlaylistTrackerTest, ALivePlaylistTellsItsTargetDurationAndTheCushionOfALiveStart) {
    // Its newest three segments, or its longest segment and 3 s more where that is less (from
    // 1.5 s segments on); a playlist with fewer counts the rest at its target duration.
    struct Case {
        Listing listing;
        double cushion;
    } cases[] = {
        {{0, numbered("s", 0, 5), 2}, 5},
        {{0, numbered("s", 0, 5), 10}, 13},
        {{0, numbered("s", 0, 1), 1}, 3},
        {{0, numbered("s", 0, 1), 2}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text(c.listing));
        PlaylistTracker tracker;
        const auto taken = tracker.take(host + "live.m3u8", host + "live.m3u8", text(c.listing));
        EXPECT_EQ(taken.targetDuration, c.listing.length);
        EXPECT_EQ(taken.liveCushion, c.cushion);
    }
    PlaylistTracker tracker;
    const auto recorded =
        tracker.take(host + "vod.m3u8", host + "vod.m3u8", text({0, numbered("v", 0, 2), 4, "", true}));
    EXPECT_EQ(recorded.targetDuration, 4);
    EXPECT_FALSE(recorded.liveCushion);
    EXPECT_DOUBLE_EQ(tracker.longestTargetDuration(), 4);
    const auto master =
        tracker.take(host + "master.m3u8", host + "master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n");
    EXPECT_FALSE(master.targetDuration);
    EXPECT_FALSE(master.replacement);
}

} // namespace playlisttracker
