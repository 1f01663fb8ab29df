#include <gtest/gtest.h>

#include <memory>

#include "Views/Wallpaper/WallpaperLibraryViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class WallpaperAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(WallpaperAppearanceTest, TheFamilyInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(std::make_shared<WallpaperLibraryViewController>());
    snapshot("wallpaper/light-library.png");
}

} // namespace
