/*
 * Runs a capture from a camera and hands its pictures to outputs and preview layers.
 * startRunning() opens the gate under a new run number, starts the device and waits for the first
 * picture; the device then calls State::deliver() with that number, and stopRunning() closes the
 * gate before it stops the device. State is shared so that the device's callback can hold it
 * weakly. Three locks split the work: mutex for the setup, the gate's mutex for running and run,
 * startMutex for the wait.
 */
#include "platform/media/capture/CaptureSession.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "platform/core/RunLoop.h"
#include "platform/media/capture/CaptureVideoPreviewLayer.h"

namespace media {

namespace {

// How long startRunning() waits for the first picture before it gives up.
constexpr auto firstPictureWait = std::chrono::seconds(10);

} // namespace

// ---- Inputs -------------------------------------------------------------------------------------------

std::expected<std::shared_ptr<CaptureDeviceInput>, std::string> CaptureDeviceInput::make(std::shared_ptr<CaptureDevice> device) {
    if (!device) return std::unexpected("no capture device");
    if (CaptureDevice::authorizationStatus(device->mediaType()) != AuthorizationStatus::Authorized)
        return std::unexpected(device->localizedName() + ": access is not allowed");
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device)));
}

// ---- The session --------------------------------------------------------------------------------------

struct CaptureSession::State : std::enable_shared_from_this<CaptureSession::State> {
    mutable std::mutex mutex;
    Preset preset = Preset::High;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs;
    std::vector<std::shared_ptr<CaptureOutput>> outputs;
    std::vector<std::weak_ptr<CaptureVideoPreviewLayer>> previews;
    // Set once the device has started and emptied by stopRunning(); while it is set, another start
    // does nothing.
    std::shared_ptr<CaptureDevice> runningDevice;
    std::shared_ptr<CaptureDeliveryGate> gate = std::make_shared<CaptureDeliveryGate>();

    std::mutex startMutex;
    std::condition_variable firstPicture;
    bool pictureArrived = false;

    std::shared_ptr<CaptureDevice> videoDevice() const {
        for (const auto& input : inputs)
            if (input->device()->mediaType() == MediaType::Video) return input->device();
        return nullptr;
    }

    void deliver(const VideoFramePtr& frame, std::uint64_t run) {
        std::vector<std::shared_ptr<CaptureOutput>> to;
        std::vector<std::shared_ptr<CaptureVideoPreviewLayer>> layers;
        {
            // Copied so that mutex is free while outputs and layers take the picture; expired
            // layers are passed over.
            std::lock_guard lock(mutex);
            to = outputs;
            for (const auto& weak : previews)
                if (auto layer = weak.lock()) layers.push_back(std::move(layer));
        }
        {
            // Held for the whole hand-out, so stopRunning(), which needs this mutex too, cannot
            // close the gate halfway through a picture. An output must therefore not call
            // isOpen(), isRunning() or stopRunning() from within sessionDidCapture(): the mutex is
            // not recursive.
            std::lock_guard lock(gate->mutex);
            if (!gate->running || gate->run != run) return;
            for (const auto& output : to) output->sessionDidCapture(frame, run);
            for (const auto& layer : layers) layer->show(frame);
        }
        std::lock_guard lock(startMutex);
        if (!pictureArrived) {
            pictureArrived = true;
            firstPicture.notify_all();
        }
    }
};

std::shared_ptr<CaptureSession> CaptureSession::make() { return std::shared_ptr<CaptureSession>(new CaptureSession); }

CaptureSession::CaptureSession() : state_(std::make_shared<State>()) {}

CaptureSession::~CaptureSession() {
    stopRunning();
    std::lock_guard lock(state_->mutex);
    for (const auto& output : state_->outputs) output->attachToSession(nullptr, false);
}

CaptureDevice::Format CaptureSession::format(Preset preset) {
    return preset == Preset::High ? CaptureDevice::Format{1280, 720, 30} : CaptureDevice::Format{640, 480, 30};
}

CaptureSession::Preset CaptureSession::sessionPreset() const {
    std::lock_guard lock(state_->mutex);
    return state_->preset;
}

bool CaptureSession::canSetSessionPreset(Preset preset) const {
    std::lock_guard lock(state_->mutex);
    auto device = state_->videoDevice();
    // With no camera yet, any preset is accepted; startRunning() checks again against the camera
    // it finds.
    return !device || device->supportsFormat(format(preset));
}

void CaptureSession::setSessionPreset(Preset preset) {
    if (!canSetSessionPreset(preset)) return;
    std::lock_guard lock(state_->mutex);
    // Just stored: the device's format is set in startRunning(), so a capture already running
    // keeps its own.
    state_->preset = preset;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    if (!input) return false;
    std::lock_guard lock(state_->mutex);
    // One input per kind of media.
    return std::none_of(state_->inputs.begin(), state_->inputs.end(), [&](const auto& held) {
        return held->device()->mediaType() == input->device()->mediaType();
    });
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    if (!canAddInput(input)) return;
    bool hasVideo;
    std::vector<std::shared_ptr<CaptureOutput>> outputs;
    {
        std::lock_guard lock(state_->mutex);
        state_->inputs.push_back(input);
        hasVideo = state_->videoDevice() != nullptr;
        outputs = state_->outputs;
    }
    // Outputs already attached are attached again with the same gate, because a camera added after
    // them changes hasVideo.
    for (const auto& output : outputs) output->attachToSession(state_->gate, hasVideo);
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
    if (!output || output->isAttached()) return false;
    std::lock_guard lock(state_->mutex);
    // One output of each kind.
    return std::none_of(state_->outputs.begin(), state_->outputs.end(),
                        [&](const auto& held) { return typeid(*held) == typeid(*output); });
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output) {
    if (!canAddOutput(output)) return;
    bool hasVideo;
    {
        std::lock_guard lock(state_->mutex);
        state_->outputs.push_back(output);
        hasVideo = state_->videoDevice() != nullptr;
    }
    output->attachToSession(state_->gate, hasVideo);
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(state_->mutex);
    return state_->inputs;
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureSession::outputs() const {
    std::lock_guard lock(state_->mutex);
    return state_->outputs;
}

void CaptureSession::addPreviewLayer(const std::shared_ptr<CaptureVideoPreviewLayer>& layer) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->previews, [](const auto& weak) { return weak.expired(); });
    state_->previews.push_back(layer);
}

void CaptureSession::startRunning() {
    auto state = state_;
    std::shared_ptr<CaptureDevice> device;
    {
        std::lock_guard lock(state->mutex);
        if (state->runningDevice) return;
        device = state->videoDevice();
        if (!device) return;
        // A camera that cannot do the preset keeps the format it has.
        if (device->supportsFormat(format(state->preset))) device->setActiveFormat(format(state->preset));
    }
    std::uint64_t run;
    {
        std::lock_guard lock(state->gate->mutex);
        // Opened before the device starts, so that a picture delivered during startVideo() is not
        // turned away.
        state->gate->running = true;
        run = ++state->gate->run;
    }
    {
        std::lock_guard lock(state->startMutex);
        // Reset before startVideo() too: done later, it could erase the news of an early picture
        // and leave the wait to run its full ten seconds.
        state->pictureArrived = false;
    }
    // Weak, so that a handler the device still holds does not keep State, and through it the
    // device, alive.
    std::weak_ptr<State> weakState = state;
    auto started = device->startVideo([weakState, run](const VideoFramePtr& frame) {
        if (auto s = weakState.lock()) s->deliver(frame, run);
    });
    if (!started) {
        std::lock_guard lock(state->gate->mutex);
        state->gate->running = false;
        return;
    }
    {
        std::lock_guard lock(state->mutex);
        state->runningDevice = device;
    }
    // On the main thread a camera that follows the main run loop could never deliver while this
    // waits: there the start returns once the device has started.
    if (core::RunLoop::isMainThread()) return;
    std::unique_lock lock(state->startMutex);
    // False after ten seconds without a picture. A stop from another thread also sets
    // pictureArrived, so this wait then ends without stopping a second time.
    const bool flowing = state->firstPicture.wait_for(lock, firstPictureWait, [&] { return state->pictureArrived; });
    // stopRunning() locks startMutex, so it must be free by then.
    lock.unlock();
    if (!flowing) stopRunning();
}

void CaptureSession::stopRunning() {
    auto state = state_;
    {
        std::lock_guard lock(state->gate->mutex);
        if (!state->gate->running) return;
        state->gate->running = false;
        // Retires the number as well: a picture taken in run 1 stays shut out after a stop (2) and
        // a new start (3), although running is true again. The gate's mutex is let go before the
        // wait for delivery, because a callback holding delivery asks isOpen(), which needs it.
        ++state->gate->run;
    }
    // Waits for a delegate being told right now (unless it is this thread's own call).
    { std::lock_guard wait(state->gate->delivery); }
    {
        // A start still waiting for its first picture gives up.
        std::lock_guard lock(state->startMutex);
        state->pictureArrived = true;
        state->firstPicture.notify_all();
    }
    std::shared_ptr<CaptureDevice> device;
    {
        std::lock_guard lock(state->mutex);
        // Moving leaves runningDevice null, which lets the session start again. The device is
        // stopped after the lock is gone, since deliver() takes the same mutex on the camera's
        // thread.
        device = std::move(state->runningDevice);
    }
    if (device) device->stop();
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(state_->gate->mutex);
    // True from the moment a start opens the gate, before the first picture.
    return state_->gate->running;
}

} // namespace media
