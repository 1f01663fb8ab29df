#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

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

// A read started ahead of the first window answers the next look, as the desktop stood when it
// started; a later look reads afresh. Without a desktop session nothing is looked up.
TEST_F(AppearanceTest, AReadStartedAheadAnswersTheNextLookOnly) {
    ui::setDesktopColorSchemeReader(nullptr);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("GTK_THEME", "Adwaita:light", 1);
    ui::startReadingDesktopColorScheme();
    ::setenv("GTK_THEME", "Adwaita:dark", 1);
    EXPECT_EQ(ui::desktopColorScheme(), UserInterfaceStyle::Light);
    EXPECT_EQ(ui::desktopColorScheme(), UserInterfaceStyle::Dark);

    ::unsetenv("GTK_THEME");
    ui::startReadingDesktopColorScheme();
    EXPECT_EQ(ui::desktopColorScheme(), std::nullopt);
    EXPECT_GE(ui::desktopColorSchemeWaitedMilliseconds(), 0);
}

// In a desktop session the colour scheme comes from the desktop settings, read in this process
// (here from GIO's in-memory settings, so nothing reaches the user's own).
TEST_F(AppearanceTest, InADesktopSessionTheSettingsColourSchemeIsRead) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    const bool hasKey = schema && g_settings_schema_has_key(schema, "color-scheme");
    if (!hasKey) {
        if (schema) g_settings_schema_unref(schema);
        GTEST_SKIP() << "the desktop settings' schema with color-scheme is not installed";
    }
    // A bus where nothing listens: a write that did reach a real settings service would fail.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home.path() / "no-bus").string()).c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::unsetenv("GTK_THEME");
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    GObject* backend = nullptr;
    g_object_get(settings, "backend", &backend, nullptr);
    const std::string backendType = backend ? G_OBJECT_TYPE_NAME(backend) : "no";
    if (backend) g_object_unref(backend);
    if (backendType != "GMemorySettingsBackend") {
        g_object_unref(settings);
        GTEST_SKIP() << "this process already uses the " << backendType << " settings backend";
    }
    ui::setDesktopColorSchemeReader(nullptr);
    // The read started ahead answers whatever it found, however busy the machine (the first
    // window's tenth of a second is for a stalled settings service, not what is tested here).
    struct WaitLimitBack {
        std::chrono::milliseconds before = ui::setDesktopColorSchemeWaitLimit(std::chrono::minutes(1));
        ~WaitLimitBack() { ui::setDesktopColorSchemeWaitLimit(before); }
    } waitLimitBack;

    struct Case {
        const char* value;
        std::optional<UserInterfaceStyle> expected;
    };
    for (const Case& c : {Case{"prefer-light", UserInterfaceStyle::Light},
                          Case{"prefer-dark", UserInterfaceStyle::Dark}, Case{"default", std::nullopt}}) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(g_settings_set_string(settings, "color-scheme", c.value));
        EXPECT_EQ(ui::desktopColorScheme(), c.expected);
        ui::startReadingDesktopColorScheme();
        EXPECT_EQ(ui::desktopColorScheme(), c.expected);
    }
    g_settings_reset(settings, "color-scheme");
    g_object_unref(settings);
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
