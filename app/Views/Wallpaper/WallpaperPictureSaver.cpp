/*
 * Chains two asynchronous steps, the picture fetch and the album write, and reduces the outcome of
 * either to the single bool handed to the completion.
 */
#include "Views/Wallpaper/WallpaperPictureSaver.h"

#include <memory>
#include <utility>

#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/system/PhotoAlbum.h"

namespace WallpaperLibrary {

void savePicture(const std::string& address, std::function<void(bool)> completion) {
    ui::ImageFetcher::shared().fetch(address, [completion = std::move(completion)](std::shared_ptr<ui::Image> picture) {
        if (!picture) {
            completion(false);
            return;
        }
        // Copied rather than moved: the enclosing lambda is not mutable, so its capture is const
        // here.
        ui::PhotoAlbum::save(std::move(picture),
                             [completion](const ui::PhotoAlbum::Result& saved) { completion(saved.has_value()); });
    });
}

} // namespace WallpaperLibrary
