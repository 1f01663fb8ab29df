// The queues of what a pipeline holds ahead of the playback time, on their own: how far each track
// is read and decoded, which track holds the others back, and what a picture costs before and
// after it is converted for display. Then the converter, on its thread, converting the first
// pictures of the queue.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/media/playback/DecodeQueues.h"
#include "platform/media/playback/PictureConverter.h"

namespace decodequeues {

using media::detail::DecodedAudio;
using media::detail::DecodeQueues;
using media::detail::PictureConverter;
using media::detail::PlaybackLimits;

// Pictures and sound come in eighths of a second: every time in these tests is exact.
constexpr double fps = 8;

// A decoded 4:2:0 picture of 64 x 48, grey at `luma`.
media::ffmpeg::FramePtr decodedPicture(int luma = 128) {
    media::ffmpeg::FramePtr frame = media::ffmpeg::makeFrame();
    frame->width = 64;
    frame->height = 48;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? frame->height : frame->height / 2;
        for (int y = 0; y < rows; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], plane == 0 ? luma : 128,
                        static_cast<std::size_t>(frame->linesize[plane]));
    }
    return frame;
}

std::size_t pictureBytes() { return DecodeQueues::Picture::of(*decodedPicture(), 0)->bytes; }

// Pictures decoded from `from` up to `to` seconds.
void queuePictures(DecodeQueues& queues, double from, double to, int luma = 128) {
    for (int n = 0; from + n / fps < to - 1e-9; ++n) {
        const double time = from + n / fps;
        auto picture = DecodeQueues::Picture::of(*decodedPicture(luma), time);
        ASSERT_TRUE(picture);
        queues.pushPicture(std::move(*picture), time + 1 / fps);
    }
}

// Compressed pictures read from `from` up to `to` seconds, `bytes` each.
void keepPackets(DecodeQueues& queues, double from, double to, int bytes = 100) {
    for (int n = 0; from + n / fps < to - 1e-9; ++n) {
        auto packet = media::ffmpeg::makePacket();
        ASSERT_GE(av_new_packet(packet.get(), bytes), 0);
        queues.keepPacket(std::move(packet), from + (n + 1) / fps);
    }
}

// Sound decoded from `from` up to `to` seconds, an eighth of a second a chunk.
void queueSound(DecodeQueues& queues, double from, double to) {
    for (int n = 0; from + n / fps < to - 1e-9; ++n) {
        DecodedAudio chunk;
        chunk.time = from + n / fps;
        chunk.samples.resize(static_cast<std::size_t>(DecodedAudio::sampleRate / fps) * DecodedAudio::channels);
        queues.pushSound(std::move(chunk));
    }
}

TEST(DecodeQueuesTest, ATrackHoldsTheOthersBackOnlyWhileItGoesOn) {
    struct Case {
        const char* name;
        bool videoInUse, audioInUse;
        double pictures, sound; // how far each is decoded
        double targetDuration;  // of the playlists read (0: no playlist)
        bool readToEnd;
        bool videoHolds, audioHolds;
    } cases[] = {
        {"both go on", true, true, 2, 1.5, 0, false, true, true},
        {"sound fell silent 9 s back", true, true, 10, 1, 0, false, true, false},
        {"pictures fell silent 9 s back", true, true, 1, 10, 0, false, false, true},
        // A playlist's segments each hold all their tracks: a lag of a segment is the mux's.
        {"sound 3 s back, 6 s segments", true, true, 5, 2, 6, false, true, true},
        {"sound 3 s back, 2 s segments", true, true, 5, 2, 2, false, true, false},
        // Read to its end, only what the demuxer hands out last may lag.
        {"read to its end, sound 0.375 s short", true, true, 5, 4.625, 0, true, true, true},
        {"read to its end, sound 0.625 s short", true, true, 5, 4.375, 0, true, true, false},
        {"a part of sound alone", false, true, 1, 3, 0, false, false, true},
        {"nothing open yet", false, false, 0, 0, 0, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeQueues queues(PlaybackLimits{});
        queues.useTracks(true, true);
        queues.useTracks(c.videoInUse, c.audioInUse);
        queues.noteTargetDuration(c.targetDuration);
        queuePictures(queues, 0, c.pictures);
        queueSound(queues, 0, c.sound);
        queues.setReadToEnd(c.readToEnd);
        EXPECT_EQ(queues.tracksHoldingBack(), std::pair(c.videoHolds, c.audioHolds));
        // What is decoded ahead is where the tracks holding back end.
        const double expected = c.videoHolds && c.audioHolds ? std::min(c.pictures, c.sound)
                                : c.videoHolds               ? c.pictures
                                                             : c.sound;
        EXPECT_NEAR(queues.bufferedEnd(), expected, 1e-9);
    }
}

TEST(DecodeQueuesTest, ReadsAheadByTheLookAheadOrALiveCushionWithinItsLimits) {
    PlaybackLimits limits; // 2 s ahead
    limits.packetBytes = 1000;
    struct Case {
        const char* name;
        bool live;
        double cushion;
        double pictures, sound; // how far each is read ahead of the playback time (1 s)
        int packetBytes;
        bool full;
    } cases[] = {
        {"both have the look-ahead", false, 0, 2, 2, 10, true},
        {"sound lags", false, 0, 2, 1, 10, false},
        {"pictures four times ahead", false, 0, 8, 1, 10, true},
        {"the packets read fill their ceiling", false, 0, 1, 1, 250, true},
        {"live, short of its cushion", true, 6, 5, 5, 10, false},
        {"live, past its cushion", true, 6, 6.5, 6.5, 10, true},
        {"recorded, a cushion is no matter", false, 6, 2, 2, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeQueues queues(limits);
        queues.useTracks(true, true);
        queues.setLive(c.live);
        queues.setLiveCushion(c.cushion);
        queues.setPlaybackTime(1);
        queuePictures(queues, 1, 1.5);
        keepPackets(queues, 1.5, 1 + c.pictures, c.packetBytes);
        queueSound(queues, 1, 1 + c.sound);
        EXPECT_EQ(queues.full(), c.full);
        EXPECT_NEAR(queues.loadedEnd(), 1 + std::min(c.pictures, c.sound), 1e-9);
        // A live stream that ran dry plays on once it holds its cushion, or all it reads ahead.
        EXPECT_EQ(queues.holdsLiveCushion(1), c.full || std::min(c.pictures, c.sound) >= c.cushion);
    }
}

TEST(DecodeQueuesTest, PicturesAreDecodedAheadWithinTheCeilingAndOneAlwaysFits) {
    PlaybackLimits limits;
    limits.videoBytes = 3 * pictureBytes();
    limits.convertedPictures = 2;
    DecodeQueues queues(limits);
    queues.useTracks(true, false);
    EXPECT_TRUE(queues.pictureRoom());
    queuePictures(queues, 0, 0.25);
    EXPECT_TRUE(queues.pictureRoom());
    queuePictures(queues, 0.25, 0.375);
    EXPECT_FALSE(queues.pictureRoom()) << "the ceiling in bytes";
    EXPECT_TRUE(queues.picturesAtCeiling());
    // Taken at 0.2: the latest due, the earlier one dropped, their bytes free again.
    auto taken = queues.takePicture(0.2);
    ASSERT_TRUE(taken);
    EXPECT_DOUBLE_EQ(taken->time, 0.125);
    EXPECT_EQ(queues.nextPictureTime(), 0.25);
    EXPECT_TRUE(queues.pictureRoom());
    EXPECT_FALSE(queues.takePicture(0.2));
    // One picture larger than the whole ceiling still fits an empty queue, and only it.
    PlaybackLimits tiny;
    tiny.videoBytes = 1;
    DecodeQueues small(tiny);
    EXPECT_TRUE(small.pictureRoom());
    queuePictures(small, 0, 0.125);
    EXPECT_FALSE(small.pictureRoom());
    // Up to the look-ahead in time, however small the pictures.
    DecodeQueues ahead(PlaybackLimits{});
    queuePictures(ahead, 0, 1.875);
    EXPECT_TRUE(ahead.pictureRoom());
    queuePictures(ahead, 1.875, 2.0);
    EXPECT_FALSE(ahead.pictureRoom());
    ahead.setPlaybackTime(0.5);
    EXPECT_TRUE(ahead.pictureRoom());
}

TEST(DecodeQueuesTest, TheWorkerRestsUntilPlaybackHasUsedTheRefillOrWhatIsDecodedRunsLow) {
    // Pictures decoded up to `decodedTo`; the worker rests from 0; the playback time moves on:
    // whether that wakes it.
    struct Case {
        const char* name;
        double refill, decodedTo, time;
        bool due;
    };
    const Case cases[] = {
        {"an eighth of a second played of the refill's quarter", 0.25, 2, 0.125, false},
        {"the refill played", 0.25, 2, 0.25, true},
        {"well past the refill", 0.25, 2, 1.0, true},
        {"a long refill, over half the look-ahead decoded", 5, 1.5, 0.375, false},
        {"a long refill, under half the look-ahead decoded", 5, 1.5, 0.625, true},
    };
    for (const auto& c : cases) {
        PlaybackLimits limits;
        limits.refillSeconds = c.refill;
        DecodeQueues queues(limits);
        queues.useTracks(true, false);
        queuePictures(queues, 0, c.decodedTo);
        EXPECT_TRUE(queues.refillDue()) << c.name << ": the worker works";
        queues.rest();
        EXPECT_FALSE(queues.refillDue()) << c.name << ": it has just begun to rest";
        queues.setPlaybackTime(c.time);
        EXPECT_EQ(queues.refillDue(), c.due) << c.name;
        queues.rest(); // resting on does not move its start
        EXPECT_EQ(queues.refillDue(), c.due) << c.name;
        queues.work();
        EXPECT_TRUE(queues.refillDue()) << c.name << ": at work again";
        queues.rest();
        queues.startOver(c.time);
        EXPECT_TRUE(queues.refillDue()) << c.name << ": a seek ends the rest";
    }
}

TEST(DecodeQueuesTest, APictureConvertedCostsItsDisplayFormOnlyAndOneThatCannotBeIsNotTriedAgain) {
    PlaybackLimits limits;
    limits.convertedPictures = 2;
    DecodeQueues queues(limits);
    queuePictures(queues, 0, 0.375);
    DecodeQueues::Picture* first = queues.pictureToConvert();
    ASSERT_TRUE(first);
    const std::uint64_t firstNumber = first->number;
    queues.setConverting(firstNumber);
    DecodeQueues::Picture* second = queues.pictureToConvert();
    ASSERT_TRUE(second);
    EXPECT_NE(second->number, firstNumber) << "the one being converted is not handed out twice";
    const std::uint64_t secondNumber = second->number;
    queues.setConverting(std::nullopt);
    auto shown = std::make_shared<media::VideoFrame>(64, 48, 0.0);
    queues.pictureConverted(firstNumber, shown);
    queues.pictureConverted(secondNumber, nullptr);
    EXPECT_FALSE(queues.pictureToConvert()) << "only the first two are converted ahead, once each";
    // The bytes held: a picture converted counts as shown (64 x 48 x 4, more than decoded), the
    // others as decoded.
    ASSERT_GT(shown->byteCount(), pictureBytes());
    PlaybackLimits ceiling;
    ceiling.videoBytes = 3 * pictureBytes() + 1;
    DecodeQueues counted(ceiling);
    queuePictures(counted, 0, 0.375);
    EXPECT_FALSE(counted.picturesAtCeiling());
    counted.pictureConverted(counted.pictureToConvert()->number, shown);
    EXPECT_TRUE(counted.picturesAtCeiling());
    const auto taken = counted.takePicture(0);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->shown, shown);
    EXPECT_FALSE(taken->decoded) << "its decoded form went back to the decoder";
    EXPECT_FALSE(counted.picturesAtCeiling());
}

TEST(DecodeQueuesTest, StartingOverDropsWhatIsQueuedAndDroppedPacketsAreReadAgain) {
    DecodeQueues queues(PlaybackLimits{});
    queues.useTracks(true, true);
    queuePictures(queues, 0, 1);
    keepPackets(queues, 1, 2);
    queueSound(queues, 0, 2);
    EXPECT_NEAR(queues.loadedEnd(), 2, 1e-9);
    EXPECT_NEAR(queues.readEnd(), 2, 1e-9);
    queues.dropPackets();
    EXPECT_FALSE(queues.packetsWaiting());
    EXPECT_NEAR(queues.loadedEnd(), 1, 1e-9) << "read again from where the decoded pictures end";
    queues.markEnded();
    queues.startOver(30);
    EXPECT_FALSE(queues.ended());
    EXPECT_FALSE(queues.nextPictureTime());
    EXPECT_FALSE(queues.nextSoundTime());
    EXPECT_DOUBLE_EQ(queues.bufferedEnd(), 30);
    EXPECT_DOUBLE_EQ(queues.playbackTime(), 30);
}

// Waits, looking every few milliseconds, until `done` holds under `mutex`; at most 10 s.
bool waitFor(std::mutex& mutex, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (done()) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A converter of the first two pictures of its queues, stopped at the end of the test.
class PictureConverterTest : public ::testing::Test {
protected:
    static PlaybackLimits twoAhead() {
        PlaybackLimits limits;
        limits.convertedPictures = 2;
        return limits;
    }
    void TearDown() override {
        stop = true;
        {
            std::lock_guard lock(mutex);
            converter.stopping();
        }
        converter.join();
        EXPECT_TRUE(converter.done());
    }

    PlaybackLimits limits = twoAhead();
    std::mutex mutex;
    std::atomic<bool> stop{false};
    DecodeQueues queues{limits};
    PictureConverter converter{mutex, queues, stop, limits.convertedPictures};
};

TEST_F(PictureConverterTest, ConvertsTheFirstPicturesAheadAndATakenOneOnTheTakersThread) {
    EXPECT_TRUE(converter.done());
    {
        std::lock_guard lock(mutex);
        queuePictures(queues, 0, 0.5, 235); // white
    }
    converter.start();
    EXPECT_FALSE(converter.done());
    // The first two are converted; the others wait until they come among the first two.
    ASSERT_TRUE(waitFor(mutex, [&] { return !queues.pictureToConvert(); }));
    std::optional<DecodeQueues::Picture> first, last;
    {
        std::lock_guard lock(mutex);
        first = queues.takePicture(0);
        last = queues.takePicture(0.375); // the playback time jumped: 0.125 and 0.25 go
        converter.picturesChanged();
    }
    ASSERT_TRUE(first && last);
    ASSERT_TRUE(first->shown);
    EXPECT_FALSE(last->shown);
    for (const auto& picture : {first->shown, converter.convertTaken(*last)}) {
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 64);
        EXPECT_EQ(picture->height(), 48);
        for (int channel = 0; channel < 3; ++channel) EXPECT_GE(picture->row(24)[32 * 4 + channel], 250);
    }
    EXPECT_DOUBLE_EQ(converter.convertTaken(*last)->time(), 0.375);

    // Asleep with nothing to convert, the converter wakes for pictures queued later, and for the
    // next one that comes among the first two when one is taken.
    {
        std::lock_guard lock(mutex);
        queuePictures(queues, 0.5, 0.875, 16); // black
        converter.picturesChanged();
    }
    ASSERT_TRUE(waitFor(mutex, [&] { return !queues.pictureToConvert(); }));
    {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(queues.takePicture(0.5));
        converter.picturesChanged();
    }
    ASSERT_TRUE(waitFor(mutex, [&] { return !queues.pictureToConvert(); }));
    for (const double time : {0.625, 0.75}) {
        std::optional<DecodeQueues::Picture> picture;
        {
            std::lock_guard lock(mutex);
            picture = queues.takePicture(time);
        }
        ASSERT_TRUE(picture && picture->shown) << time;
        EXPECT_LE(picture->shown->row(24)[32 * 4], 5) << time;
    }
}

// A screen that stops looking at the pictures (hidden, or none shows the player) stops the
// converter: the pictures taken then are converted only if they are looked at, and a look starts it
// again.
TEST_F(PictureConverterTest, ConvertsAheadOnlyWhileThePicturesTakenAreLookedAt) {
    const int unread = static_cast<int>(PictureConverter::unreadPictures);
    {
        std::lock_guard lock(mutex);
        queuePictures(queues, 0, (unread + 10) / fps, 235); // white
    }
    converter.start();
    // Takes the next picture as the pipeline does.
    double time = 0;
    auto take = [&] {
        std::optional<DecodeQueues::Picture> picture;
        {
            std::lock_guard lock(mutex);
            picture = queues.takePicture(time);
            EXPECT_TRUE(picture) << time;
            if (!picture) return std::make_pair(media::VideoFramePtr(), false);
            converter.taken(*picture);
            converter.picturesChanged();
        }
        time += 1 / fps;
        return std::make_pair(converter.convertTaken(*picture), picture->shown != nullptr);
    };
    ASSERT_TRUE(waitFor(mutex, [&] { return !queues.pictureToConvert(); }));
    for (int n = 0; n < unread; ++n) {
        EXPECT_TRUE(converter.convertsAhead()) << n;
        (void)take(); // never looked at
    }
    EXPECT_FALSE(converter.convertsAhead()) << "no look at the last pictures taken";
    // What the thread had converted or begun goes; after it, nothing is converted ahead, and each
    // picture is converted when it is looked at.
    for (int n = 0; n < 3; ++n) (void)take();
    for (int n = 0; n < 3; ++n) {
        const auto [frame, convertedAhead] = take();
        EXPECT_FALSE(convertedAhead) << n;
        ASSERT_TRUE(frame);
        if (n < 2) continue;
        EXPECT_GE(frame->row(24)[32 * 4], 250) << "converted as it is looked at";
    }
    // That look starts the thread again.
    EXPECT_FALSE(converter.convertsAhead());
    (void)take();
    EXPECT_TRUE(converter.convertsAhead());
    ASSERT_TRUE(waitFor(mutex, [&] { return !queues.pictureToConvert(); }));
    const auto [frame, convertedAhead] = take();
    EXPECT_TRUE(convertedAhead);
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->row(24)[32 * 4], 250);
}

} // namespace decodequeues
