/*
 * Supplies capture devices that need no hardware: cameras that draw a test pattern or show picture
 * files, a source whose frames are pushed by hand, and a microphone that plays a tone. The cameras
 * and the microphone are driven by timers on the main run loop, timed by core::Clock; the cameras
 * make their pictures on a serial queue of their own. Opening and closing both raise generation_,
 * and a timer or picture that carries an older number is dropped. stateMutex_ guards this state.
 */
#include "platform/media/capture/SyntheticDevices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/media/TestPattern.h"
#include "platform/ui/images/Image.h"

namespace media {

namespace {

double now() { return core::Clock::current().now(); }

} // namespace

// ---- Clock-driven cameras ------------------------------------------------------------------------

ClockDrivenCamera::~ClockDrivenCamera() = default;

std::uint64_t ClockDrivenCamera::framesDelivered() const {
    std::lock_guard lock(stateMutex_);
    return delivered_;
}

std::expected<void, std::string> ClockDrivenCamera::open() {
    std::lock_guard lock(stateMutex_);
    ++generation_;
    // The format is fixed for this opening, so a later setActiveFormat() cannot shift the times of
    // pictures counted from start_.
    format_ = activeFormat();
    start_ = now();
    next_ = 0;
    delivered_ = 0;
    if (!queue_) queue_ = core::DispatchQueue::makeSerial("media.camera." + uniqueID());
    scheduleNext();
    return {};
}

void ClockDrivenCamera::close() {
    std::lock_guard lock(stateMutex_);
    // Cancelling is not enough: a tick may already be waiting for stateMutex_, or a picture may be
    // in the making. The new number makes them give up at their next check.
    ++generation_;
    if (timer_) core::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

// Times are worked out from start_ and the picture's number, not from the last tick, so delays do
// not add up: at 30 pictures a second, number 90 is due 3 seconds after start_, however late
// number 89 was.
void ClockDrivenCamera::scheduleNext() {
    // Holding stateMutex_.
    const double at = start_ + static_cast<double>(next_) / format_.frameRate;
    std::weak_ptr<CaptureDevice> weakSelf = weak_from_this();
    const std::uint64_t generation = generation_;
    timer_ = core::RunLoop::main().schedule(at, [weakSelf, generation] {
        if (auto self = weakSelf.lock()) static_cast<ClockDrivenCamera&>(*self).tick(generation);
    });
}

void ClockDrivenCamera::tick(std::uint64_t generation) {
    std::lock_guard lock(stateMutex_);
    if (generation != generation_) return;
    // The number is used up and the next tick set before the check below, so a slow picture costs
    // numbers, not rhythm. At 30 a second, if number 5 takes 80 ms to make, 6 and 7 are dropped
    // and 8 comes next with its own due time.
    const std::uint64_t number = next_++;
    scheduleNext();
    if (making_) return; // dropped
    making_ = true;
    const double time = start_ + static_cast<double>(number) / format_.frameRate;
    const Format format = format_;
    std::weak_ptr<CaptureDevice> weakSelf = weak_from_this();
    queue_->async([weakSelf, generation, number, time, format] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& camera = static_cast<ClockDrivenCamera&>(*self);
        const bool delivered = camera.makePicture(generation, number, time, format);
        std::lock_guard lock(camera.stateMutex_);
        // Cleared whatever the generation, because open() leaves it alone: a picture from before a
        // restart may still hold it.
        camera.making_ = false;
        if (delivered && generation == camera.generation_) ++camera.delivered_;
    });
}

bool ClockDrivenCamera::makePicture(std::uint64_t generation, std::uint64_t number, double time, const Format& format) {
    {
        std::lock_guard lock(stateMutex_);
        if (generation != generation_) return false;
    }
    auto frame = render(number, time, format);
    if (!frame) return false;
    {
        std::lock_guard lock(stateMutex_);
        if (generation != generation_) return false;
    }
    deliver(frame);
    return true;
}

// ---- Test-pattern camera ------------------------------------------------------------------------

std::shared_ptr<TestPatternCamera> TestPatternCamera::make() { return std::shared_ptr<TestPatternCamera>(new TestPatternCamera); }

TestPatternCamera::TestPatternCamera()
    : ClockDrivenCamera({MediaType::Video, DeviceType::BuiltInWideAngleCamera, Position::Front, "synthetic.camera.test-pattern",
                         "Test Pattern Camera", true}) {}

TestPatternCamera::~TestPatternCamera() { stop(); }

VideoFramePtr TestPatternCamera::render(std::uint64_t number, double time, const Format& format) {
    return TestPattern::frame(format.width, format.height, static_cast<std::uint32_t>(number), time);
}

// ---- Image-file camera --------------------------------------------------------------------------

std::shared_ptr<ImageFileCamera> ImageFileCamera::make(std::filesystem::path path) {
    return std::shared_ptr<ImageFileCamera>(new ImageFileCamera(std::move(path)));
}

ImageFileCamera::ImageFileCamera(std::filesystem::path path)
    : ClockDrivenCamera({MediaType::Video, DeviceType::BuiltInWideAngleCamera, Position::Front, "synthetic.camera.image-file",
                         "Picture File Camera", true}),
      path_(std::move(path)) {
    setActiveFormat(activeFormat());
}

ImageFileCamera::~ImageFileCamera() { stop(); }

void ImageFileCamera::setActiveFormat(Format format) {
    format.frameRate = std::min(format.frameRate, maximumFrameRate);
    ClockDrivenCamera::setActiveFormat(format);
}

std::vector<std::filesystem::path> ImageFileCamera::pictures() const {
    auto isPicture = [](const std::filesystem::path& file) {
        std::string extension = file.extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
    };
    std::error_code ec;
    // A path that is no directory is returned unchecked; if it is missing, render() finds out when
    // it asks for the file's last write time and returns null.
    if (!std::filesystem::is_directory(path_, ec)) return {path_};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
        if (entry.is_regular_file(ec) && isPicture(entry.path())) files.push_back(entry.path());
    // directory_iterator promises no order; sorting lets render() walk the files in the same order
    // from call to call.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

// The picture of `file` as a frame no larger than `width` x `height` (0: any), decoded at the
// size it is shown at; none when the file is no picture we read.
VideoFramePtr stillFrame(const std::filesystem::path& file, int width, int height) {
    const auto bytes = core::AtomicFile::read(file);
    if (!bytes) return nullptr;
    const bool bounded = width > 0 && height > 0;
    auto image = ui::Image::fromData(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), 1,
                                     bounded ? core::Size{double(width), double(height)} : core::Size{});
    if (!image) return nullptr;
    const double pixelWidth = image->size().width * image->scale(), pixelHeight = image->size().height * image->scale();
    // Capped at 1, so small pictures are not enlarged. For 4000 × 3000 in 1280 × 720 the ratios
    // are 0.32 and 0.24; the smaller wins and gives 960 × 720.
    const double fit = bounded ? std::min({width / pixelWidth, height / pixelHeight, 1.0}) : 1.0;
    if (fit < 1) {
        // At least one pixel: a 10000 × 2 strip scaled by 0.128 would otherwise round down to
        // height 0. The division below turns pixels back into the units of size().
        const double w = std::max(1.0, std::floor(pixelWidth * fit)), h = std::max(1.0, std::floor(pixelHeight * fit));
        image = image->resized({w / image->scale(), h / image->scale()});
        if (!image) return nullptr;
    }
    return VideoFrame::fromPixels(image->pixels());
}

} // namespace

VideoFramePtr ImageFileCamera::render(std::uint64_t number, double time, const Format& format) {
    const auto files = pictures();
    if (files.empty()) return nullptr;
    // Taken from the picture's number, not from the clock: at 5 a second, number 30 is 6 seconds
    // in, and if secondsPerPicture were 2 that would be turn 3, the second of two files.
    const auto turn = static_cast<std::size_t>(static_cast<double>(number) / format.frameRate / secondsPerPicture);
    const auto& file = files[turn % files.size()];
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(file, ec);
    if (ec) return nullptr;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return nullptr;
    // Read again only when another file is due, the file changed or the format did; a file that
    // could not be read is remembered as such until then.
    if (loaded_.file != file || loaded_.modified != modified || loaded_.size != size || loaded_.width != format.width ||
        loaded_.height != format.height) {
        loaded_ = {file, modified, size, format.width, format.height, stillFrame(file, format.width, format.height)};
    }
    if (!loaded_.picture) return nullptr;
    // A fresh frame each time, since setting the time on the kept one would change a frame that
    // earlier receivers may still hold.
    auto frame = std::make_shared<VideoFrame>(*loaded_.picture);
    frame->setTime(time);
    return frame;
}

// ---- Test frame source --------------------------------------------------------------------------

std::shared_ptr<TestFrameSource> TestFrameSource::make() { return std::shared_ptr<TestFrameSource>(new TestFrameSource); }

TestFrameSource::TestFrameSource()
    : CaptureDevice({MediaType::Video, DeviceType::BuiltInWideAngleCamera, Position::Front, "synthetic.camera.test-source",
                     "Test Frame Source", true}) {}

TestFrameSource::~TestFrameSource() { stop(); }

void TestFrameSource::push(const VideoFramePtr& frame) { deliver(frame); }

void TestFrameSource::setLargestFormat(Format format) {
    std::lock_guard lock(mutex_);
    largest_ = format;
}

bool TestFrameSource::supportsFormat(const Format& format) const {
    std::lock_guard lock(mutex_);
    // The size counts, not the frame rate. With a largest format of 640 × 480, CaptureSession
    // refuses the High preset.
    return !largest_ || (format.width <= largest_->width && format.height <= largest_->height);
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
    // Set from now, so a late tick moves the later ones; no sound is lost, as emitUpToNow()
    // measures what is due from start_.
    timer_ = core::RunLoop::main().schedule(now() + tickSeconds, [weakSelf, generation] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& microphone = static_cast<ToneMicrophone&>(*self);
        microphone.emitUpToNow(generation);
        std::lock_guard lock(microphone.stateMutex_);
        // After a close and reopen, open() has set its own timer; an old tick that went on would
        // start a second chain.
        if (generation == microphone.generation_) microphone.scheduleNext();
    });
}

void ToneMicrophone::emitUpToNow(std::uint64_t generation) {
    // Delivered holding the state, so that sound from the timer and from flush() stays in order.
    std::lock_guard lock(stateMutex_);
    if (generation != generation_) return;
    // The small addition keeps rounding from losing a sample: 479.9999999 counts as 480.
    const auto due = static_cast<std::uint64_t>(std::floor((now() - start_) * sampleRate + 1e-6));
    // Nothing new yet; this also keeps the unsigned difference below from wrapping.
    if (due <= emitted_) return;
    AudioBuffer buffer;
    buffer.time = start_ + static_cast<double>(emitted_) / sampleRate;
    buffer.sampleRate = sampleRate;
    buffer.channels = 1;
    buffer.samples.resize(due - emitted_);
    // The fill starts at the position already reached: with 960 emitted and 1440 due, it makes 480
    // samples from position 960, stamped with the time of the first.
    ToneGenerator().fill(buffer.samples.data(), buffer.samples.size(), 1, sampleRate, emitted_);
    emitted_ = due;
    deliver(buffer);
}

} // namespace media
