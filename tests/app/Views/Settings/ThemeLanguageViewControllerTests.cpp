/*
 * Checks how the theme and language choices travel between user defaults, the two segmented
 * controls and the window's appearance. open finds both controls and keeps them in theme and
 * language, choose taps a segment, and stored reads back what was written. A theme is stored and
 * applied to the window, while a language is only stored. One test leaves the screen out and
 * starts the app and scene delegates, to see that new windows pick up the stored theme.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "AppDelegate.h"
#include "SceneDelegate.h"
#include "Views/Settings/SettingsViewController.h"
#include "Views/Settings/ThemeLanguageViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace {

using testsupport::ScreenHarness;

// The screen opened from the settings list's "主题语言" row.
class ThemeLanguageTest : public posttest::PostScreenTest {
protected:
    // A chosen theme stays on the window as an override. It is cleared before the base class tears
    // down, while the harness and its window are still there to be used.
    void TearDown() override {
        harness->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Unspecified);
        PostScreenTest::TearDown();
    }

    void open() {
        show(std::make_shared<SettingsViewController>());
        ASSERT_TRUE(harness->tap("主题语言"));
        harness->advance(0.6);
        ASSERT_TRUE(dynamic_cast<ThemeLanguageViewController*>(navigation->topViewController()));
        auto controls = harness->findAll<ui::SegmentedControl>();
        // The count is checked before indexing, and the order is fixed: theme first, language
        // second.
        ASSERT_EQ(controls.size(), 2u);
        theme = controls[0];
        language = controls[1];
    }
    // Leaves the screen and builds a new one from the stored values. The control pointers are
    // replaced on the way, so references taken before this call must not be used after it.
    void reopen() {
        navigation->popViewController(false);
        harness->advance(0.6);
        open();
    }
    // Taps segment `index` of `control` as a finger would.
    void choose(ui::SegmentedControl& control, int index) {
        // The segment's rectangle is relative to the control, so its middle is moved by the
        // control's origin. A segment from 100 to 200 in a control at x 16 is tapped at 16 + 150 =
        // 166.
        const ui::Rect segment = control.segmentRect(index);
        const ui::Rect inWindow = ScreenHarness::frameInWindow(control);
        harness->tapAt({inWindow.origin.x + segment.midX(), inWindow.origin.y + segment.midY()});
    }
    std::optional<std::string> stored(const char* key) { return core::UserDefaults::standard().string(key); }

    // Set by open and valid only while that screen lives; null before the first call.
    ui::SegmentedControl* theme = nullptr;
    ui::SegmentedControl* language = nullptr;
};

TEST_F(ThemeLanguageTest, StoredValuesSelectTheirSegmentsAndAnythingElseTheDefaults) {
    struct Case {
        std::optional<const char*> theme;
        std::optional<const char*> language;
        int themeIndex;
        int languageIndex;
    };
    // Matching is exact: dark selects segment 1, but Dark falls back to 2, the system theme. In
    // the same way EN and fr fall back to language segment 0 where en selects 1.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 2, 0},
        {"light", "en", 0, 1},
        {"dark", "zh", 1, 0},
        {"system", "fr", 2, 0},
        {"", "EN", 2, 0},
        {"Dark", "", 2, 0},
    };
    core::UserDefaults& defaults = core::UserDefaults::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme.value_or("(none)"));
        // An absent value removes the key, so nothing stored by an earlier row or test can pass
        // for it.
        c.theme ? defaults.setString(ThemeLanguageViewController::themeKey, *c.theme)
                : defaults.removeObject(ThemeLanguageViewController::themeKey);
        c.language ? defaults.setString(ThemeLanguageViewController::languageKey, *c.language)
                   : defaults.removeObject(ThemeLanguageViewController::languageKey);
        open();
        EXPECT_EQ(navigation->topViewController()->title(), "外观与语言");
        EXPECT_EQ(theme->selectedSegmentIndex(), c.themeIndex);
        EXPECT_EQ(language->selectedSegmentIndex(), c.languageIndex);
        EXPECT_EQ(harness->window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::Unspecified)
            << "opening shows the stored choice without applying it";
        // Takes the screen off without animation, so the next row builds it again from its own
        // stored values.
        navigation->popViewController(false);
        harness->advance(0.6);
    }
}

TEST_F(ThemeLanguageTest, AThemeIsStoredAndAppliedToTheWindowAtOnce) {
    open();
    EXPECT_TRUE(harness->snapshot("settings/theme-language.png"));
    struct Case {
        int index;
        const char* stored;
        ui::UserInterfaceStyle style;
    };
    // Each row picks a different segment from the one before, so every tap is a real change.
    // Ending on dark matters for the reopening below: index 1 can only come from the stored value,
    // as the default is 2.
    const Case cases[] = {
        {1, "dark", ui::UserInterfaceStyle::Dark},
        {0, "light", ui::UserInterfaceStyle::Light},
        {2, "system", ui::UserInterfaceStyle::Unspecified},
        {1, "dark", ui::UserInterfaceStyle::Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        choose(*theme, c.index);
        EXPECT_EQ(stored(ThemeLanguageViewController::themeKey), c.stored);
        EXPECT_EQ(harness->window().overrideUserInterfaceStyle(), c.style);
    }
    reopen();
    EXPECT_EQ(theme->selectedSegmentIndex(), 1) << "reopened after choosing 深色";
}

TEST_F(ThemeLanguageTest, TheAppsWindowsStartInTheStoredTheme) {
    struct Case {
        std::optional<const char*> stored;
        ui::UserInterfaceStyle style;
    };
    const Case cases[] = {
        {std::nullopt, ui::UserInterfaceStyle::Unspecified},
        {"light", ui::UserInterfaceStyle::Light},
        {"dark", ui::UserInterfaceStyle::Dark},
        {"system", ui::UserInterfaceStyle::Unspecified},
        {"Dark", ui::UserInterfaceStyle::Unspecified},
    };
    // A registrar that does nothing takes the place of the real one while the delegates are
    // launched; it is removed again after the loop.
    ui::Application::shared().setPushRegistrar([](ui::Application::TokenResult) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        c.stored ? core::UserDefaults::standard().setString(ThemeLanguageViewController::themeKey, *c.stored)
                 : core::UserDefaults::standard().removeObject(ThemeLanguageViewController::themeKey);
        // The window of the case before keeps no override of its own.
        harness->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Unspecified);
        auto launched = std::make_shared<AppDelegate>();
        // Hands the harness's window to the launch, so the style it sets can be read from a window
        // the test holds.
        launched->setWindowProvider([this] { return harness->windowPtr(); });
        ASSERT_TRUE(launched->didFinishLaunching());
        EXPECT_EQ(harness->window().overrideUserInterfaceStyle(), c.style) << "the program's window";

        SceneDelegate scene;
        // The scene gets a window of its own, 390 by 844, so its style shows that the stored theme
        // was applied there too and not only to the harness's window.
        scene.sceneWillConnect(SceneDelegate::SceneKind::window, {0, 0, 390, 844});
        ASSERT_TRUE(scene.window);
        EXPECT_EQ(scene.window->overrideUserInterfaceStyle(), c.style) << "a scene's window";
        // Makes the harness's window the key one again before the scene goes out of scope at the
        // end of the pass, and drain lets pending work run first.
        harness->window().makeKeyAndVisible();
        harness->drain();
    }
    ui::Application::shared().setPushRegistrar(nullptr);
}

TEST_F(ThemeLanguageTest, TheLanguageIsOnlyStored) {
    open();
    choose(*language, 1);
    EXPECT_EQ(stored(ThemeLanguageViewController::languageKey), "en");
    // No value at all means the theme key was never written, which is stricter than finding the
    // default in it.
    EXPECT_EQ(stored(ThemeLanguageViewController::themeKey), std::nullopt);
    EXPECT_EQ(harness->window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::Unspecified);
    EXPECT_TRUE(harness->findByText("外观与语言")) << "every text stays as it was";
    EXPECT_TRUE(harness->findByText("主题"));
    // The first segment is stored as zh explicitly, not by removing the key, and the reopened
    // screen must select index 0 from it.
    choose(*language, 0);
    EXPECT_EQ(stored(ThemeLanguageViewController::languageKey), "zh");
    reopen();
    EXPECT_EQ(language->selectedSegmentIndex(), 0);
}

} // namespace
