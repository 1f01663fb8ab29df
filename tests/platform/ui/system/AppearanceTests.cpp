#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/core/UserDefaults.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using ui::UserInterfaceStyle;

class AppearanceTest : public ::testing::Test {
protected:
    void TearDown() override {
        ui::setDesktopColorSchemeReader([] { return std::optional<UserInterfaceStyle>(); });
        ::unsetenv("GTK_THEME");
    }
    static void desktopPrefers(std::optional<UserInterfaceStyle> style) {
        ui::setDesktopColorSchemeReader([style] { return style; });
    }

    testsupport::TempHome home;
};

TEST_F(AppearanceTest, SystemIsDarkUnlessTheDesktopOrTheUserPrefersLight) {
    struct Case {
        const char* name;
        std::optional<UserInterfaceStyle> desktop;
        const char* userDefault; // nullptr: not set
        UserInterfaceStyle expected;
    };
    const Case cases[] = {
        {"no preference anywhere", std::nullopt, nullptr, UserInterfaceStyle::Dark},
        {"the desktop prefers light", UserInterfaceStyle::Light, nullptr, UserInterfaceStyle::Light},
        {"the desktop prefers dark", UserInterfaceStyle::Dark, nullptr, UserInterfaceStyle::Dark},
        {"the user's dark over the desktop's light", UserInterfaceStyle::Light, "dark", UserInterfaceStyle::Dark},
        {"the user's light over the default", std::nullopt, "light", UserInterfaceStyle::Light},
        {"a user default of no known style", UserInterfaceStyle::Light, "sepia", UserInterfaceStyle::Light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktopPrefers(c.desktop);
        if (c.userDefault) core::UserDefaults::standard().setString(ui::appearanceDefaultsKey, c.userDefault);
        else core::UserDefaults::standard().removeObject(ui::appearanceDefaultsKey);
        EXPECT_EQ(ui::systemAppearance(), c.expected);
    }
}

TEST_F(AppearanceTest, TheDesktopThemeIsReadWhereItSaysWhichItIs) {
    ui::setDesktopColorSchemeReader(nullptr);
    ::setenv("GTK_THEME", "Adwaita:dark", 1);
    EXPECT_EQ(ui::desktopColorScheme(), UserInterfaceStyle::Dark);
    ::setenv("GTK_THEME", "Adwaita:light", 1);
    EXPECT_EQ(ui::desktopColorScheme(), UserInterfaceStyle::Light);
    EXPECT_EQ(ui::systemAppearance(), UserInterfaceStyle::Light);
}

// The bars, the system colours and a label's default colour follow the screen's appearance, so
// that light bar items (the app tints them white) stand on a dark bar.
TEST_F(AppearanceTest, BarsAndSystemColoursFollowTheAppearance) {
    for (const UserInterfaceStyle style : {UserInterfaceStyle::Dark, UserInterfaceStyle::Light}) {
        SCOPED_TRACE(style == UserInterfaceStyle::Dark ? "dark" : "light");
        testsupport::ScreenHarness harness;
        ui::Screen::main().userInterfaceStyle = style;
        auto top = std::make_shared<ui::ViewController>();
        top->setTitle("帖子详情");
        auto navigation = std::make_shared<ui::NavigationController>(top);
        harness.setRoot(navigation);
        auto label = std::make_shared<ui::Label>();
        top->view()->addSubview(label);

        const ui::Color ink = style == UserInterfaceStyle::Dark ? ui::Color(1, 1, 1) : ui::Color(0, 0, 0);
        const ui::Color paper = style == UserInterfaceStyle::Dark ? ui::Color(0, 0, 0) : ui::Color(1, 1, 1);
        ui::NavigationBar& bar = navigation->navigationBar();
        ASSERT_TRUE(bar.backgroundColor());
        EXPECT_EQ(bar.backgroundColor()->resolved(bar.effectiveUserInterfaceStyle()), paper);
        EXPECT_EQ(label->textColor().resolved(label->effectiveUserInterfaceStyle()), ink);
        EXPECT_EQ(ui::Color::label().resolved(top->view()->effectiveUserInterfaceStyle()), ink);
        EXPECT_EQ(ui::Color::systemBackground().resolved(harness.window().effectiveUserInterfaceStyle()), paper);
    }
}

} // namespace
