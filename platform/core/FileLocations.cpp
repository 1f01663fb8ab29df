#include "platform/core/FileLocations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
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

fs::path ensure(fs::path folder, fs::perms perms = fs::perms::none) {
    std::error_code ec;
    if (fs::create_directories(folder, ec) && perms != fs::perms::none) fs::permissions(folder, perms, ec);
    return folder;
}

const char* overrideRoot() { return absoluteEnv("ORV_HOME"); }

} // namespace

fs::path FileLocations::cachesDirectory() {
    if (const char* root = overrideRoot()) return ensure(fs::path(root) / "caches");
    const char* xdg = absoluteEnv("XDG_CACHE_HOME");
    return ensure((xdg ? fs::path(xdg) : homeDirectory() / ".cache") / appFolderName);
}

fs::path FileLocations::appDataDirectory() {
    if (const char* root = overrideRoot()) return ensure(fs::path(root) / "data");
    const char* xdg = absoluteEnv("XDG_DATA_HOME");
    return ensure((xdg ? fs::path(xdg) : homeDirectory() / ".local" / "share") / appFolderName);
}

fs::path FileLocations::documentsDirectory() {
    if (const char* root = overrideRoot()) return ensure(fs::path(root) / "documents");
    return ensure(appDataDirectory() / "Documents");
}

fs::path FileLocations::temporaryDirectory() {
    if (const char* root = overrideRoot()) return ensure(fs::path(root) / "tmp");
    const char* tmp = absoluteEnv("TMPDIR");
    const fs::path base(tmp ? tmp : "/tmp");
    // The temporary folder is shared between users: the app's folder in it must be a real folder
    // that this user owns and no one else can enter. One planted by someone else is never used;
    // a fresh uniquely named folder takes its place.
    const fs::path folder =
        ensure(base / (std::string(appFolderName) + "-" + std::to_string(getuid())), fs::perms::owner_all);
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

} // namespace core
