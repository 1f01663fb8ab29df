/*
 * Replaces a whole file through a temporary sibling and a rename, and reads whole files back with
 * a reason when that fails. A write runs in a fixed order: mode and contents, fsync, close,
 * rename, then a flush of the folder. The first step to fail decides the error returned, and the
 * temporary file is then removed. The optional-returning read is a thin layer over readFile, which
 * keeps a mutex-guarded set of the paths already logged.
 */
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/core/Log.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// Has to run straight after the failing call, since a later system call may overwrite errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

bool writeAll(int fd, std::string_view contents) {
    // write() may take fewer bytes than offered, so the loop drops what was taken and offers the
    // rest.
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself durable, as the file's own fsync does not cover its folder entry.
// Failures are ignored because the new contents are already in place.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::error_code AtomicFile::write(const fs::path& path, std::string_view contents, mode_t mode) {
    // mkostemp overwrites the six X in this string, so tempName afterwards holds the real name
    // that rename and unlink need.
    std::string tempName = path.string() + ".tmp-XXXXXX";
    // mkostemp creates the file exclusively with mode 0600 whatever the umask says.
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code failure;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0) failure = lastError();
    // The descriptor is closed even after a failure, but an earlier error takes precedence over
    // one from close.
    if (::close(fd) != 0 && !failure) failure = lastError();
    if (!failure && ::rename(tempName.c_str(), path.c_str()) != 0) failure = lastError();
    if (failure) {
        ::unlink(tempName.c_str());
        return failure;
    }
    syncFolder(path.parent_path());
    return {};
}

std::expected<std::string, AtomicFile::ReadFailure> AtomicFile::readFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string contents;
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failure = errno;
            if (got <= 0) break;
            contents.append(buffer, static_cast<size_t>(got));
        }
        ::close(fd);
    }
    if (failure == 0) return contents;
    if (failure == ENOENT || failure == ENOTDIR) return std::unexpected(ReadFailure::missing);
    static std::mutex mutex;
    static std::set<fs::path> logged;
    bool first;
    {
        std::lock_guard lock(mutex);
        // insert reports true only for a path not yet in the set, which limits the log to one line
        // per path.
        first = logged.insert(path).second;
    }
    if (first) {
        systemLog("[files] " + path.string() + " cannot be read (" + std::generic_category().message(failure) +
                  "); going on without it");
    }
    return std::unexpected(ReadFailure::unreadable);
}

std::optional<std::string> AtomicFile::read(const fs::path& path) {
    auto contents = readFile(path);
    if (!contents) return std::nullopt;
    return std::move(*contents);
}

void AtomicFile::keepPrivate(const fs::path& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link fails the regular-file test and its target
    // keeps its mode.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
        (info.st_mode & 077) != 0) {
        ::chmod(path.c_str(), 0600);
    }
}

void AtomicFile::moveAside(const fs::path& path) {
    std::error_code ec;
    fs::rename(path, fs::path(path.string() + ".corrupt"), ec);
}

} // namespace core
