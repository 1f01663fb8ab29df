#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace core {
namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

bool writeAll(int fd, std::string_view contents) {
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

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::error_code AtomicFile::write(const fs::path& path, std::string_view contents, mode_t mode) {
    std::string tempName = path.string() + ".tmp-XXXXXX";
    // mkostemp creates the file exclusively with mode 0600 whatever the umask says.
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code failure;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0) failure = lastError();
    if (::close(fd) != 0 && !failure) failure = lastError();
    if (!failure && ::rename(tempName.c_str(), path.c_str()) != 0) failure = lastError();
    if (failure) {
        ::unlink(tempName.c_str());
        return failure;
    }
    syncFolder(path.parent_path());
    return {};
}

std::optional<std::string> AtomicFile::read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return contents;
}

void AtomicFile::keepPrivate(const fs::path& path) {
    struct stat info {};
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
