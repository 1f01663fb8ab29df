#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/ui/drawing/Color.h"
#include "support/SampleBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace ui {
class NavigationController;
class TabBarController;
class ViewController;
} // namespace ui

namespace testsupport {

// Signs the sample account in through the client, as its sign-in screen does, and keeps the
// session (both tokens and the user); fails, saying why, when it cannot.
::testing::AssertionResult signInAsSampleAccount(ScreenHarness& harness);

// The app's screens as a user gets them: the real main tabs in a window on the manual clock,
// filled by the sample back end on loopback with the sample account signed in, in the appearance
// the theme setting gives the window. For the pictures of whole families of screens.
class SampleScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main tabs as the window's root, drawn in `style` as the theme setting draws them, with
    // tab `tab` selected and its screen loaded.
    void showTabs(ui::UserInterfaceStyle style, int tab = 0);
    // `screen` at the root of a navigation stack that is the window's root, as the sign-in stack
    // is, drawn in `style`; loaded.
    void showAlone(std::shared_ptr<ui::ViewController> screen, ui::UserInterfaceStyle style);
    // The navigation stack of the selected tab.
    ui::NavigationController& stack();
    // Pushes `screen` onto the selected tab's stack and lets it load.
    void push(std::shared_ptr<ui::ViewController> screen);
    // Back to the root of the selected tab's stack.
    void popToRoot();
    // Lets what the screen asked for arrive: the replies, the loads they start and the pictures,
    // then the clock on past the animations.
    void settle();
    // Writes the picture (through the layout check).
    void snapshot(const std::filesystem::path& path);

    TempHome home;
    std::unique_ptr<SampleBackend> backend;
    std::unique_ptr<ScreenHarness> harness;
    std::shared_ptr<ui::TabBarController> tabs;
};

} // namespace testsupport
