/*
 * Takes the lock by opening the lock file and blocking in flock; on failure the descriptor returns
 * to -1 and the errno is kept.
 */
#include "platform/core/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace core {

FileLock::FileLock(const std::filesystem::path& file) {
    const std::string name = file.string() + ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = {errno, std::generic_category()};
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error_ = {errno, std::generic_category()};
        ::close(fd_);
        fd_ = -1;
        break;
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock; the lock file stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace core
