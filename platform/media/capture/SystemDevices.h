#pragma once

// Internal to platform/media: the machine's own camera (Video4Linux) and microphone (PulseAudio,
// else ALSA), read through libavdevice on a thread of each device's.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/media/capture/CaptureDevice.h"

struct AVFormatContext;

namespace media::detail {

class SystemCaptureDevice final : public CaptureDevice {
public:
    // The first video capture node under /dev, if any.
    static std::shared_ptr<SystemCaptureDevice> firstCamera();
    // The default sound input, when a sound server or a capture card is present.
    static std::shared_ptr<SystemCaptureDevice> defaultMicrophone();
    ~SystemCaptureDevice() override;

protected:
    std::expected<void, std::string> open() override;
    void close() override;

private:
    SystemCaptureDevice(Description description, std::string inputFormat, std::string inputName);
    void run();
    static int interrupted(void* opaque);

    std::string inputFormat_;
    std::string inputName_;
    std::atomic<bool> stopping_{false};
    AVFormatContext* format_ = nullptr;
    std::thread thread_;
};

} // namespace media::detail
