/*
 * Checks where the app's folders are placed, which permissions they get and when an existing
 * folder is refused. The tests steer the lookup through environment variables: TempHome supplies a
 * scratch ORV_HOME, and the tests of the other rules clear it and set HOME, TMPDIR and the XDG
 * variables themselves. The results are then read back from the file system with stat or lstat.
 * Environment and umask belong to the whole process, so each change has to be undone before the
 * next test runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/FileLocations.h"
#include "platform/core/UserDefaults.h"
#include "support/TempHome.h"

using core::FileLocations;
namespace fs = std::filesystem;

namespace {

// Remembers the named variables when built and puts them back when destroyed, also when a failed
// ASSERT leaves the test early. The names are kept as pointers, so they must outlive the guard;
// string literals do.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            // Copies the value, because a later setenv may invalidate the pointer that getenv
            // returned. A variable that is not set is kept as an empty optional, which differs
            // from one set to an empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            // A variable that was not set before is removed again, not left behind empty.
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
        // The accessor has to run first, as it is the call that creates the folder looked for in
        // the next check.
        EXPECT_EQ(c.get(), home.path() / c.folder);
        EXPECT_TRUE(fs::is_directory(home.path() / c.folder)) << c.folder;
    }
}

TEST(FileLocationsTest, TheAppsFoldersAndFilesAreItsUsersAlone) {
    testsupport::TempHome home;
    // With this common umask a folder made with default modes would come out as 0755, so 0700
    // below shows that the code asks for it itself.
    const mode_t previous = ::umask(022);
    // A folder left readable by an earlier version is narrowed too.
    fs::create_directories(home.path() / "data");
    // Sets the mode explicitly; the mode given at creation depends on the umask.
    fs::permissions(home.path() / "data", fs::perms(0755));
    const fs::path folders[] = {FileLocations::cachesDirectory(), FileLocations::appDataDirectory(),
                                FileLocations::documentsDirectory(), FileLocations::temporaryDirectory()};
    // Storing a value makes the defaults file exist on disk, so its mode can be read below.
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
    // A second object on the same file has to read it from disk, which is the moment the mode goes
    // from 0644 back to 0600.
    core::UserDefaults reread(defaults);
    EXPECT_EQ(reread.string("deviceIdentifier"), std::optional<std::string>("D1"));
    EXPECT_EQ(modeOf(defaults), 0600u);
}

TEST(FileLocationsTest, XdgFoldersWithTheirFallbacks) {
    // Declared before scratch, so it records ORV_HOME before TempHome changes it and, being
    // destroyed last, has the final word on the restored values.
    const EnvGuard guard{"ORV_HOME", "HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"};
    testsupport::TempHome scratch; // a place to create folders in; ORV_HOME is cleared below
    const fs::path root = scratch.path();
    ::unsetenv("ORV_HOME");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("TMPDIR", (root / "t").c_str(), 1);

    ::setenv("XDG_CACHE_HOME", (root / "xc").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "xd").c_str(), 1);
    // Under the XDG folders the app adds its own subfolder, while under ORV_HOME the folders sit
    // directly in the root.
    EXPECT_EQ(FileLocations::cachesDirectory(), root / "xc" / "orvelanthrium");
    EXPECT_EQ(FileLocations::appDataDirectory(), root / "xd" / "orvelanthrium");
    EXPECT_EQ(FileLocations::documentsDirectory(), root / "xd" / "orvelanthrium" / "Documents");

    ::setenv("XDG_CACHE_HOME", "relative/cache", 1); // relative values are ignored
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileLocations::cachesDirectory(), root / "home" / ".cache" / "orvelanthrium");
    EXPECT_EQ(FileLocations::appDataDirectory(), root / "home" / ".local" / "share" / "orvelanthrium");

    const fs::path temp = FileLocations::temporaryDirectory();
    // The user id in the name keeps users apart when they share one temporary folder.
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
    // The name can be worked out by anyone, so on a shared machine another user could create the
    // folder first. Here it exists with mode 0777, and the accessor has to answer with a different
    // folder of mode 0700.
    const fs::path planted = scratch.path() / ("orvelanthrium-" + std::to_string(getuid()));
    fs::create_directory(planted);
    // Needed after the creation, since the umask would have taken bits away from the mode.
    fs::permissions(planted, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);

    const fs::path temp = FileLocations::temporaryDirectory();
    EXPECT_NE(temp, planted);
    struct stat info {};
    ASSERT_EQ(::stat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

mode_t permissionsOf(const fs::path& path) {
    struct stat info {};
    // lstat looks at the path itself and does not follow a link. The wider mask keeps the set-id
    // and sticky bits, so a comparison with 0700 also proves that those are clear.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets the umask for the life of the object.
class UmaskGuard {
public:
    // umask returns the mask it replaces, so setting the new one and saving the old one is a
    // single call.
    explicit UmaskGuard(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(FileLocationsTest, UnderAnOpenUmaskTheFoldersMadeAndTheirMissingParentsAreTheUsersAlone) {
    const EnvGuard guard{"ORV_HOME", "HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"};
    testsupport::TempHome scratch;
    const fs::path root = scratch.path();
    ::unsetenv("ORV_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_DATA_HOME");
    // The home folder is there, open to others as homes often are; nothing under it is yet.
    fs::create_directory(root / "home");
    fs::permissions(root / "home", fs::perms(0755));
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("TMPDIR", (root / "shared" / "tmp").c_str(), 1);
    {
        // With a mask of 0 nothing is taken away from a requested mode: a parent folder made with
        // the usual 0777 would stay open to everyone and fail the checks below. The block ends the
        // guard before the results are read.
        const UmaskGuard open(0);
        FileLocations::cachesDirectory();
        FileLocations::documentsDirectory();
        FileLocations::temporaryDirectory();
        // The result converts to true when there is an error, so false means that the whole chain
        // of folders was made.
        EXPECT_FALSE(FileLocations::makeFolders(root / "made" / "by" / "hand"));
    }
    // Lists the parents as well as the final folders, because a parent left open would let others
    // rename or replace what lies under it.
    for (const fs::path& made :
         {root / "home" / ".cache", root / "home" / ".cache" / "orvelanthrium", root / "home" / ".local",
          root / "home" / ".local" / "share", root / "home" / ".local" / "share" / "orvelanthrium",
          root / "home" / ".local" / "share" / "orvelanthrium" / "Documents", root / "shared", root / "shared" / "tmp",
          root / "shared" / "tmp" / ("orvelanthrium-" + std::to_string(getuid())), root / "made", root / "made" / "by",
          root / "made" / "by" / "hand"})
        EXPECT_EQ(permissionsOf(made), 0700u) << made;
    EXPECT_EQ(permissionsOf(root / "home"), 0755u) << "a folder that was there is left as it was";

    // What cannot be made is reported.
    std::ofstream(root / "file") << "not a folder";
    // A regular file is in the way, once as the folder itself and once as a parent, and both have
    // to come back as an error.
    EXPECT_TRUE(FileLocations::makeFolders(root / "file"));
    EXPECT_TRUE(FileLocations::makeFolders(root / "file" / "inside"));
}

// Whoever owns the app's folder could read, replace or plant what the app keeps there.
TEST(FileLocationsTest, AFolderOwnedByAnotherUserIsRefusedAndNotUsed) {
    const EnvGuard guard{"ORV_HOME"};
    testsupport::TempHome home;
    // Without root chown to another user fails, so this branch checks the refusal on the root
    // folder, which already belongs to someone else, and skips the rest.
    if (geteuid() != 0) {
        // Only root can give a folder away: one of root's own stands for another user's.
        const auto refused = FileLocations::privateFolder("/");
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("another user"), std::string::npos) << refused.error();
        GTEST_SKIP() << "giving the app's folders to another user needs root";
    }
    constexpr uid_t someoneElse = 65534;
    const fs::path caches = home.path() / "caches";
    // caches and data are the names the accessors look for under ORV_HOME, so the planted entries
    // stand exactly where the app would go.
    fs::create_directory(caches);
    fs::permissions(caches, fs::perms(0777));
    ASSERT_EQ(::chown(caches.c_str(), someoneElse, someoneElse), 0);
    // A link that someone else made, to a folder of this user's.
    const fs::path own = home.path() / "own";
    fs::create_directory(own);
    const fs::path link = home.path() / "data";
    fs::create_directory_symlink(own, link);
    // lchown changes the owner of the link itself; chown would follow it and give away the target.
    // The target thus still belongs to this user, and a check that followed the link would wrongly
    // accept it.
    ASSERT_EQ(::lchown(link.c_str(), someoneElse, someoneElse), 0);

    for (const fs::path& folder : {caches, link}) {
        SCOPED_TRACE(folder);
        const auto refused = FileLocations::privateFolder(folder);
        ASSERT_FALSE(refused);
        // The message has to name the refused path as well as the reason.
        EXPECT_NE(refused.error().find(folder.string()), std::string::npos) << refused.error();
        EXPECT_NE(refused.error().find("another user"), std::string::npos) << refused.error();
    }
    // Refusing must not change the folder: neither its mode is narrowed nor its content used.
    EXPECT_EQ(permissionsOf(caches), 0777u) << "left as it was";

    // The accessors hand out a private folder of this user's instead, the same one each time.
    for (fs::path (*accessor)() : {FileLocations::cachesDirectory, FileLocations::appDataDirectory}) {
        const fs::path used = accessor();
        EXPECT_NE(used, caches);
        EXPECT_NE(used, link);
        // A second call must give the same replacement, or files stored through the first one
        // could not be found again.
        EXPECT_EQ(accessor(), used);
        struct stat info {};
        ASSERT_EQ(::lstat(used.c_str(), &info), 0) << used;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, getuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // A folder of this user's is used as before.
    EXPECT_EQ(FileLocations::privateFolder(own), own);
}

} // namespace
