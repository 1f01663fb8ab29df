/*
 * Checks that a FileLock holds an exclusive lock on a private file next to the one it guards, from
 * construction to destruction, and reports an error when that file cannot be created.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/core/FileLock.h"
#include "support/TempHome.h"

namespace {

// Whether another open of the lock file could take the lock now (as another process would).
bool othersCouldLock(const std::filesystem::path& file) {
    // flock belongs to the open file, not to the process, so a second open competes with the lock
    // even inside this test. Without O_CREAT the probe leaves no file behind.
    const int fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    // With no lock file there is nothing that could be held.
    if (fd < 0) return true;
    // LOCK_NB makes the call fail at once where it would otherwise wait forever for the lock held
    // by this same thread.
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return taken;
}

TEST(FileLockTest, HoldsTheFileBesideItExclusivelyWhileItLivesAndKeepsItPrivate) {
    testsupport::TempHome home;
    const std::filesystem::path file = home.path() / "orders.json";
    {
        const core::FileLock lock(file);
        ASSERT_FALSE(lock.error());
        EXPECT_FALSE(othersCouldLock(file));
        struct stat info {};
        ASSERT_EQ(::stat((file.string() + ".lock").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_TRUE(othersCouldLock(file)) << "released with the object";

    // The parent folder does not exist; the lock does not create it, and the failure shows in
    // error().
    const core::FileLock nowhere(home.path() / "missing" / "orders.json");
    EXPECT_EQ(nowhere.error(), std::errc::no_such_file_or_directory);
}

} // namespace
