/*
 * Saves pictures to real folders under a temporary home and checks the file type, the name, the
 * permissions and the reason given on failure. saveAndWait turns the callback of PhotoAlbum::save
 * into a plain result by running the main loop until the answer comes. The later tests steer the
 * choice of folder through HOME and a user-dirs.dirs file below XDG_CONFIG_HOME. Environment and
 * umask belong to the whole process, so scoped objects put them back when a test ends, even on an
 * early return from a failed ASSERT.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/PhotoAlbum.h"
#include "support/LayoutCheck.h"
#include "support/ManualClockTest.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using ui::PhotoAlbum;

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string at once, because the pointer from getenv may no longer hold the old
        // value after setenv or unsetenv.
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again, which differs from leaving it set
        // to an empty value.
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> previous_;
};

// Sets the umask for the life of the object.
class ScopedUmask {
public:
    // umask() returns the mask it replaces, so one call both sets the new one and yields the value
    // to restore.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

class PhotoAlbumTests : public testsupport::ManualClockTest {
protected:
    PhotoAlbum::Result saveAndWait(std::shared_ptr<ui::Image> image) {
        std::optional<PhotoAlbum::Result> result;
        PhotoAlbum::save(std::move(image), [&](const PhotoAlbum::Result& r) { result = r; });
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return result.has_value(); }));
        // If the loop gives up before the callback has run, the caller gets an error result
        // instead of reading an empty optional.
        return result.value_or(std::unexpected(std::string("no answer")));
    }

    testsupport::TempHome home;
};

TEST_F(PhotoAlbumTests, SavesNewFilesIntoThePicturesFolder) {
    ui::PixelBuffer translucent(4, 4);
    // Alpha 128 out of 255 leaves each pixel half transparent, which JPEG cannot hold, so this
    // picture has to become a PNG.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) translucent.setPixel(x, y, {255, 0, 0, 128});
    struct Case {
        const char* name;
        std::shared_ptr<ui::Image> image;
        const char* extension;
    } cases[] = {
        {"opaque picture as JPEG", ui::Image::fromColor(ui::Color::systemBlue(), {40, 30}), ".jpg"},
        {"picture with transparency as PNG", ui::Image::fromPixels(translucent), ".png"},
        {"the same picture again: a second file", ui::Image::fromColor(ui::Color::systemBlue(), {40, 30}), ".jpg"},
    };
    std::set<fs::path> saved;
    for (const auto& c : cases) {
        const auto result = saveAndWait(c.image);
        ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
        EXPECT_EQ(result->parent_path(), home.path() / "pictures") << c.name;
        EXPECT_EQ(result->extension(), c.extension) << c.name;
        const auto back = ui::Image::fromFile(*result);
        ASSERT_NE(back, nullptr) << c.name;
        // size() is in points and the file holds pixels: a picture 40 points wide at scale 2 would
        // come back 80 wide.
        EXPECT_EQ(back->size().width, c.image->size().width * c.image->scale()) << c.name;
        // insert() reports false for a path already in the set, which is how the third save, with
        // the same picture as the first, proves it got a new name.
        EXPECT_TRUE(saved.insert(*result).second) << c.name << ": an earlier file was reused";
    }
    // Counts every entry in the folder, so a leftover working file would show up as a fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path() / "pictures"), fs::directory_iterator()), 3);
}

// Why nothing was saved reaches the user as it is: in the app's language, the system's own words
// for a file error (strerror's English) left to the log.
TEST_F(PhotoAlbumTests, ReportsFailuresInsteadOfSucceedingInTheUsersWords) {
    struct Case {
        const char* name;
        std::shared_ptr<ui::Image> image;
        bool albumIsAFile;
        std::string reason;
    } cases[] = {
        {"no picture", nullptr, false, "无法保存图片: 没有图片"},
        {"the album's place taken by a file", ui::Image::fromColor(ui::Color::systemRed(), {2, 2}), true,
         "无法保存图片: 该位置不是文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the blocking file exists
        // before the save starts.
        if (c.albumIsAFile) std::ofstream(home.path() / "pictures") << "not a folder";
        const auto result = saveAndWait(c.image);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.reason);
        EXPECT_EQ(testsupport::untranslatedWord(result.error()), std::nullopt) << result.error();
    }
}

TEST_F(PhotoAlbumTests, FindsTheDesktopPicturesFolder) {
    const fs::path base = home.path();
    fs::create_directories(base / "config");
    struct Case {
        const char* name;
        const char* userDirsLine; // nullptr: no user-dirs.dirs
        fs::path expected;
    } cases[] = {
        {"no user-dirs file", nullptr, base / "home" / "Pictures"},
        {"relative to home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", base / "home" / "Bilder"},
        {"absolute", "XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        {"home itself means unset", "XDG_PICTURES_DIR=\"$HOME/\"", base / "home" / "Pictures"},
        {"unquoted is ignored", "XDG_PICTURES_DIR=$HOME/Other", base / "home" / "Pictures"},
    };
    // With ORV_HOME unset the folder is worked out from HOME and XDG_CONFIG_HOME, which the next
    // two lines point into the temporary home.
    ScopedEnv noOverride("ORV_HOME", nullptr);
    ScopedEnv homeVar("HOME", (base / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (base / "config").c_str());
    for (const auto& c : cases) {
        // Clears what the previous case wrote; remove() simply returns false when there is no such
        // file, as in the first case.
        fs::remove(base / "config" / "user-dirs.dirs");
        if (c.userDirsLine) {
            // The comment and the desktop entry come first so that the reader has to pass over
            // lines that are not about pictures.
            std::ofstream(base / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                              << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                              << c.userDirsLine << "\n";
        }
        EXPECT_EQ(PhotoAlbum::directory(), c.expected) << c.name;
    }
}

// Under an open umask, a pictures folder made for a save (and the parent it needed) is the user's
// alone, and so is the picture; a folder of the user's own that lets others read says otherwise.
TEST_F(PhotoAlbumTests, PicturesAreTheUsersAloneUnlessTheirFolderSaysOtherwise) {
    const fs::path base = home.path();
    fs::create_directories(base / "config");
    fs::create_directories(base / "home");
    ScopedEnv noOverride("ORV_HOME", nullptr);
    ScopedEnv homeVar("HOME", (base / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (base / "config").c_str());
    const auto modeOf = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // The mask keeps the nine permission bits and drops the file type, which st_mode also
        // carries.
        return info.st_mode & 0777;
    };
    // For a folder that already exists, the picture's mode is the folder's mode limited to 0644:
    // 0750 gives 0640, and 0777 gives 0644, so others never get to write the picture.
    struct Case {
        const char* name;
        const char* folder; // under home; made beforehand with `folderMode` unless 0
        mode_t folderMode;
        mode_t pictureMode;
    } cases[] = {
        {"made for the save, with its parent", "media/Pictures", 0, 0600},
        {"the user's, open to everyone", "Shared", 0755, 0644},
        {"the user's, open to the group", "Family", 0750, 0640},
        {"the user's, open to no one", "Private", 0700, 0600},
        {"the user's, writable by everyone", "Drop", 0777, 0644},
    };
    // With no bits masked out, a file or folder made without an explicit mode would be open to
    // everyone, so tight modes can only come from the save itself.
    const ScopedUmask open(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = base / "home" / c.folder;
        if (c.folderMode) {
            fs::create_directories(folder);
            // Set explicitly, since create_directories takes its mode from the umask and would
            // leave 0777 here.
            fs::permissions(folder, fs::perms(c.folderMode));
        }
        std::ofstream(base / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/" << c.folder << "\"\n";
        const auto saved = saveAndWait(ui::Image::fromColor(ui::Color::systemBlue(), {4, 4}));
        ASSERT_TRUE(saved.has_value()) << saved.error();
        EXPECT_EQ(saved->parent_path(), folder);
        EXPECT_EQ(modeOf(*saved), c.pictureMode);
        // A folder made by the save must be 0700, while one that was there before must keep the
        // mode it had.
        EXPECT_EQ(modeOf(folder), c.folderMode ? c.folderMode : 0700u);
    }
    // The first case had to create this parent as well; it gets the same 0700 as the folder inside
    // it.
    EXPECT_EQ(modeOf(base / "home" / "media"), 0700u);
}

} // namespace
