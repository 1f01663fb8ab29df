/*
 * Encodes short picture and sound tracks with the real encoders, feeds their packets to the writer
 * that turns them into FLV tags, and checks the order and number of tags that come out. The writer
 * is made from the two encoder contexts, and its first tags are taken and discarded, so what is
 * taken afterwards stems from the packets written. One test varies the arrival order; the other
 * leaves the sound track silent, then late, then declared absent.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <vector>

#include "platform/media/TestPattern.h"
#include "platform/media/codec/Encoders.h"
#include "platform/media/streaming/FLVTagWriter.h"
#include "platform/media/streaming/RTMPSession.h"

namespace {

using media::ffmpeg::PacketPtr;

// Encoded packets of both tracks, in the order each encoder made them.
struct EncodedTracks {
    // The encoders are kept beside their packets because each test makes its writers from their
    // contexts, after encodeTracks has returned.
    std::unique_ptr<media::ffmpeg::VideoEncoder> video;
    std::unique_ptr<media::ffmpeg::AudioEncoder> audio;
    std::vector<PacketPtr> videoPackets;
    std::vector<PacketPtr> audioPackets;
};

// The checks here are EXPECT rather than ASSERT, since a fatal gtest assertion can only be used in
// a function that returns void.
EncodedTracks encodeTracks(int pictures, double soundSeconds) {
    EncodedTracks tracks;
    tracks.video = *media::ffmpeg::VideoEncoder::make({96, 64, 15, 200'000, 1}, true);
    tracks.audio = *media::ffmpeg::AudioEncoder::make({media::AudioFormat::AAC, 44100, 2, 64'000, 16}, true);
    for (int n = 0; n < pictures; ++n) {
        auto frame = media::TestPattern::frame(96, 64, static_cast<std::uint32_t>(n), n / 15.0);
        EXPECT_TRUE(tracks.video->encode(*frame, n / 15.0, tracks.videoPackets));
    }
    EXPECT_TRUE(tracks.video->flush(tracks.videoPackets));
    // The samples are interleaved for two channels: 0.2 seconds gives 8820 sample frames, so 17640
    // floats. The encoder is given the frame count, hence the division by 2 below.
    std::vector<float> tone(static_cast<std::size_t>(soundSeconds * 44100) * 2);
    // i / 2 gives both channels of a frame the same phase. A step of 0.0627 radians at 44100
    // frames a second is a tone of about 440 Hz.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(static_cast<float>(i / 2) * 0.0627f);
    EXPECT_TRUE(tracks.audio->encode(tone.data(), tone.size() / 2, tracks.audioPackets));
    EXPECT_TRUE(tracks.audio->flush(tracks.audioPackets));
    return tracks;
}

// In FLV the second body byte of an AVC or AAC tag is its packet type, and 0 marks the decoder
// configuration instead of coded media. The size check comes first so that a shorter body is not
// indexed.
bool isConfiguration(const media::rtmp::FLVTag& tag) { return tag.body.size() > 1 && tag.body[1] == 0; }

TEST(FLVTagWriterTest, PacksTheTracksInTimeOrderWhateverOrderTheyArriveIn) {
    // Six pictures (a third of a second) and as much sound: each order fits in the writer's wait
    // for the other track.
    auto tracks = encodeTracks(6, 0.35);
    ASSERT_FALSE(tracks.videoPackets.empty());
    ASSERT_FALSE(tracks.audioPackets.empty());
    enum class Order { VideoFirst, AudioFirst, Alternating };
    // Every order gets a writer of its own, because timestamps and the late count carry on within
    // one writer. The packets are the same ones each time; arrivals only borrows them from tracks.
    for (Order order : {Order::VideoFirst, Order::AudioFirst, Order::Alternating}) {
        SCOPED_TRACE(static_cast<int>(order));
        auto writer = media::rtmp::FLVTagWriter::make(tracks.video->context(), tracks.audio->context());
        ASSERT_TRUE(writer) << writer.error();
        (void)(*writer)->takeTags(); // metadata and configurations

        std::vector<std::pair<AVPacket*, bool>> arrivals;
        auto track = [&](bool video) {
            for (auto& packet : video ? tracks.videoPackets : tracks.audioPackets)
                arrivals.emplace_back(packet.get(), video);
        };
        switch (order) {
        case Order::VideoFirst: track(true), track(false); break;
        case Order::AudioFirst: track(false), track(true); break;
        case Order::Alternating:
            // Taking turns is not time order either: a picture lasts about 67 ms and an AAC packet
            // of 1024 samples about 23 ms. Once the shorter track runs out, the rest of the longer
            // one follows alone.
            for (std::size_t i = 0; i < std::max(tracks.videoPackets.size(), tracks.audioPackets.size()); ++i) {
                if (i < tracks.videoPackets.size()) arrivals.emplace_back(tracks.videoPackets[i].get(), true);
                if (i < tracks.audioPackets.size()) arrivals.emplace_back(tracks.audioPackets[i].get(), false);
            }
            break;
        }

        for (auto [packet, video] : arrivals) {
            auto written = (*writer)->write(packet, video);
            ASSERT_TRUE(written) << written.error();
        }
        // Packets still waiting for the other track come out only with the flush; without it the
        // counts below could fall short.
        ASSERT_TRUE((*writer)->flush());
        const auto tags = (*writer)->takeTags();
        std::size_t videoTags = 0, audioTags = 0;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(tags[i].timestamp, tags[i - 1].timestamp) << "tag " << i;
            }
            // A configuration tag has no packet behind it, so it is left out of the counts, but
            // its timestamp has already been compared above.
            if (isConfiguration(tags[i])) continue;
            videoTags += tags[i].type == media::rtmp::Video;
            audioTags += tags[i].type == media::rtmp::Audio;
        }
        EXPECT_EQ(videoTags, tracks.videoPackets.size());
        EXPECT_EQ(audioTags, tracks.audioPackets.size());
        EXPECT_EQ((*writer)->droppedLatePackets(), 0u);
    }
}

TEST(FLVTagWriterTest, ATrackThatFellSilentHoldsTheOtherBackOnlySoLong) {
    // Four seconds of pictures and no sound: they go out once they span more than the writer
    // waits, and sound that turns up later than what went out is dropped rather than sent back in
    // time.
    auto tracks = encodeTracks(60, 0.2);
    auto writer = media::rtmp::FLVTagWriter::make(tracks.video->context(), tracks.audio->context());
    ASSERT_TRUE(writer) << writer.error();
    (void)(*writer)->takeTags();
    for (auto& packet : tracks.videoPackets) ASSERT_TRUE((*writer)->write(packet.get(), true));
    auto tags = (*writer)->takeTags();
    ASSERT_FALSE(tags.empty());
    EXPECT_LT(tags.size(), tracks.videoPackets.size()); // the newest pictures still wait
    // Timestamps are in milliseconds. The newest picture is at 59 / 15 s, about 3933 ms, so this
    // bound means that some 2.8 seconds of pictures are still held.
    EXPECT_LE(tags.back().timestamp, 1100u);
    for (auto& packet : tracks.audioPackets) ASSERT_TRUE((*writer)->write(packet.get(), false));
    ASSERT_TRUE((*writer)->flush());
    // Joined to the tags taken earlier, so that the order is also checked across the seam between
    // the two takes.
    for (auto& tag : (*writer)->takeTags()) tags.push_back(std::move(tag));
    for (std::size_t i = 1; i < tags.size(); ++i) EXPECT_GE(tags[i].timestamp, tags[i - 1].timestamp) << "tag " << i;
    EXPECT_GT((*writer)->droppedLatePackets(), 0u);

    // A microphone that went away is not waited for at all.
    auto unheld = media::rtmp::FLVTagWriter::make(tracks.video->context(), tracks.audio->context());
    ASSERT_TRUE(unheld) << unheld.error();
    (void)(*unheld)->takeTags();
    (*unheld)->setTracksReceiving(true, false);
    for (auto& packet : tracks.videoPackets) ASSERT_TRUE((*unheld)->write(packet.get(), true));
    // No flush here: every picture must already be out.
    EXPECT_EQ((*unheld)->takeTags().size(), tracks.videoPackets.size());
}

} // namespace
