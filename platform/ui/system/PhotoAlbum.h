#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class Image;

// The user's photo album: the desktop's pictures folder. Saving writes a new file there and never
// replaces one; pictures with transparency are kept as PNG, opaque ones as JPEG. A missing folder
// is made the user's alone (0700, with any parent it needs), and a picture is readable by the user
// alone (0600) unless the folder lets others read it.
class PhotoAlbum {
public:
    // The saved file, or why nothing was saved (in the user's words).
    using Result = std::expected<std::filesystem::path, std::string>;
    using Completion = std::function<void(const Result& result)>;

    // $ORV_HOME/pictures when ORV_HOME is set (tests); otherwise the XDG pictures folder named in
    // user-dirs.dirs, else ~/Pictures. Not created here.
    static std::filesystem::path directory();

    // Encodes and writes `image` off the main thread; `completion` runs on the main queue.
    static void save(std::shared_ptr<Image> image, Completion completion = nullptr);
    // The same, done at once on the calling thread.
    static Result saveNow(const Image& image);
};

} // namespace ui
