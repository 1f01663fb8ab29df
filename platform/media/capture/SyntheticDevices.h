#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/media/capture/CaptureDevice.h"

namespace media {

// A camera whose pictures follow the current Clock: picture n is due 1/frameRate seconds after
// picture n-1. The timing runs on the main run loop; pictures are made on a queue of the camera's,
// one at a time: a picture that falls due while the one before is still being made or handed over
// is dropped, as a camera drops the frames it has no buffer for, so that a camera that falls
// behind delivers fewer pictures instead of older and older ones. On a manual clock, a test that
// moves the clock a picture at a time and waits for each (framesDelivered) gets every picture.
class ClockDrivenCamera : public CaptureDevice {
public:
    ~ClockDrivenCamera() override;
    // Pictures delivered since the last start (counted once handed over).
    std::uint64_t framesDelivered() const;

protected:
    explicit ClockDrivenCamera(Description description) : CaptureDevice(std::move(description)) {}
    std::expected<void, std::string> open() override;
    void close() override;
    // Picture `number`, shown at `time`; none skips it. Called on the camera's queue.
    virtual VideoFramePtr render(std::uint64_t number, double time, const Format& format) = 0;

private:
    void scheduleNext();
    void tick(std::uint64_t generation);
    // Makes and delivers one picture; whether it was delivered.
    bool makePicture(std::uint64_t generation, std::uint64_t number, double time, const Format& format);

    mutable std::mutex stateMutex_;
    std::uint64_t generation_ = 0;
    double start_ = 0;
    std::uint64_t next_ = 0;
    std::uint64_t delivered_ = 0;
    bool making_ = false; // a picture is being made or handed over
    Format format_;
    core::RunLoop::TimerId timer_ = 0;
    std::shared_ptr<core::DispatchQueue> queue_;
};

// The test-pattern camera: moving colour bars with the frame number in a band (TestPattern).
class TestPatternCamera final : public ClockDrivenCamera {
public:
    static std::shared_ptr<TestPatternCamera> make();
    ~TestPatternCamera() override;

protected:
    TestPatternCamera();
    VideoFramePtr render(std::uint64_t number, double time, const Format& format) override;
};

// A picture file shown as a live feed, for scanning a code without a webcam: a PNG or JPEG file,
// read again when it changes, or a folder whose pictures take turns, a second each. A picture
// larger than the format is scaled once, keeping its proportions, to fit in it (a smaller one
// keeps its size), and every delivery of it shares those pixels; a file that cannot be read is
// tried again only once its modification time or size changes. The format's rate sets how often a
// picture is delivered.
class ImageFileCamera final : public ClockDrivenCamera {
public:
    static constexpr double secondsPerPicture = 1;

    // A still changes seldom: at most this many pictures a second are delivered.
    static constexpr double maximumFrameRate = 10;

    static std::shared_ptr<ImageFileCamera> make(std::filesystem::path path);
    ~ImageFileCamera() override;
    const std::filesystem::path& path() const { return path_; }
    void setActiveFormat(Format format) override;

protected:
    explicit ImageFileCamera(std::filesystem::path path);
    VideoFramePtr render(std::uint64_t number, double time, const Format& format) override;

private:
    // The picture last read, scaled to the format it was read for; none when that file, as it
    // was then, could not be read (it is not tried again until it changes).
    struct Loaded {
        std::filesystem::path file;
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        int width = 0;
        int height = 0;
        VideoFramePtr picture;
    };
    std::vector<std::filesystem::path> pictures() const;

    std::filesystem::path path_;
    Loaded loaded_; // camera queue only
};

// A camera that shows what a test hands it: push() delivers a picture at once, on the caller's
// thread. It can be told the largest size it takes, to answer session presets.
class TestFrameSource final : public CaptureDevice {
public:
    static std::shared_ptr<TestFrameSource> make();
    ~TestFrameSource() override;

    void push(const VideoFramePtr& frame);
    void setLargestFormat(Format format);
    bool supportsFormat(const Format& format) const override;

protected:
    TestFrameSource();
    std::expected<void, std::string> open() override { return {}; }
    void close() override {}

private:
    mutable std::mutex mutex_;
    std::optional<Format> largest_;
};

// The tone microphone: a 440 Hz sine at 48 kHz, mono, whose samples follow the current Clock: a
// test on a manual clock receives exactly the time it advances (flush() delivers up to now).
class ToneMicrophone final : public CaptureDevice {
public:
    static constexpr int sampleRate = 48000;
    static constexpr double tickSeconds = 0.02;

    static std::shared_ptr<ToneMicrophone> make();
    ~ToneMicrophone() override;
    void flush() override;

protected:
    ToneMicrophone();
    std::expected<void, std::string> open() override;
    void close() override;

private:
    void scheduleNext();
    void emitUpToNow(std::uint64_t generation);

    std::mutex stateMutex_;
    std::uint64_t generation_ = 0;
    double start_ = 0;
    std::uint64_t emitted_ = 0;
    core::RunLoop::TimerId timer_ = 0;
};

} // namespace media
