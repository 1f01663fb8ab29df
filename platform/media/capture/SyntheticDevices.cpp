#include "platform/media/capture/SyntheticDevices.h"

#include <cmath>

#include "platform/core/Clock.h"
#include "platform/media/TestPattern.h"

namespace media {

namespace {

double now() { return core::Clock::current().now(); }

} // namespace

// ---- Test-pattern camera ------------------------------------------------------------------------

std::shared_ptr<TestPatternCamera> TestPatternCamera::make() { return std::shared_ptr<TestPatternCamera>(new TestPatternCamera); }

TestPatternCamera::TestPatternCamera()
    : CaptureDevice({MediaType::Video, DeviceType::BuiltInWideAngleCamera, Position::Front, "synthetic.camera.test-pattern",
                     "Test Pattern Camera", true}) {}

TestPatternCamera::~TestPatternCamera() { stop(); }

std::uint64_t TestPatternCamera::framesDelivered() const {
    std::lock_guard lock(stateMutex_);
    return delivered_;
}

std::expected<void, std::string> TestPatternCamera::open() {
    std::lock_guard lock(stateMutex_);
    ++generation_;
    format_ = activeFormat();
    start_ = now();
    next_ = 0;
    delivered_ = 0;
    if (!queue_) queue_ = core::DispatchQueue::makeSerial("media.camera.test-pattern");
    scheduleNext();
    return {};
}

void TestPatternCamera::close() {
    std::lock_guard lock(stateMutex_);
    ++generation_;
    if (timer_) core::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void TestPatternCamera::scheduleNext() {
    // Holding stateMutex_.
    const double at = start_ + static_cast<double>(next_) / format_.frameRate;
    std::weak_ptr<CaptureDevice> weakSelf = weak_from_this();
    const std::uint64_t generation = generation_;
    timer_ = core::RunLoop::main().schedule(at, [weakSelf, generation] {
        if (auto self = weakSelf.lock()) static_cast<TestPatternCamera&>(*self).tick(generation);
    });
}

void TestPatternCamera::tick(std::uint64_t generation) {
    std::lock_guard lock(stateMutex_);
    if (generation != generation_) return;
    const std::uint64_t number = next_++;
    const double time = start_ + static_cast<double>(number) / format_.frameRate;
    const Format format = format_;
    std::weak_ptr<CaptureDevice> weakSelf = weak_from_this();
    queue_->async([weakSelf, generation, number, time, format] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& camera = static_cast<TestPatternCamera&>(*self);
        {
            std::lock_guard lock(camera.stateMutex_);
            if (generation != camera.generation_) return;
            ++camera.delivered_;
        }
        camera.deliver(TestPattern::frame(format.width, format.height, static_cast<std::uint32_t>(number), time));
    });
    scheduleNext();
}

// ---- Tone microphone ------------------------------------------------------------------------------

std::shared_ptr<ToneMicrophone> ToneMicrophone::make() { return std::shared_ptr<ToneMicrophone>(new ToneMicrophone); }

ToneMicrophone::ToneMicrophone()
    : CaptureDevice({MediaType::Audio, DeviceType::BuiltInMicrophone, Position::Unspecified, "synthetic.microphone.tone",
                     "Tone Microphone", true}) {}

ToneMicrophone::~ToneMicrophone() { stop(); }

std::expected<void, std::string> ToneMicrophone::open() {
    std::lock_guard lock(stateMutex_);
    ++generation_;
    start_ = now();
    emitted_ = 0;
    scheduleNext();
    return {};
}

void ToneMicrophone::close() {
    std::lock_guard lock(stateMutex_);
    ++generation_;
    if (timer_) core::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void ToneMicrophone::flush() {
    std::uint64_t generation;
    {
        std::lock_guard lock(stateMutex_);
        generation = generation_;
    }
    emitUpToNow(generation);
}

void ToneMicrophone::scheduleNext() {
    // Holding stateMutex_.
    std::weak_ptr<CaptureDevice> weakSelf = weak_from_this();
    const std::uint64_t generation = generation_;
    timer_ = core::RunLoop::main().schedule(now() + tickSeconds, [weakSelf, generation] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& microphone = static_cast<ToneMicrophone&>(*self);
        microphone.emitUpToNow(generation);
        std::lock_guard lock(microphone.stateMutex_);
        if (generation == microphone.generation_) microphone.scheduleNext();
    });
}

void ToneMicrophone::emitUpToNow(std::uint64_t generation) {
    // Delivered holding the state, so that sound from the timer and from flush() stays in order.
    std::lock_guard lock(stateMutex_);
    if (generation != generation_) return;
    const auto due = static_cast<std::uint64_t>(std::floor((now() - start_) * sampleRate + 1e-6));
    if (due <= emitted_) return;
    AudioBuffer buffer;
    buffer.time = start_ + static_cast<double>(emitted_) / sampleRate;
    buffer.sampleRate = sampleRate;
    buffer.channels = 1;
    buffer.samples.resize(due - emitted_);
    ToneGenerator().fill(buffer.samples.data(), buffer.samples.size(), 1, sampleRate, emitted_);
    emitted_ = due;
    deliver(buffer);
}

} // namespace media
