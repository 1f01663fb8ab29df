/*
 * Chooses the default camera and microphone and runs the life cycle that devices share.
 * defaultDevice() takes instances from a process-wide registry, so callers asking for the same
 * device share its running state. A start claims the device, stores the handler and then calls the
 * subclass's open(); the subclass passes what it captures to deliver(), which forwards it to the
 * handler. stop() withdraws the handler before it calls close(). The device's mutex guards this
 * state, and is held while a handler runs but not during open() or close().
 */
#include "platform/media/capture/CaptureDevice.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/UserDefaults.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/media/capture/SystemDevices.h"

namespace media {

namespace {

// Devices live as long as the process once found, so that every user of a device shares one
// instance (and one "in use" state).
struct Registry {
    std::mutex mutex;
    std::shared_ptr<CaptureDevice> testVideoSource;
    std::shared_ptr<CaptureDevice> systemCamera;
    // Remembers that the search was made even when it found nothing, so a missing camera is not
    // searched for on each call. One connected later is not noticed in this process.
    bool systemCameraLooked = false;
    std::shared_ptr<CaptureDevice> systemMicrophone;
    bool systemMicrophoneLooked = false;
    std::shared_ptr<CaptureDevice> testPatternCamera;
    std::shared_ptr<ImageFileCamera> imageFileCamera;
    std::shared_ptr<CaptureDevice> toneMicrophone;
};

Registry& registry() {
    static Registry* instance = new Registry; // never destroyed: devices may still be stopping at exit
    return *instance;
}

} // namespace

CaptureDevice::CaptureDevice(Description description)
    : mediaType_(description.mediaType), deviceType_(description.deviceType), position_(description.position),
      uniqueID_(std::move(description.uniqueID)), localizedName_(std::move(description.localizedName)),
      synthetic_(description.synthetic) {}

CaptureDevice::~CaptureDevice() = default;

// Only the exact value "1" counts in the environment; with "0" or "true" the user-defaults flag
// decides.
bool CaptureDevice::syntheticDevicesEnabled() {
    if (const char* value = std::getenv("ORV_SYNTHETIC_CAPTURE"); value && std::strcmp(value, "1") == 0) return true;
    return core::UserDefaults::standard().boolean(syntheticDevicesKey);
}

void CaptureDevice::installTestVideoSource(std::shared_ptr<CaptureDevice> device) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.testVideoSource = std::move(device);
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(MediaType type) {
    auto& r = registry();
    // Held for the whole choice, so two threads asking at once cannot each create an instance of
    // the same device.
    std::lock_guard lock(r.mutex);
    const bool synthetic = syntheticDevicesEnabled();
    if (type == MediaType::Video) {
        if (r.testVideoSource) return r.testVideoSource;
        // An empty setting counts as none.
        if (const auto file = core::UserDefaults::standard().string(imageFileCameraKey); file && !file->empty()) {
            // A changed path replaces the camera here, while users of the former one keep it
            // through their own pointer.
            if (!r.imageFileCamera || r.imageFileCamera->path() != *file) r.imageFileCamera = ImageFileCamera::make(*file);
            return r.imageFileCamera;
        }
        if (!r.systemCameraLooked) {
            r.systemCamera = detail::SystemCaptureDevice::firstCamera();
            r.systemCameraLooked = true;
        }
        if (r.systemCamera) return r.systemCamera;
        if (!synthetic) return nullptr;
        if (!r.testPatternCamera) r.testPatternCamera = TestPatternCamera::make();
        return r.testPatternCamera;
    }
    // Sound reverses the order used for pictures: the tone microphone comes before a real one,
    // whereas the test-pattern camera only fills in for a missing camera.
    if (synthetic) {
        if (!r.toneMicrophone) r.toneMicrophone = ToneMicrophone::make();
        return r.toneMicrophone;
    }
    if (!r.systemMicrophoneLooked) {
        r.systemMicrophone = detail::SystemCaptureDevice::defaultMicrophone();
        r.systemMicrophoneLooked = true;
    }
    return r.systemMicrophone;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(DeviceType deviceType, MediaType type, Position position) {
    // This filters the default device and does not search for another: if the default camera is
    // External, asking for BuiltInWideAngleCamera gives null.
    auto device = defaultDevice(type);
    if (!device || device->deviceType() != deviceType) return nullptr;
    if (position != Position::Unspecified && device->position() != position) return nullptr;
    return device;
}

CaptureDevice::Format CaptureDevice::activeFormat() const {
    std::lock_guard lock(mutex_);
    return format_;
}

void CaptureDevice::setActiveFormat(Format format) {
    // An unusable format is ignored without notice and the former one stays: 16 by 16 is accepted,
    // 15 by 16 is not. The negated comparison also rejects a NaN rate.
    if (format.width < 16 || format.height < 16 || !(format.frameRate > 0)) return;
    std::lock_guard lock(mutex_);
    format_ = format;
}

std::expected<void, std::string> CaptureDevice::startVideo(VideoHandler handler) {
    if (mediaType_ != MediaType::Video) return std::unexpected(localizedName_ + " captures no video");
    return start(std::move(handler), nullptr);
}

std::expected<void, std::string> CaptureDevice::startAudio(AudioHandler handler) {
    if (mediaType_ != MediaType::Audio) return std::unexpected(localizedName_ + " captures no sound");
    return start(nullptr, std::move(handler));
}

std::expected<void, std::string> CaptureDevice::start(VideoHandler video, AudioHandler audio) {
    {
        std::lock_guard lock(mutex_);
        if (running_) return std::unexpected(localizedName_ + " is in use");
        // Claimed before open(), because deliver() drops whatever arrives while running_ is false,
        // and a device may deliver as soon as it opens.
        running_ = true;
        videoHandler_ = std::move(video);
        audioHandler_ = std::move(audio);
    }
    // Called without the lock, so a thread that open() starts can deliver at once instead of
    // waiting for open() to return.
    auto opened = open();
    if (!opened) {
        std::lock_guard lock(mutex_);
        // Gives the device back so that a later start can try again. close() is not called on this
        // path, so open() has to clean up after its own failure.
        running_ = false;
        videoHandler_ = nullptr;
        audioHandler_ = nullptr;
    }
    return opened;
}

void CaptureDevice::stop() {
    {
        // Taking the lock waits for a handler running on another thread; after this block no
        // further call gets through.
        std::lock_guard lock(mutex_);
        if (!running_) return;
        running_ = false;
        videoHandler_ = nullptr;
        audioHandler_ = nullptr;
    }
    // Called without the lock: a close() that waits for the device's thread would otherwise
    // deadlock with a deliver() waiting for the mutex. A repeated stop() does not reach this.
    close();
}

bool CaptureDevice::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void CaptureDevice::deliver(const VideoFramePtr& frame) {
    // Held during the handler, which is what lets stop() wait for it. The mutex is recursive, so a
    // handler may call isRunning() or activeFormat() on its own device.
    std::lock_guard lock(mutex_);
    if (running_ && videoHandler_) videoHandler_(frame);
}

void CaptureDevice::deliver(const AudioBuffer& buffer) {
    // A slow handler holds up stop() and the other calls that need the lock, so lengthy work
    // belongs on another queue, as AudioRecorder does with its file writing.
    std::lock_guard lock(mutex_);
    if (running_ && audioHandler_) audioHandler_(buffer);
}

} // namespace media
