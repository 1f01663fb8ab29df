#pragma once

#include <filesystem>
#include <system_error>

namespace core {

// An exclusive lock, for as long as it lives, on "<file>.lock" beside a file that several
// processes read and rewrite whole (a file that is replaced by every write cannot hold a lock
// itself). Waits while another process holds it. The lock file is the user's alone.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Why the lock could not be taken; then it is not held.
    const std::error_code& error() const { return error_; }

private:
    int fd_ = -1;
    std::error_code error_;
};

} // namespace core
