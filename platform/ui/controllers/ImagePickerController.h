#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class Button;
class Image;
class ImagePickerController;
class Label;
class ScrollView;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// What a pick hands the delegate.
struct ImagePickerInfo {
    std::shared_ptr<Image> originalImage;
    // With editing allowed: the centre square of the original, and where it lies (in pixels).
    std::shared_ptr<Image> editedImage;
    std::optional<core::Rect> cropRect;
    // The file the picture came from, when it came from one.
    std::optional<std::filesystem::path> imageURL;
};

// Told of the outcome. Without an override either answer simply closes the picker.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerInfo& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// Where the picker's camera source takes its picture from. The capture layer installs its default
// camera at start-up (media::CaptureStillCamera::install); without one there is no camera source.
class ImagePickerCamera {
public:
    virtual ~ImagePickerCamera() = default;
    virtual bool isAvailable() const = 0;
    // One picture, or none and a message saying why; `completion` runs on the main queue.
    virtual void takePicture(std::function<void(std::shared_ptr<Image> picture, std::string failure)> completion) = 0;
};

// The system picture picker. The photo library is the user's pictures folder (see PhotoAlbum):
// the picker shows its pictures, newest first, and a tap picks one; "Cancel" gives up. The camera
// source shows a shutter button that takes one picture from the installed camera and picks it.
// Tests hand a picture in with pick().
class ImagePickerController : public ViewController {
public:
    // The most pictures the library view shows.
    static constexpr std::size_t maximumShownPictures = 60;

    ImagePickerController();
    ~ImagePickerController() override;

    // The library always; the camera when one is installed and has a device to take pictures with.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    // The camera of the camera source (null: none).
    static void setCamera(std::shared_ptr<ImagePickerCamera> camera);
    static std::shared_ptr<ImagePickerCamera> camera();
    // The picture files of the pictures folder, newest first; never a file outside the folder.
    static std::vector<std::filesystem::path> libraryFiles();

    ImagePickerSourceType sourceType() const { return sourceType_; }
    // An unavailable source is refused with a log line and the source stays as it was.
    void setSourceType(ImagePickerSourceType type);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }

    // The user picked `image` (from `file`, when it came from one): the delegate hears of it once.
    void pick(std::shared_ptr<Image> image, std::optional<std::filesystem::path> file = std::nullopt);
    // The user gave up: the delegate hears of it once.
    void cancel();

    // The centre square of `image`, and the square's rectangle in pixels.
    static std::pair<std::shared_ptr<Image>, core::Rect> centreSquare(const Image& image);

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void reloadLibrary();
    void layoutContent();
    void shutterTapped();

    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    bool answered_ = false;

    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> cancelButton_;
    std::shared_ptr<ScrollView> grid_;
    std::shared_ptr<Label> emptyLabel_;
    std::shared_ptr<Button> shutterButton_;
    std::vector<std::shared_ptr<Button>> cells_;
};

} // namespace ui
