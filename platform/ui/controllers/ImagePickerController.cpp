/*
 * Shows the pictures of the photo album folder in a grid, or a shutter button for the installed
 * camera, and hands the chosen picture to the delegate. libraryFiles lists the folder,
 * reloadLibrary turns the files into cells, and a tap on a cell reads its file again and calls
 * pick. pick and cancel share answered_, so a picker answers at most once. Closing is left to the
 * delegate; the picker closes itself when there is none. The installed camera is shared by all
 * pickers and guarded by a mutex.
 */
#include "platform/ui/controllers/ImagePickerController.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/SheetContainerView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/PhotoAlbum.h"
#include "platform/ui/system/SystemText.h"

namespace ui {
namespace fs = std::filesystem;

namespace {

constexpr double pickerHeaderHeight = 56;
constexpr double gridSpacing = 2;
constexpr int gridColumns = 3;
constexpr double thumbnailSize = 128;

// Judges by the name alone, in any case, so IMG.JPG counts. A file that turns out not to be a
// picture is dropped in reloadLibrary, when it fails to load.
bool isPictureFile(const fs::path& path) {
    std::string extension = path.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char gives for non-ASCII bytes where it is signed.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".gif" ||
           extension == ".webp";
}

// True when `path`, with every link resolved, lies inside `root` (itself resolved).
bool resolvesInside(const fs::path& path, const fs::path& root) {
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    if (ec) return false;
    // Compares whole path components: with root /a/album, /a/album/x/p.png gives x/p.png and is
    // inside, while a link to /a/album2/p.png gives ../album2/p.png and is not, though a plain
    // prefix test would accept it. A broken link has already failed in canonical.
    const fs::path relative = resolved.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

std::mutex cameraMutex;
std::shared_ptr<ImagePickerCamera> installedCamera;

} // namespace

// The default answers just close the picker; a delegate that overrides them has to dismiss it
// itself.
void ImagePickerControllerDelegate::didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerInfo&) {
    picker.dismiss(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismiss(true);
}

ImagePickerController::ImagePickerController() = default;
ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type != ImagePickerSourceType::Camera) return true;
    const std::shared_ptr<ImagePickerCamera> installed = camera();
    return installed && installed->isAvailable();
}

void ImagePickerController::setCamera(std::shared_ptr<ImagePickerCamera> camera) {
    std::lock_guard lock(cameraMutex);
    installedCamera = std::move(camera);
}

std::shared_ptr<ImagePickerCamera> ImagePickerController::camera() {
    std::lock_guard lock(cameraMutex);
    // Returns a shared copy, so a camera replaced by another thread stays alive while a caller is
    // still using this one.
    return installedCamera;
}

// The newest pictures come first. A folder that is missing or cannot be resolved gives an empty
// list, not an error.
std::vector<fs::path> ImagePickerController::libraryFiles() {
    std::error_code ec;
    const fs::path root = fs::canonical(PhotoAlbum::directory(), ec);
    if (ec) return {};
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    // Links to folders are not followed; links to files count only when they stay inside.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        // The name test comes first as it needs no disk access. is_regular_file follows links, so
        // a link to a file passes it and resolvesInside then decides by the target.
        if (!isPictureFile(path) || !it->is_regular_file(ec) || !resolvesInside(path, root)) continue;
        const auto time = fs::last_write_time(path, ec);
        // A file whose time cannot be read counts as the oldest and goes to the end. The error
        // left in `ec` does not stop the loop, because increment sets it anew before the next
        // test.
        found.emplace_back(ec ? fs::file_time_type::min() : time, path);
    }
    // Equal times fall back on the path, so the order is the same on each reload whatever order
    // the folder is read in.
    std::ranges::sort(found, [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<fs::path> files;
    for (auto& entry : found) files.push_back(std::move(entry.second));
    return files;
}

// An unavailable source leaves the current one in place.
void ImagePickerController::setSourceType(ImagePickerSourceType type) {
    if (!isSourceTypeAvailable(type)) {
        core::systemLog("[ImagePicker] the camera is not available on this machine");
        return;
    }
    sourceType_ = type;
    if (isViewLoaded()) reloadLibrary();
}

// Cuts the largest centred square and returns it with its place in the original, in pixels. For
// 400 by 300 the side is 300, left 50 and top 0; an odd remainder rounds down, so 401 by 300 also
// starts at 50.
std::pair<std::shared_ptr<Image>, core::Rect> ImagePickerController::centreSquare(const Image& image) {
    const PixelBuffer pixels = image.pixels();
    const int side = std::min(pixels.width(), pixels.height());
    const int left = (pixels.width() - side) / 2;
    const int top = (pixels.height() - side) / 2;
    PixelBuffer square(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) square.setPixel(x, y, pixels.pixel(left + x, top + y));
    }
    return {Image::fromPixels(square, image.scale()), core::Rect{double(left), double(top), double(side), double(side)}};
}

// ---- Answers ------------------------------------------------------------------------------------

void ImagePickerController::pick(std::shared_ptr<Image> image, std::optional<fs::path> file) {
    // A null image does not count as an answer, so the picker stays usable.
    if (answered_ || !image) return;
    // Set before the delegate is called, so a cancel or second pick from inside that call is
    // ignored.
    answered_ = true;
    ImagePickerInfo info;
    info.originalImage = image;
    info.imageURL = std::move(file);
    // The edited picture is the automatic centre crop; the user is not asked to adjust it.
    if (allowsEditing_) {
        auto [edited, crop] = centreSquare(*image);
        info.editedImage = std::move(edited);
        info.cropRect = crop;
    }
    // Closing may release the last other reference to the picker; this one keeps it alive until
    // the method returns. It requires the picker to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->didFinishPickingMediaWithInfo(*this, info);
    else dismiss(true);
}

void ImagePickerController::cancel() {
    if (answered_) return;
    answered_ = true;
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->imagePickerControllerDidCancel(*this);
    else dismiss(true);
}

// ---- The view -----------------------------------------------------------------------------------

void ImagePickerController::loadView() {
    auto root = std::make_shared<SheetContainerView>();
    root->setBackgroundColor(Color::systemBackground());
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf]() -> ImagePickerController* {
        auto locked = weakSelf.lock();
        return static_cast<ImagePickerController*>(locked.get());
    };
    root->setLayoutHandler([self] {
        if (auto* me = self()) me->layoutContent();
    });
    setView(root);

    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFont(17, FontWeight::Semibold));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    root->addSubview(titleLabel_);

    cancelButton_ = std::make_shared<Button>();
    cancelButton_->setTitle(systemText("取消", "Cancel"));
    cancelButton_->titleLabel().setFont(Font::systemFont(17));
    cancelButton_->addAction([self](Control&) { if (auto* me = self()) me->cancel(); }, ControlEvent::TouchUpInside);
    root->addSubview(cancelButton_);

    grid_ = std::make_shared<ScrollView>();
    grid_->setAlwaysBounceVertical(true);
    root->addSubview(grid_);

    // Serves two purposes: the note that the library is empty and, with the camera, the reason a
    // shot failed.
    emptyLabel_ = std::make_shared<Label>();
    emptyLabel_->setFont(Font::systemFont(15));
    emptyLabel_->setTextColor(Color::secondaryLabel());
    emptyLabel_->setTextAlignment(TextAlignment::Center);
    emptyLabel_->setNumberOfLines(0);
    root->addSubview(emptyLabel_);

    shutterButton_ = std::make_shared<Button>();
    shutterButton_->setTitle(systemText("拍照", "Take Photo"));
    shutterButton_->titleLabel().setFont(Font::systemFont(17, FontWeight::Semibold));
    shutterButton_->setAccessibilityIdentifier("imagePicker.shutter");
    shutterButton_->addAction([self](Control&) { if (auto* me = self()) me->shutterTapped(); },
                              ControlEvent::TouchUpInside);
    shutterButton_->setHidden(true);
    root->addSubview(shutterButton_);
}

void ImagePickerController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    reloadLibrary();
}

// Needs a loaded view. Discards the old cells first, then fills the screen for the current source.
void ImagePickerController::reloadLibrary() {
    for (const auto& cell : cells_) cell->removeFromSuperview();
    cells_.clear();
    const bool camera = sourceType_ == ImagePickerSourceType::Camera;
    titleLabel_->setText(camera ? systemText("相机", "Camera") : systemText("照片", "Photos"));
    shutterButton_->setHidden(!camera);
    if (camera) {
        // Also clears away a failure message left by an earlier shot.
        emptyLabel_->setHidden(true);
        view()->setNeedsLayout();
        return;
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    for (const fs::path& file : libraryFiles()) {
        // Counts cells, not files, so pictures that fail to load do not use up the limit.
        if (cells_.size() == maximumShownPictures) break;
        auto picture = Image::fromFile(file);
        if (!picture) continue;
        auto cell = std::make_shared<Button>(ButtonType::Custom);
        // Cropped to a square before shrinking, so the thumbnail is not distorted, and the cell
        // shows a small copy instead of the full picture.
        cell->setBackgroundImage(centreSquare(*picture).first->resized({thumbnailSize, thumbnailSize}));
        cell->setAccessibilityIdentifier("imagePicker.picture");
        cell->setAccessibilityLabel(file.filename().string());
        cell->addAction(
            [weakSelf, file](Control&) {
                auto self = weakSelf.lock();
                if (!self) return;
                auto& picker = static_cast<ImagePickerController&>(*self);
                // Read again at the tap: the file may have changed or gone since it was listed.
                std::error_code ec;
                // The root is resolved again too, and the link check repeated, since a link may
                // point elsewhere by now.
                const fs::path root = fs::canonical(PhotoAlbum::directory(), ec);
                auto image = !ec && resolvesInside(file, root) ? Image::fromFile(file) : nullptr;
                if (image) {
                    picker.pick(std::move(image), file);
                    return;
                }
                // The picker has not answered at this point, so after closing the alert the user
                // can choose another picture.
                auto alert = AlertController::make(systemText("无法打开这张照片", "This picture cannot be opened"),
                                                   std::nullopt);
                alert->addAction(AlertAction::make(systemText("好", "OK"), AlertActionStyle::Cancel));
                picker.present(alert, true);
            },
            ControlEvent::TouchUpInside);
        grid_->addSubview(cell);
        cells_.push_back(std::move(cell));
    }
    emptyLabel_->setText(systemText("没有照片", "No Photos"));
    emptyLabel_->setHidden(!cells_.empty());
    view()->setNeedsLayout();
}

void ImagePickerController::shutterTapped() {
    const std::shared_ptr<ImagePickerCamera> installed = camera();
    if (answered_ || !installed || !shutterButton_->isEnabled()) return;
    // Stays disabled until the camera reports back, so a second tap cannot start another shot
    // meanwhile.
    shutterButton_->setEnabled(false);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    installed->takePicture([weakSelf](std::shared_ptr<Image> picture, std::string failure) {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& picker = static_cast<ImagePickerController&>(*self);
        picker.shutterButton_->setEnabled(true);
        if (picture) {
            // Passes no file, so imageURL stays empty for a camera picture. If the user cancelled
            // during the shot, pick ignores the picture.
            picker.pick(std::move(picture));
            return;
        }
        picker.emptyLabel_->setText(failure);
        picker.emptyLabel_->setHidden(false);
    });
}

void ImagePickerController::layoutContent() {
    const Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    cancelButton_->setFrame({8, 0, 80, pickerHeaderHeight});
    // Leaves 96 points on both sides, though the button is on the left alone, so the title stays
    // centred: at width 390 it gets 198.
    titleLabel_->setFrame({96, 0, width - 192, pickerHeaderHeight});
    grid_->setFrame({0, pickerHeaderHeight, width, std::max(0.0, bounds.size.height - pickerHeaderHeight)});
    emptyLabel_->setFrame({24, pickerHeaderHeight + 40, width - 48, 80});
    shutterButton_->setFrame({width / 2 - 80, pickerHeaderHeight + 140, 160, 48});
    // Three columns have two gaps: at width 390 the side is (390 - 4) / 3, about 128.67.
    const double side = (width - gridSpacing * (gridColumns - 1)) / gridColumns;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Cells fill row by row from the left: index 4 goes to column 1 of row 1.
        const double column = double(i % gridColumns);
        const double row = double(i / gridColumns);
        cells_[i]->setFrame({column * (side + gridSpacing), row * (side + gridSpacing), side, side});
    }
    // Rounds up, so 7 cells make (7 + 2) / 3 = 3 rows, with two gaps between them. Zero rows are
    // handled apart because `rows` is unsigned and rows - 1 would wrap to a huge number.
    const std::size_t rows = (cells_.size() + gridColumns - 1) / gridColumns;
    grid_->setContentSize({width, rows == 0 ? 0 : rows * side + (rows - 1) * gridSpacing});
}

} // namespace ui
