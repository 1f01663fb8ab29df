#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/ImagePickerController.h"

namespace media {

// The image picker's camera: one picture from the capture layer's default camera (the machine's,
// the image-file camera or the test pattern, see CaptureDevice), once the user allowed the camera.
// install() hands it to ui::ImagePickerController; start-up calls it before the first view.
class CaptureStillCamera final : public ui::ImagePickerCamera {
public:
    static void install();

    bool isAvailable() const override;
    void takePicture(std::function<void(std::shared_ptr<ui::Image> picture, std::string failure)> completion) override;
};

} // namespace media
