/*
 * Drives the image picker the way a user or a camera would and checks what its delegate hears. The
 * fixture puts a PickingScreen at the root of a ScreenHarness; present() shows a picker over it,
 * the harness taps or injects an answer, and the result lands in the screen's picks or cancels.
 * Presenting and closing are animated, so a test advances the clock by transitionDuration before
 * it looks at what is presented. The library test works on real files in the photo folder, and the
 * camera test replaces the camera held statically by ImagePickerController.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Locale.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/system/PhotoAlbum.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScreenHarness;
using ui::ImagePickerController;

// A screen that presents the picker and, as the screens do, closes it on either answer.
class PickingScreen : public ui::ViewController, public ui::ImagePickerControllerDelegate {
public:
    // Answers are appended, never overwritten, so a picker that answered twice would show up as a
    // size of 2.
    std::vector<ui::ImagePickerInfo> picks;
    int cancels = 0;

    void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ui::ImagePickerInfo& info) override {
        picks.push_back(info);
        picker.dismiss(true);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        picker.dismiss(true);
    }
};

// A picture whose left and right quarters differ from its middle, so a crop shows where it cut.
std::shared_ptr<ui::Image> stripes(int width, int height) {
    // With width 40 a quarter is 10, so x from 10 to 29 is blue and the ten columns on each side
    // are red. The right bound is width minus the quarter, which keeps both red margins equal even
    // when the width does not divide by four.
    ui::PixelBuffer pixels(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool middle = x >= width / 4 && x < width - width / 4;
            pixels.setPixel(x, y,
                            middle ? ui::PixelBuffer::Rgba{0, 0, 255, 255} : ui::PixelBuffer::Rgba{255, 0, 0, 255});
        }
    }
    return ui::Image::fromPixels(pixels);
}

// Writes an 8 by 8 PNG whatever the file name says, creating missing folders on the way. The
// stream is a temporary, so the file is flushed and closed by the time the function returns and
// can be read at once.
void writePicture(const fs::path& path, const ui::Color& color) {
    fs::create_directories(path.parent_path());
    const auto bytes = ui::Image::fromColor(color, {8, 8})->pngData();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ImagePickerTests : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests find buttons and messages by their English text, such as "Cancel" or "No
        // Photos", so the language is pinned before any picker is built.
        core::Locale::setCurrent(core::Locale("en_US"));
        h.setRoot(screen);
    }
    // The locale is set through a static call and would outlast the fixture, so the override is
    // withdrawn after each test.
    void TearDown() override { core::Locale::setCurrent(std::nullopt); }

    // Returns with the opening transition finished, so the caller can tap or pick straight away.
    // The delegate is set before presenting, and the fixture's one screen serves every picker
    // opened this way, which is why tests that open several clear picks in between.
    std::shared_ptr<ImagePickerController> present(bool allowsEditing) {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setAllowsEditing(allowsEditing);
        picker->setDelegate(screen);
        screen->present(picker, true);
        h.advance(ui::ViewController::transitionDuration);
        return picker;
    }

    // Members are built in this order and destroyed in reverse: the home folder exists before the
    // harness starts and is removed after it has gone.
    testsupport::TempHome home;
    ScreenHarness h;
    std::shared_ptr<PickingScreen> screen = std::make_shared<PickingScreen>();
};

TEST_F(ImagePickerTests, InjectedPictureReachesTheDelegateWithTheCentreSquareWhenEditing) {
    struct Case {
        const char* name;
        bool allowsEditing;
        int width, height;
        // The expected crop is a centred square with the shorter side as its edge: for 40 by 20
        // the edge is 20 and x starts at (40 - 20) / 2 = 10. It stays empty for the case without
        // editing, where it is not compared.
        ui::Rect crop;
    } cases[] = {
        {"no editing: original only", false, 40, 20, {}},
        {"wide picture: middle square", true, 40, 20, {10, 0, 20, 20}},
        {"tall picture: middle square", true, 20, 40, {0, 10, 20, 20}},
    };
    for (const auto& c : cases) {
        screen->picks.clear();
        auto picker = present(c.allowsEditing);
        ASSERT_EQ(h.presented<ImagePickerController>(), picker.get()) << c.name;
        auto picture = stripes(c.width, c.height);
        ASSERT_TRUE(h.pickImage(picture));
        // The result is ignored on purpose; the proof is the size of exactly 1 checked below,
        // after the closing transition has run.
        h.pickImage(picture); // a second answer is never given
        h.advance(ui::ViewController::transitionDuration);
        ASSERT_EQ(screen->picks.size(), 1u) << c.name;
        const auto& info = screen->picks[0];
        // Compares pointers: the delegate must receive the very image that was injected, not a
        // copy.
        EXPECT_EQ(info.originalImage, picture) << c.name;
        EXPECT_EQ(h.presented<ImagePickerController>(), nullptr) << c.name;
        if (!c.allowsEditing) {
            EXPECT_EQ(info.editedImage, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(info.editedImage, nullptr) << c.name;
        EXPECT_EQ(info.cropRect, c.crop) << c.name;
        // Cropped pixel 0 comes from source column 10 and pixel 19 from column 29, the first and
        // last blue columns. A crop shifted by one column either way would bring red into one of
        // the two checks below.
        const auto edited = info.editedImage->pixels();
        EXPECT_EQ(edited.width(), 20) << c.name;
        EXPECT_EQ(edited.height(), 20) << c.name;
        if (c.width > c.height) {
            // The wide picture's middle half is blue: the crop keeps exactly that, edge to edge.
            EXPECT_EQ(edited.pixel(0, 10), (ui::PixelBuffer::Rgba{0, 0, 255, 255})) << c.name;
            EXPECT_EQ(edited.pixel(19, 10), (ui::PixelBuffer::Rgba{0, 0, 255, 255})) << c.name;
        }
    }
}

TEST_F(ImagePickerTests, CancelTellsTheDelegateOnceAndCloses) {
    present(false);
    ASSERT_TRUE(h.tap("Cancel"));
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(screen->cancels, 1);
    EXPECT_TRUE(screen->picks.empty());
    EXPECT_EQ(h.presented<ImagePickerController>(), nullptr);

    // Without a delegate the picker closes itself.
    auto lone = std::make_shared<ImagePickerController>();
    // The same screen presents this picker but is not its delegate, so the cancel count must still
    // be 1 at the end.
    screen->present(lone, true);
    h.advance(ui::ViewController::transitionDuration);
    h.tap("Cancel");
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(h.presented<ImagePickerController>(), nullptr);
    EXPECT_EQ(screen->cancels, 1);
}

TEST_F(ImagePickerTests, LibraryShowsOnlyPicturesInsideThePicturesFolder) {
    const fs::path pictures = ui::PhotoAlbum::directory();
    const fs::path outside = home.path() / "outside";
    // writePicture creates the photo folder and its subfolder, so it has to run before the plain
    // streams below, which create no folders. The upper-case extension of the second file checks
    // that the match ignores case.
    writePicture(pictures / "a.png", ui::Color::systemRed());
    writePicture(pictures / "trip" / "b.PNG", ui::Color::systemGreen());
    writePicture(outside / "secret.png", ui::Color::systemBlue());
    std::ofstream(pictures / "notes.txt") << "not a picture";
    std::ofstream(pictures / "broken.jpg") << "not really a JPEG";
    // Both links lead to the same picture outside the folder, one directly and one through a
    // directory. Neither may appear in the list, though each path begins inside the photo folder.
    fs::create_symlink(outside / "secret.png", pictures / "link.png");
    fs::create_directory_symlink(outside, pictures / "linked-folder");

    std::vector<std::string> names;
    for (const auto& file : ImagePickerController::libraryFiles()) {
        // lexically_relative compares path text without touching the disk, so the base must be
        // canonical like the listed files. Otherwise a symbolic link in the path to the home
        // folder would yield names full of "..".
        names.push_back(file.lexically_relative(fs::canonical(pictures)).string());
    }
    // Sorting makes the comparison independent of the order in which the files are listed.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "broken.jpg", "trip/b.PNG"}));

    present(false);
    // The broken file cannot be decoded, so it shows no thumbnail.
    const auto cells = h.findAllById("imagePicker.picture");
    // Three files are listed but two cells appear: broken.jpg passes by its extension and drops
    // out when it is decoded.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(h.findByText("No Photos"), nullptr);
    h.tap(cells[0]);
    h.advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(screen->picks.size(), 1u);
    ASSERT_TRUE(screen->picks[0].imageURL.has_value());
    // Either picture may stand in the first cell, so both parent folders are accepted; both
    // pictures are 8 wide, so the size check holds for either.
    EXPECT_TRUE(fs::equivalent(screen->picks[0].imageURL->parent_path(), pictures) ||
                fs::equivalent(screen->picks[0].imageURL->parent_path(), pictures / "trip"));
    EXPECT_EQ(screen->picks[0].originalImage->size().width, 8);

    // A picture spoilt after the list was shown is not picked; the user is told instead.
    screen->picks.clear();
    present(false);
    // The cells are already on screen when the files are overwritten, so the tap meets a thumbnail
    // whose file no longer decodes. This shows that the picture is read again at the moment of
    // choosing.
    for (const auto& file : ImagePickerController::libraryFiles()) std::ofstream(file, std::ios::trunc) << "gone";
    h.tap(h.findAllById("imagePicker.picture").front());
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_TRUE(screen->picks.empty());
    ASSERT_NE(h.alert(), nullptr);
    EXPECT_EQ(h.alert()->title(), "This picture cannot be opened");
    h.chooseAlertAction("OK");
    EXPECT_NE(h.presented<ImagePickerController>(), nullptr) << "the picker stays for another choice";
}

// A camera that answers at once with the picture it holds, or says it has none.
class StillCamera : public ui::ImagePickerCamera {
public:
    bool available = true;
    std::shared_ptr<ui::Image> picture;
    int shots = 0;
    bool isAvailable() const override { return available; }
    void takePicture(std::function<void(std::shared_ptr<ui::Image>, std::string)> completion) override {
        // Counts requests, including those that yield no picture, so one failed and one successful
        // try make 2.
        ++shots;
        // The completion runs before takePicture returns, so a test sees the outcome right after
        // the tap. The message is filled only when there is no picture.
        completion(picture, picture ? std::string() : std::string("The camera is busy"));
    }
};

TEST_F(ImagePickerTests, TheCameraSourceTakesItsPictureFromTheInstalledCamera) {
    // The camera is static and outlives any one picker, so the one found here is kept and put back
    // at the end.
    const auto installed = ImagePickerController::camera();
    auto camera = std::make_shared<StillCamera>();
    struct Case {
        const char* name;
        bool install;
        bool available;
    } cases[] = {
        {"no camera installed", false, true}, {"a camera without a device", true, false}, {"a camera", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePickerController::setCamera(c.install ? camera : nullptr);
        camera->available = c.available;
        const bool usable = c.install && c.available;
        EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera), usable);
        ImagePickerController picker;
        picker.setSourceType(ui::ImagePickerSourceType::Camera);
        // Asking for a source that is not available leaves the picker on its former source instead
        // of failing, so the two sides must agree in all three cases.
        EXPECT_EQ(picker.sourceType() == ui::ImagePickerSourceType::Camera, usable);
    }

    // Relies on the last case of the table having left the camera installed and available;
    // reordering the cases would break what follows.
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(ui::ImagePickerSourceType::Camera);
    picker->setAllowsEditing(true);
    picker->setDelegate(screen);
    screen->present(picker, true);
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_NE(h.findByText("Camera"), nullptr);
    // A camera that has nothing to give says why, and the shutter stays for another try.
    ASSERT_TRUE(h.tap("Take Photo"));
    EXPECT_NE(h.findByText("The camera is busy"), nullptr);
    EXPECT_TRUE(screen->picks.empty());
    // The installed camera is this same object, so giving it a picture is enough for the next tap
    // to succeed.
    camera->picture = stripes(40, 20);
    ASSERT_TRUE(h.tap("Take Photo"));
    h.advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(screen->picks.size(), 1u);
    EXPECT_EQ(screen->picks[0].originalImage, camera->picture);
    ASSERT_TRUE(screen->picks[0].editedImage);
    EXPECT_EQ(screen->picks[0].editedImage->size(), (core::Size{20, 20}));
    EXPECT_EQ(camera->shots, 2);
    EXPECT_EQ(h.presented<ImagePickerController>(), nullptr);
    ImagePickerController::setCamera(installed);
}

TEST_F(ImagePickerTests, SourcesAndAnEmptyLibrary) {
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary));
    // No picture has been written in this test, so the picker opens on its empty message while
    // still showing its title.
    present(false);
    EXPECT_NE(h.findByText("No Photos"), nullptr);
    EXPECT_NE(h.findByText("Photos"), nullptr);
}

} // namespace
