#include "platform/core/FileLocations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace core {
namespace fs = std::filesystem;

namespace {

// An environment value usable as a base directory: set, non-empty and absolute.
const char* absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && value[0] == '/') ? value : nullptr;
}

fs::path homeDirectory() {
    if (const char* home = absoluteEnv("HOME")) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: "$HOME/..." or an absolute path, in quotes.
std::optional<fs::path> xdgPicturesDirectory(const fs::path& home) {
    const char* config = absoluteEnv("XDG_CONFIG_HOME");
    std::ifstream in((config ? fs::path(config) : home / ".config") / "user-dirs.dirs");
    std::string line;
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        fs::path path;
        if (value.starts_with("$HOME")) {
            path = home / fs::path(value.substr(5)).relative_path();
        } else if (value.starts_with("/")) {
            path = value;
        } else {
            return std::nullopt;
        }
        // A pictures folder that is the home folder itself means "not set".
        if ((path / "").lexically_normal() == (home / "").lexically_normal()) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

const char* overrideRoot() { return absoluteEnv("ORV_HOME"); }

} // namespace

fs::path FileLocations::privateFolder(fs::path folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Only a real folder of this user is narrowed; a link is never followed to change another.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700);
    }
    return folder;
}

fs::path FileLocations::cachesDirectory() {
    if (const char* root = overrideRoot()) return privateFolder(fs::path(root) / "caches");
    const char* xdg = absoluteEnv("XDG_CACHE_HOME");
    return privateFolder((xdg ? fs::path(xdg) : homeDirectory() / ".cache") / appFolderName);
}

fs::path FileLocations::appDataDirectory() {
    if (const char* root = overrideRoot()) return privateFolder(fs::path(root) / "data");
    const char* xdg = absoluteEnv("XDG_DATA_HOME");
    return privateFolder((xdg ? fs::path(xdg) : homeDirectory() / ".local" / "share") / appFolderName);
}

fs::path FileLocations::documentsDirectory() {
    if (const char* root = overrideRoot()) return privateFolder(fs::path(root) / "documents");
    return privateFolder(appDataDirectory() / "Documents");
}

fs::path FileLocations::temporaryDirectory() {
    if (const char* root = overrideRoot()) return privateFolder(fs::path(root) / "tmp");
    const char* tmp = absoluteEnv("TMPDIR");
    const fs::path base(tmp ? tmp : "/tmp");
    // The temporary folder is shared between users: the app's folder in it must be a real folder
    // that this user owns and no one else can enter. One planted by someone else is never used;
    // a fresh uniquely named folder takes its place.
    const fs::path folder = base / (std::string(appFolderName) + "-" + std::to_string(getuid()));
    {
        std::error_code ec;
        if (fs::create_directories(folder, ec)) fs::permissions(folder, fs::perms::owner_all, ec);
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & 077) == 0) {
        return folder;
    }
    static const fs::path fallback = [&] {
        std::string pattern = (base / (std::string(appFolderName) + "-XXXXXX")).string();
        return ::mkdtemp(pattern.data()) ? fs::path(pattern) : folder;
    }();
    return fallback;
}

fs::path FileLocations::picturesDirectory() {
    if (const char* root = overrideRoot()) return fs::path(root) / "pictures";
    const fs::path home = homeDirectory();
    return xdgPicturesDirectory(home).value_or(home / "Pictures");
}

} // namespace core
