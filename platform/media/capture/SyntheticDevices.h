#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/media/capture/CaptureDevice.h"

namespace media {

// The test-pattern camera: moving colour bars with the frame number in a band (TestPattern), one
// picture every 1/frameRate seconds of the current Clock, so that on a manual clock a test gets
// exactly the pictures of the time it advances. Pictures are drawn on a queue of the camera's.
class TestPatternCamera final : public CaptureDevice {
public:
    static std::shared_ptr<TestPatternCamera> make();
    ~TestPatternCamera() override;

    // Pictures delivered since the last start.
    std::uint64_t framesDelivered() const;

protected:
    TestPatternCamera();
    std::expected<void, std::string> open() override;
    void close() override;

private:
    void scheduleNext();
    void tick(std::uint64_t generation);

    mutable std::mutex stateMutex_;
    std::uint64_t generation_ = 0;
    double start_ = 0;
    std::uint64_t next_ = 0;
    std::uint64_t delivered_ = 0;
    Format format_;
    core::RunLoop::TimerId timer_ = 0;
    std::shared_ptr<core::DispatchQueue> queue_;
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
