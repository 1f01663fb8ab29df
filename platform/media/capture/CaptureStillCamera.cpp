#include "platform/media/capture/CaptureStillCamera.h"

#include <atomic>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/media/VideoFrame.h"
#include "platform/media/capture/CaptureDevice.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/SystemText.h"

namespace media {

void CaptureStillCamera::install() { ui::ImagePickerController::setCamera(std::make_shared<CaptureStillCamera>()); }

bool CaptureStillCamera::isAvailable() const { return CaptureDevice::defaultDevice(MediaType::Video) != nullptr; }

void CaptureStillCamera::takePicture(std::function<void(std::shared_ptr<ui::Image>, std::string)> completion) {
    CaptureDevice::requestAccess(MediaType::Video, [completion = std::move(completion)](bool granted) {
        if (!granted) {
            completion(nullptr, ui::systemText("没有相机权限，请在设置中允许使用相机", "Camera access is not allowed"));
            return;
        }
        std::shared_ptr<CaptureDevice> device = CaptureDevice::defaultDevice(MediaType::Video);
        if (!device) {
            completion(nullptr, ui::systemText("没有可用的相机", "No camera is available"));
            return;
        }
        // The first picture the camera delivers is the photo; the camera stops right after it. The
        // shot holds the camera while it runs and lets go of it then.
        struct Shot {
            std::shared_ptr<CaptureDevice> device;
            std::atomic<bool> taken{false};
        };
        auto shot = std::make_shared<Shot>();
        shot->device = device;
        auto started = device->startVideo([shot, completion](const VideoFramePtr& frame) {
            if (!frame || shot->taken.exchange(true)) return;
            core::DispatchQueue::main().async([shot, frame, completion] {
                if (std::shared_ptr<CaptureDevice> camera = std::move(shot->device)) camera->stop();
                completion(imageFromFrame(frame), std::string());
            });
        });
        if (!started) {
            shot->device.reset();
            // The device's own words (English, and naming the device) are for the log.
            core::log("[camera] " + started.error());
            completion(nullptr, ui::systemText("相机无法启动，请稍后再试", "The camera cannot be started"));
            return;
        }
        device->flush();
    });
}

} // namespace media
