#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/FileLocations.h"
#include "platform/core/UserDefaults.h"
#include "support/TempHome.h"

using core::FileLocations;
namespace fs = std::filesystem;

namespace {

class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(FileLocationsTest, OrvHomeHoldsEveryFolderAndTheyAreCreated) {
    testsupport::TempHome home;
    const struct {
        fs::path (*get)();
        const char* folder;
    } cases[] = {{FileLocations::cachesDirectory, "caches"},
                 {FileLocations::appDataDirectory, "data"},
                 {FileLocations::documentsDirectory, "documents"},
                 {FileLocations::temporaryDirectory, "tmp"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.get(), home.path() / c.folder);
        EXPECT_TRUE(fs::is_directory(home.path() / c.folder)) << c.folder;
    }
}

TEST(FileLocationsTest, TheAppsFoldersAndFilesAreItsUsersAlone) {
    testsupport::TempHome home;
    const mode_t previous = ::umask(022);
    // A folder left readable by an earlier version is narrowed too.
    fs::create_directories(home.path() / "data");
    fs::permissions(home.path() / "data", fs::perms(0755));
    const fs::path folders[] = {FileLocations::cachesDirectory(), FileLocations::appDataDirectory(),
                                FileLocations::documentsDirectory(), FileLocations::temporaryDirectory()};
    core::UserDefaults::standard().setString("deviceIdentifier", "D1");
    const fs::path defaults = core::UserDefaults::standard().filePath();
    ::umask(previous);

    const auto modeOf = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    for (const fs::path& folder : folders) EXPECT_EQ(modeOf(folder), 0700u) << folder;
    EXPECT_EQ(modeOf(defaults), 0600u);

    // A defaults file written wider before is narrowed when it is read.
    ::chmod(defaults.c_str(), 0644);
    core::UserDefaults reread(defaults);
    EXPECT_EQ(reread.string("deviceIdentifier"), std::optional<std::string>("D1"));
    EXPECT_EQ(modeOf(defaults), 0600u);
}

TEST(FileLocationsTest, XdgFoldersWithTheirFallbacks) {
    const EnvGuard guard{"ORV_HOME", "HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"};
    testsupport::TempHome scratch; // a place to create folders in; ORV_HOME is cleared below
    const fs::path root = scratch.path();
    ::unsetenv("ORV_HOME");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("TMPDIR", (root / "t").c_str(), 1);

    ::setenv("XDG_CACHE_HOME", (root / "xc").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "xd").c_str(), 1);
    EXPECT_EQ(FileLocations::cachesDirectory(), root / "xc" / "orvelanthrium");
    EXPECT_EQ(FileLocations::appDataDirectory(), root / "xd" / "orvelanthrium");
    EXPECT_EQ(FileLocations::documentsDirectory(), root / "xd" / "orvelanthrium" / "Documents");

    ::setenv("XDG_CACHE_HOME", "relative/cache", 1); // relative values are ignored
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileLocations::cachesDirectory(), root / "home" / ".cache" / "orvelanthrium");
    EXPECT_EQ(FileLocations::appDataDirectory(), root / "home" / ".local" / "share" / "orvelanthrium");

    const fs::path temp = FileLocations::temporaryDirectory();
    EXPECT_EQ(temp, root / "t" / ("orvelanthrium-" + std::to_string(getuid())));
    struct stat info {};
    ASSERT_EQ(::stat(temp.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(FileLocationsTest, AnOpenTemporaryFolderPlantedInTheSharedPlaceIsNotUsed) {
    const EnvGuard guard{"ORV_HOME", "TMPDIR"};
    testsupport::TempHome scratch;
    ::unsetenv("ORV_HOME");
    ::setenv("TMPDIR", scratch.path().c_str(), 1);
    const fs::path planted = scratch.path() / ("orvelanthrium-" + std::to_string(getuid()));
    fs::create_directory(planted);
    fs::permissions(planted, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);

    const fs::path temp = FileLocations::temporaryDirectory();
    EXPECT_NE(temp, planted);
    struct stat info {};
    ASSERT_EQ(::stat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
