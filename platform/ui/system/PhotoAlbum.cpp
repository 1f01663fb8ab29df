#include "platform/ui/system/PhotoAlbum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/core/DispatchQueue.h"
#include "platform/core/FileLocations.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/SystemText.h"

namespace ui {
namespace fs = std::filesystem;

namespace {

// Why nothing was saved, in the user's words.
std::string failure(const std::string& reason) {
    return systemText("无法保存图片", "Could not save the picture") + ": " + reason;
}

// The same for a failed file operation; the system's own (English) words for it go to the log.
std::string fileFailure(int errorNumber) {
    core::log(std::string("[PhotoAlbum] ") + std::strerror(errorNumber));
    return failure(fileFailureText(errorNumber));
}

std::string emptyPicture() { return systemText("图片为空", "the picture is empty"); }

bool hasTransparency(const PixelBuffer& pixels) {
    const auto& bytes = pixels.bytes();
    for (std::size_t i = 3; i < bytes.size(); i += 4) {
        if (bytes[i] != 255) return true;
    }
    return false;
}

std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

// A picture is the user's alone, unless the album's own folder lets others read it: then they may
// read the picture as they may read the folder (never write it). The umask may narrow it further.
mode_t pictureMode(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return S_IRUSR | S_IWUSR;
    return S_IRUSR | S_IWUSR | (info.st_mode & (S_IRGRP | S_IROTH));
}

// Creates the file exclusively, so two saves in the same second never overwrite each other.
std::expected<fs::path, std::string> writeNewFile(const fs::path& folder, const std::string& stem,
                                                  const std::string& extension,
                                                  const std::vector<std::uint8_t>& bytes) {
    const mode_t mode = pictureMode(folder);
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string name = stem + (attempt == 1 ? "" : "_" + std::to_string(attempt)) + extension;
        const fs::path path = folder / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::unexpected(fileFailure(errno));
        }
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int failed = n < 0 ? errno : EIO;
                ::close(fd);
                ::unlink(path.c_str());
                return std::unexpected(fileFailure(failed));
            }
            written += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0) {
            const int failed = errno;
            ::unlink(path.c_str());
            return std::unexpected(fileFailure(failed));
        }
        return path;
    }
    return std::unexpected(failure(systemText("没有可用的文件名", "no file name is free")));
}

} // namespace

fs::path PhotoAlbum::directory() { return core::FileLocations::picturesDirectory(); }

PhotoAlbum::Result PhotoAlbum::saveNow(const Image& image) {
    const PixelBuffer pixels = image.pixels();
    if (pixels.isEmpty()) return std::unexpected(failure(emptyPicture()));
    const bool png = hasTransparency(pixels);
    const std::vector<std::uint8_t> bytes = png ? image.pngData() : image.jpegData(0.9);
    if (bytes.empty()) return std::unexpected(failure(systemText("图片无法编码", "the picture could not be encoded")));
    // A folder made here, and each parent made with it, is the user's alone.
    const fs::path folder = directory();
    if (const std::error_code failed = core::FileLocations::makeFolders(folder))
        return std::unexpected(fileFailure(failed.value()));
    return writeNewFile(folder, "IMG_" + timestamp(), png ? ".png" : ".jpg", bytes);
}

void PhotoAlbum::save(std::shared_ptr<Image> image, Completion completion) {
    auto finish = [completion = std::move(completion)](Result result) {
        if (!completion) return;
        core::DispatchQueue::main().async([completion, result = std::move(result)] { completion(result); });
    };
    if (!image) {
        finish(std::unexpected(failure(systemText("没有图片", "there is no picture"))));
        return;
    }
    // A private copy of the pixels, so the encoder thread shares nothing with the views.
    auto copy = Image::fromPixels(image->pixels(), image->scale());
    if (!copy) {
        finish(std::unexpected(failure(emptyPicture())));
        return;
    }
    core::DispatchQueue::global().async([copy, finish] { finish(saveNow(*copy)); });
}

} // namespace ui
