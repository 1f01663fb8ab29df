// The playback timeline on its own, fed packets' time stamps: a live stream whose time stamps start
// again or leap, one rebased after an opening again, a seek's target clamped to where the streams
// start, and a seek that lands after its target going further back.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

#include <cmath>
#include <optional>
#include <vector>

#include "platform/media/codec/FFmpegSupport.h"
#include "platform/media/playback/PlaybackTimeline.h"

namespace playbacktimeline {

using media::detail::PlaybackTimeline;
using Track = PlaybackTimeline::Track;

constexpr AVRational videoBase{1, 90000};
constexpr AVRational soundBase{1, 48000};
constexpr double frame = 1.0 / 30;

// A packet at `seconds` in `base`, lasting `duration` seconds (0: none stated).
media::ffmpeg::PacketPtr packetAt(double seconds, AVRational base, double duration = 0) {
    auto packet = media::ffmpeg::makePacket();
    packet->pts = packet->dts = std::llround(seconds * base.den / base.num);
    packet->duration = std::llround(duration * base.den / base.num);
    return packet;
}

double secondsOf(const AVPacket& packet, AVRational base) {
    return static_cast<double>(packet.pts) * base.num / base.den;
}

TEST(PlaybackTimelineTest, ALiveStreamWhoseTimeStampsStartAgainOrLeapGoesOnInOneTimeline) {
    // Pictures and sound read up to 10 s; then the next packet of one stream lies at `next`. A
    // stream that starts again goes on from where what was read of both ends, and the other stream
    // follows it by the same amount when it starts again too.
    struct Case {
        const char* name;
        double next;
        bool newTimeline;
        double placedAt;
    } cases[] = {
        {"follows on", 10, false, 10},         {"a little back (a muxer's jitter)", 9.7, false, 9.7},
        {"started again from 0", 0, true, 10}, {"leapt 500 s ahead", 510, true, 10},
        {"a little ahead (a muxer's jitter)", 10.4, false, 10.4},
        // Segments passed over (expired, refused): the last picture would stand while the clock ran.
        {"a hole of 5 s", 15, true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackTimeline timeline;
        timeline.startInput(0);
        for (int n = 0; n < 300; ++n) {
            const double t = n * frame;
            EXPECT_FALSE(timeline.follow(Track::video, *packetAt(t, videoBase, frame), videoBase, frame));
            EXPECT_FALSE(timeline.follow(Track::audio, *packetAt(t, soundBase, frame), soundBase, frame));
        }
        auto video = packetAt(c.next, videoBase, frame);
        EXPECT_EQ(timeline.follow(Track::video, *video, videoBase, frame), c.newTimeline);
        EXPECT_NEAR(secondsOf(*video, videoBase), c.placedAt, 1e-6);
        if (!c.newTimeline) continue;
        // The sound of the new broadcast, a little after its first picture, keeps its distance.
        auto sound = packetAt(c.next + 0.1, soundBase, frame);
        EXPECT_TRUE(timeline.follow(Track::audio, *sound, soundBase, frame));
        EXPECT_NEAR(secondsOf(*sound, soundBase), c.placedAt + 0.1, 1e-4);
        // And the packets after them follow on, on the new timeline.
        auto later = packetAt(c.next + 0.2, videoBase, frame);
        EXPECT_FALSE(timeline.follow(Track::video, *later, videoBase, frame));
        EXPECT_NEAR(secondsOf(*later, videoBase), c.placedAt + 0.2, 1e-6);
    }
    // Sound that stops for a while as the pictures go on is no hole: it goes on where it is.
    PlaybackTimeline timeline;
    timeline.startInput(0);
    for (int n = 0; n < 300; ++n) {
        timeline.follow(Track::video, *packetAt(n * frame, videoBase, frame), videoBase, frame);
        timeline.follow(Track::audio, *packetAt(n * frame, soundBase, frame), soundBase, frame);
    }
    for (int n = 300; n < 360; ++n)
        EXPECT_FALSE(timeline.follow(Track::video, *packetAt(n * frame, videoBase, frame), videoBase, frame));
    auto sound = packetAt(360 * frame, soundBase, frame);
    EXPECT_FALSE(timeline.follow(Track::audio, *sound, soundBase, frame));
    EXPECT_NEAR(secondsOf(*sound, soundBase), 360 * frame, 1e-4);
}

TEST(PlaybackTimelineTest, AStreamOpenedAgainIsRebasedOnItsFirstStampedPacket) {
    PlaybackTimeline timeline;
    timeline.startInput(1.5);
    EXPECT_DOUBLE_EQ(timeline.playbackTime(90000 * 3, videoBase), 1.5);
    timeline.rebaseAt(12);
    auto unstamped = media::ffmpeg::makePacket();
    timeline.rebaseOn(*unstamped, videoBase);
    EXPECT_DOUBLE_EQ(timeline.origin(), 1.5) << "a packet without a time stamp places nothing";
    timeline.rebaseOn(*packetAt(100, videoBase), videoBase);
    EXPECT_DOUBLE_EQ(timeline.playbackTime(90000 * 100, videoBase), 12);
    timeline.rebaseOn(*packetAt(200, videoBase), videoBase);
    EXPECT_DOUBLE_EQ(timeline.playbackTime(90000 * 101, videoBase), 13) << "rebased once only";
}

TEST(PlaybackTimelineTest, ASeekTargetIsClampedToWhereTheStreamsStart) {
    PlaybackTimeline timeline;
    timeline.startInput(1.5); // the input's first time stamp
    // Sound that starts before the pictures: a target before the pictures' start goes to it.
    EXPECT_EQ(timeline.inputTimestamp(0, {1.5, 1.25}), 1'500'000);
    EXPECT_EQ(timeline.inputTimestamp(0, {1.75, 1.25}), 1'750'000);
    EXPECT_EQ(timeline.inputTimestamp(5, {1.75, 1.25}), 6'500'000);
    EXPECT_EQ(timeline.inputTimestamp(0, {std::nullopt, std::nullopt}), 1'500'000);
}

TEST(PlaybackTimelineTest, ASeekThatLandsAfterItsTargetGoesFurtherBackThenFromTheStart) {
    // A playlist whose stated lengths understate its segments: the seek to 30 s keeps landing at
    // 34 s. Each time the input goes back by as far as it went past, and a target duration (2 s)
    // more than the time before; the fourth time, from the start.
    PlaybackTimeline timeline;
    timeline.startInput(0);
    timeline.landSeek(30);
    std::vector<double> froms;
    for (int attempt = 0; attempt < 5 && timeline.landingSeek(); ++attempt) {
        const auto missed = timeline.seekMissed(*packetAt(34, videoBase), videoBase, frame, 2);
        ASSERT_TRUE(missed);
        EXPECT_DOUBLE_EQ(missed->target, 30);
        EXPECT_NEAR(missed->landedAt, 34, 1e-9);
        froms.push_back(missed->from);
    }
    EXPECT_EQ(froms, (std::vector<double>{24, 22, 20, 0}));
    EXPECT_FALSE(timeline.landingSeek()) << "the start holds the target";

    // At its target, or within half a picture after it, the seek has landed.
    for (double landed : {29.0, 30.0, 30.01}) {
        SCOPED_TRACE(landed);
        timeline.landSeek(30);
        EXPECT_FALSE(timeline.seekMissed(*packetAt(landed, videoBase), videoBase, frame, 2));
        EXPECT_FALSE(timeline.landingSeek());
    }
    // A target whose going back reaches the start ends the landing there.
    timeline.landSeek(3);
    const auto missed = timeline.seekMissed(*packetAt(4, videoBase), videoBase, frame, 6);
    ASSERT_TRUE(missed);
    EXPECT_DOUBLE_EQ(missed->from, 0);
    EXPECT_FALSE(timeline.landingSeek());
}

} // namespace playbacktimeline
