#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class SegmentedControl;
class Window;
} // namespace ui

// "外观与语言": the interface style (light, dark, following the system) and the language, both
// kept in the user defaults. A style choice applies at once to the window showing the screen, and
// the app's windows start in the stored one (applyStoredTheme); the language is only stored.
class ThemeLanguageViewController : public ui::ViewController {
public:
    static constexpr const char* themeKey = "app_theme";
    static constexpr const char* languageKey = "app_language";

    ThemeLanguageViewController();
    ~ThemeLanguageViewController() override;

    // Gives `window` the style stored under themeKey: light, dark, or no override for "system",
    // none stored or anything else.
    static void applyStoredTheme(ui::Window& window);

    void viewDidLoad() override;

private:
    void setupViews();
    void loadCurrentSettings();
    void themeChanged();
    void languageChanged();

    std::shared_ptr<ui::SegmentedControl> themeSegmented;
    std::shared_ptr<ui::SegmentedControl> languageSegmented;
};
