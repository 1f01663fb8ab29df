#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/VideoFrame.h"
#include "platform/media/capture/CaptureDevice.h"

namespace media {

class CaptureSession;
class CaptureVideoPreviewLayer;

// A camera (or microphone) as a session's input: made only for a device the user lets the app use.
class CaptureDeviceInput {
public:
    static std::expected<std::shared_ptr<CaptureDeviceInput>, std::string> make(std::shared_ptr<CaptureDevice> device);
    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

private:
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
    std::shared_ptr<CaptureDevice> device_;
};

// Whether a session is delivering, shared with its outputs so that nothing they produce reaches
// anyone once the session has stopped (or restarted: each run has its own number). Outputs hold
// `delivery` while they call their delegates, and stopping waits for it, so that nothing arrives
// after stopRunning() has returned; a delegate may stop the session from its callback.
struct CaptureDeliveryGate {
    std::mutex mutex;
    bool running = false;
    std::uint64_t run = 0;
    std::recursive_mutex delivery;

    bool isOpen(std::uint64_t forRun) {
        std::lock_guard lock(mutex);
        return running && run == forRun;
    }
};

// Something a session feeds with pictures.
class CaptureOutput {
public:
    virtual ~CaptureOutput() = default;

protected:
    friend class CaptureSession;
    // Called on the camera's thread while the session runs.
    virtual void sessionDidCapture(const VideoFramePtr& frame, std::uint64_t run) = 0;
    // Joined to (or, with nulls, taken out of) a session.
    virtual void attachToSession(std::shared_ptr<CaptureDeliveryGate> gate, bool hasVideoInput) = 0;
    virtual bool isAttached() const = 0;
};

// Gathers an input and outputs and runs the capture. startRunning() blocks until pictures flow or
// the start failed, so call it off the main queue (called on the main thread it returns once the
// device has started); stopRunning() returns promptly and nothing is delivered after it returns.
// A session can be started again. Only one running session can use a device.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    enum class Preset {
        High,   // 1280 × 720
        Medium, // 640 × 480
    };

    static std::shared_ptr<CaptureSession> make();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    Preset sessionPreset() const;
    bool canSetSessionPreset(Preset preset) const;
    // A preset the session cannot take is refused (the preset stays as it was).
    void setSessionPreset(Preset preset);
    static CaptureDevice::Format format(Preset preset);

    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
    void addOutput(const std::shared_ptr<CaptureOutput>& output);
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    std::vector<std::shared_ptr<CaptureOutput>> outputs() const;

    void startRunning();
    void stopRunning();
    bool isRunning() const;

private:
    friend class CaptureVideoPreviewLayer;
    struct State;
    CaptureSession();
    void addPreviewLayer(const std::shared_ptr<CaptureVideoPreviewLayer>& layer);

    std::shared_ptr<State> state_;
};

} // namespace media
