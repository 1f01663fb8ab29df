#include <gtest/gtest.h>

#include <memory>

#include "Views/Splash/SplashViewController.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/views/Window.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class SplashAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(SplashAppearanceTest, TheSplashInTheLightAppearance) {
    harness->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Light);
    harness->setRoot(std::make_shared<SplashViewController>());
    harness->advance(1.0); // before it routes on
    snapshot("splash/light-splash.png");
}

} // namespace
