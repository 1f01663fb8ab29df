/*
 * Parses playlist texts and checks what is read from them: segments with sequence numbers and
 * running start times, the runs between discontinuities, and whether the playlist has ended. It
 * also cuts excerpts, which are written back as playlist text and compared literally or parsed
 * again. One recorded playlist serves the reading test and the excerpt test, so a change to it
 * alters the expected values in both. Other cases cover extreme sequence numbers, texts that must
 * be refused and a live playlist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/playback/HLSPlaylist.h"

using media::detail::HLSPlaylist;

namespace {

// A recorded broadcast that restarted: a key and a map in force from the start, a discontinuity
// before the third segment, byte ranges of one file (the second written without its offset).
constexpr const char* recorded = "#EXTM3U\r\n"
                                 "#EXT-X-VERSION:7\r\n"
                                 "#EXT-X-TARGETDURATION:4\r\n"
                                 "#EXT-X-MEDIA-SEQUENCE:10\r\n"
                                 "#EXT-X-PLAYLIST-TYPE:VOD\r\n"
                                 "#EXT-X-KEY:METHOD=AES-128,URI=\"key1\"\r\n"
                                 "#EXT-X-MAP:URI=\"init.mp4\"\r\n"
                                 "#EXTINF:4.0,\r\n"
                                 "#EXT-X-BYTERANGE:1000@0\r\n"
                                 "all.mp4\r\n"
                                 "\r\n"
                                 "#EXTINF:3.5,title\r\n"
                                 "#EXT-X-BYTERANGE:800\r\n"
                                 "all.mp4\r\n"
                                 "#EXT-X-DISCONTINUITY\r\n"
                                 "#EXTINF:4,\r\n"
                                 "b0.ts\r\n"
                                 "#EXTINF:2.25,\r\n"
                                 "b1.ts\r\n"
                                 "#EXT-X-ENDLIST\r\n";

TEST(HLSPlaylistTest, ReadsSegmentsTheirTimesAndTheParts) {
    const auto playlist = HLSPlaylist::parse(recorded);
    ASSERT_TRUE(playlist);
    EXPECT_TRUE(playlist->isComplete());
    EXPECT_EQ(playlist->targetDuration(), 4);
    // The sum of the four EXTINF values: 4 + 3.5 + 4 + 2.25.
    EXPECT_DOUBLE_EQ(playlist->duration(), 13.75);
    // The sequence counts up from the playlist's 10, and each start is the sum of the durations
    // before it, so the third segment begins at 4 + 3.5 = 7.5. A discontinuity marks just the
    // segment that follows the tag, which is why b1.ts is false again.
    struct Expected {
        const char* uri;
        std::int64_t sequence;
        double start, duration;
        bool discontinuity;
    } expected[] = {{"all.mp4", 10, 0, 4, false},
                    {"all.mp4", 11, 4, 3.5, false},
                    {"b0.ts", 12, 7.5, 4, true},
                    {"b1.ts", 13, 11.5, 2.25, false}};
    // Fatal on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(playlist->segments().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& segment = playlist->segments()[i];
        EXPECT_EQ(segment.uri, expected[i].uri);
        EXPECT_EQ(segment.sequence, expected[i].sequence);
        EXPECT_DOUBLE_EQ(segment.start, expected[i].start);
        EXPECT_DOUBLE_EQ(segment.duration, expected[i].duration);
        EXPECT_EQ(segment.discontinuity, expected[i].discontinuity);
    }
    // A run is a half-open range of segment indexes, split where a discontinuity falls: [0, 2) and
    // [2, 4). Its start is that of its first segment.
    const auto runs = playlist->runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0u);
    EXPECT_EQ(runs[0].end, 2u);
    EXPECT_EQ(runs[1].first, 2u);
    EXPECT_EQ(runs[1].end, 4u);
    EXPECT_DOUBLE_EQ(runs[1].start, 7.5);
}

// The values are the largest signed 64-bit number, a negative one of the same size, and the
// largest unsigned one, which does not fit in a signed 64-bit integer. Numbering a second segment
// after the first of them would overflow if it were taken as it stands.
TEST(HLSPlaylistTest, HostileSequenceNumbersStayInRange) {
    for (const char* sequence : {"9223372036854775807", "-9223372036854775807", "18446744073709551615"}) {
        SCOPED_TRACE(sequence);
        const auto playlist = HLSPlaylist::parse(std::string("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:") + sequence +
                                                 "\n#EXTINF:1,\na.ts\n#EXTINF:1,\nb.ts\n");
        // An extreme number does not make the playlist unreadable; it is only brought into range.
        ASSERT_TRUE(playlist);
        for (const auto& segment : playlist->segments()) {
            EXPECT_GE(segment.sequence, 0);
            // The extra 1 leaves room for the second segment when the first is numbered 2^53.
            EXPECT_LE(segment.sequence, (std::int64_t{1} << 53) + 1);
        }
    }
}

TEST(HLSPlaylistTest, OnlyMediaPlaylistsAreRead) {
    // The first two texts are multivariant playlists, which point to other playlists and hold no
    // segments; the third lacks the EXTM3U header.
    for (const char* text :
         {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n",
          "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"a.m3u8\"\n", "this is no playlist", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(HLSPlaylist::parse(text));
    }
}

TEST(HLSPlaylistTest, AnExcerptCarriesWhatItsFirstSegmentNeeds) {
    // Excerpt bounds are segment indexes with the end excluded, and passing true closes the text
    // with EXT-X-ENDLIST. Index 1 is numbered 10 + 1 = 11. Its range had no offset, so it
    // continues where the first one stopped, 0 + 1000, giving 800@1000. Lines end in a bare
    // newline although the source uses CRLF.
    const auto playlist = HLSPlaylist::parse(recorded);
    ASSERT_TRUE(playlist);
    // From the second segment: the key and map set before it, its byte range written in full.
    EXPECT_EQ(playlist->excerpt(1, 2, true), "#EXTM3U\n"
                                             "#EXT-X-VERSION:7\n"
                                             "#EXT-X-TARGETDURATION:4\n"
                                             "#EXT-X-PLAYLIST-TYPE:VOD\n"
                                             "#EXT-X-MEDIA-SEQUENCE:11\n"
                                             "#EXT-X-KEY:METHOD=AES-128,URI=\"key1\"\n"
                                             "#EXT-X-MAP:URI=\"init.mp4\"\n"
                                             "#EXTINF:3.5,title\n"
                                             "#EXT-X-BYTERANGE:800@1000\n"
                                             "all.mp4\n"
                                             "#EXT-X-ENDLIST\n");
    // The second part on its own, read again as the playlist it is.
    const auto part = HLSPlaylist::parse(playlist->excerpt(2, 4, true));
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->isComplete());
    // The cut falls on the discontinuity itself, so both segments belong to one run, with no empty
    // run ahead of it.
    EXPECT_EQ(part->runs().size(), 1u);
    ASSERT_EQ(part->segments().size(), 2u);
    // Numbers carry over from the whole playlist, 10 + 2, while the duration covers just the
    // excerpt, 4 + 2.25.
    EXPECT_EQ(part->segments()[0].sequence, 12);
    EXPECT_DOUBLE_EQ(part->duration(), 6.25);
}

// The closing discontinuity belongs to a segment that is yet to come, so losing it would hide the
// break from whoever reads on. The optional fourth argument of excerpt is added to the sequence
// number: 41 + (-41 + 7) = 7.
TEST(HLSPlaylistTest, ALiveExcerptKeepsWhatFollowsItsLastSegment) {
    const auto live = HLSPlaylist::parse("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:40\n"
                                         "#EXTINF:2,\ns40.ts\n#EXTINF:2,\ns41.ts\n#EXTINF:2,\ns42.ts\n"
                                         "#EXT-X-DISCONTINUITY\n");
    ASSERT_TRUE(live);
    // Without EXT-X-ENDLIST the playlist may still grow.
    EXPECT_FALSE(live->isComplete());
    EXPECT_EQ(live->excerpt(2, 3, false),
              "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:42\n#EXTINF:2,\ns42.ts\n#EXT-X-DISCONTINUITY\n");
    // This excerpt stops before the last segment, so the closing discontinuity must not appear in
    // it.
    EXPECT_EQ(live->excerpt(1, 2, false),
              "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:41\n#EXTINF:2,\ns41.ts\n");
    // Numbered again (its packager started again from 0): the numbers follow on from those read.
    EXPECT_EQ(live->excerpt(1, 2, false, -41 + 7),
              "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n#EXTINF:2,\ns41.ts\n");
}

} // namespace
