#include "platform/core/FileLocations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Log.h"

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

std::string userName(uid_t uid) {
    if (const passwd* entry = getpwuid(uid); entry && entry->pw_name) return entry->pw_name + std::string(" ") + std::to_string(uid);
    return std::to_string(uid);
}

// The app's folder `folder` (privateFolder); when it is refused, a fresh private folder in the
// temporary folder stands in for it until the app ends, and the refusal is logged once.
fs::path usableFolder(const fs::path& folder) {
    std::expected<fs::path, std::string> made = FileLocations::privateFolder(folder);
    if (made) return *made;
    static std::mutex mutex;
    static std::map<fs::path, fs::path> standIns;
    std::lock_guard lock(mutex);
    if (const auto found = standIns.find(folder); found != standIns.end()) return found->second;
    std::string pattern = (FileLocations::temporaryDirectory() / "refused-XXXXXX").string();
    const bool madeStandIn = ::mkdtemp(pattern.data()) != nullptr;
    systemLog("[files] " + made.error() + (madeStandIn ? "; " + pattern + " stands in for it until the app ends" : ""));
    return standIns.emplace(folder, pattern).first->second;
}

} // namespace

std::error_code FileLocations::makeFolders(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) return {};
    if (const fs::path parent = folder.parent_path(); parent != folder) {
        if (std::error_code failed = makeFolders(parent)) return failed;
    }
    // Made 0700 whatever the umask (which can only take bits away); a folder made meanwhile by
    // someone else is the caller's check.
    if (::mkdir(folder.c_str(), 0700) != 0 && !(errno == EEXIST && fs::is_directory(folder, ec)))
        return {errno == EEXIST ? ENOTDIR : errno, std::generic_category()};
    return {};
}

std::expected<fs::path, std::string> FileLocations::privateFolder(fs::path folder) {
    makeFolders(folder);
    struct stat link {};
    struct stat target {};
    // Not there (it could not be made): the caller's own file operation fails and reports.
    if (::lstat(folder.c_str(), &link) != 0 || ::stat(folder.c_str(), &target) != 0) return folder;
    // Whoever owns the folder, or a link to it, could read, replace or plant what the app keeps
    // there.
    for (const uid_t owner : {link.st_uid, target.st_uid}) {
        if (owner != getuid())
            return std::unexpected("the folder " + folder.string() + " belongs to another user (" + userName(owner) +
                                   "), so the app does not use it");
    }
    // Only a real folder is narrowed; a link is never followed to change another.
    if (S_ISDIR(link.st_mode) && (link.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    return folder;
}

fs::path FileLocations::cachesDirectory() {
    if (const char* root = overrideRoot()) return usableFolder(fs::path(root) / "caches");
    const char* xdg = absoluteEnv("XDG_CACHE_HOME");
    return usableFolder((xdg ? fs::path(xdg) : homeDirectory() / ".cache") / appFolderName);
}

fs::path FileLocations::appDataDirectory() {
    if (const char* root = overrideRoot()) return usableFolder(fs::path(root) / "data");
    const char* xdg = absoluteEnv("XDG_DATA_HOME");
    return usableFolder((xdg ? fs::path(xdg) : homeDirectory() / ".local" / "share") / appFolderName);
}

fs::path FileLocations::documentsDirectory() {
    if (const char* root = overrideRoot()) return usableFolder(fs::path(root) / "documents");
    return usableFolder(appDataDirectory() / "Documents");
}

fs::path FileLocations::temporaryDirectory() {
    if (const char* root = overrideRoot()) {
        if (auto folder = privateFolder(fs::path(root) / "tmp")) return *folder;
    }
    const char* tmp = absoluteEnv("TMPDIR");
    const fs::path base(tmp ? tmp : "/tmp");
    // The temporary folder is shared between users: the app's folder in it must be a real folder
    // that this user owns and no one else can enter. One planted by someone else is never used;
    // a fresh uniquely named folder takes its place.
    const fs::path folder = base / (std::string(appFolderName) + "-" + std::to_string(getuid()));
    makeFolders(folder);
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
