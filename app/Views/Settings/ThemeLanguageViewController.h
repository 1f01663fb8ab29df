#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class SegmentedControl;
}

// "外观与语言": the interface style (light, dark, following the system) and the language, both
// kept in the user defaults. A style choice applies at once to the window showing the screen; the
// language is only stored. Nothing applies the stored style when the app starts.
class ThemeLanguageViewController : public ui::ViewController {
public:
    static constexpr const char* themeKey = "app_theme";
    static constexpr const char* languageKey = "app_language";

    ThemeLanguageViewController();
    ~ThemeLanguageViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void loadCurrentSettings();
    void themeChanged();
    void languageChanged();

    std::shared_ptr<ui::SegmentedControl> themeSegmented;
    std::shared_ptr<ui::SegmentedControl> languageSegmented;
};
