/*
 * Connects two segmented controls to stored settings and, for the theme, to the window's style
 * override. One table ties the theme together: the position is the segment, the string goes to the
 * user defaults and the style goes to the window. The controls are wired first and then set from
 * the stored values, and each later change is written straight back. applyStoredTheme() uses the
 * same table without needing a screen, so both read a stored value alike.
 */
#include "Views/Settings/ThemeLanguageViewController.h"

#include <array>

#include "platform/core/UserDefaults.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Window.h"

namespace {

// The string is what the user defaults hold, so renaming one makes choices saved under the old
// name fall back to the system style.
struct ThemeChoice {
    const char* stored;
    ui::UserInterfaceStyle style;
};

// By segment: the stored value and the window's override.
constexpr std::array<ThemeChoice, 3> themeChoices{{
    {"light", ui::UserInterfaceStyle::Light},
    {"dark", ui::UserInterfaceStyle::Dark},
    {"system", ui::UserInterfaceStyle::Unspecified},
}};
// Must stay the position of "system" in the table above. The segment titles in the constructor
// follow the same order.
constexpr int systemThemeIndex = 2;

// The segment of the stored theme; "跟随系统" for none or anything it does not name.
int storedThemeIndex() {
    // A stored "dark" matches at index 1. With nothing stored the default "system" is found at 2,
    // and an unknown string passes the loop and gets 2 from the last return.
    const std::string theme =
        core::UserDefaults::standard().string(ThemeLanguageViewController::themeKey).value_or("system");
    for (std::size_t index = 0; index < themeChoices.size(); ++index)
        if (theme == themeChoices[index].stored) return static_cast<int>(index);
    return systemThemeIndex;
}

std::shared_ptr<ui::Label> makeHeading(const std::string& text) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    label->setTextColor(ui::Color::label());
    return label;
}

} // namespace

ThemeLanguageViewController::ThemeLanguageViewController()
    : themeSegmented(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"浅色", "深色", "跟随系统"})),
      languageSegmented(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"简体中文", "English"})) {}

ThemeLanguageViewController::~ThemeLanguageViewController() = default;

void ThemeLanguageViewController::applyStoredTheme(ui::Window& window) {
    // No range check is needed, because storedThemeIndex() returns 0, 1 or 2.
    window.setOverrideUserInterfaceStyle(themeChoices[static_cast<std::size_t>(storedThemeIndex())].style);
}

void ThemeLanguageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadCurrentSettings();
}

void ThemeLanguageViewController::setupViews() {
    setTitle("外观与语言");
    view()->setBackgroundColor(ui::Color::systemBackground());

    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        makeHeading("主题"), themeSegmented, makeHeading("语言"), languageSegmented});
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(16);
    view()->addSubview(stack);
    stack->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(view()->safeAreaLayoutGuide().snp().top).offset(20);
        make.leading.trailing.equalToSuperview().inset(20);
    });

    // The controls live inside this screen's view, so the screen outlives every change of them.
    themeSegmented->addAction([this](ui::Control&) { themeChanged(); }, ui::ControlEvent::ValueChanged);
    languageSegmented->addAction([this](ui::Control&) { languageChanged(); }, ui::ControlEvent::ValueChanged);
}

// Selects the stored choices; the window started in the stored style already.
void ThemeLanguageViewController::loadCurrentSettings() {
    const core::UserDefaults& defaults = core::UserDefaults::standard();
    themeSegmented->setSelectedSegmentIndex(storedThemeIndex());

    const std::string language = defaults.string(languageKey).value_or("zh");
    // Only an exact "en" selects the second segment; any other value, or none, shows as Chinese.
    languageSegmented->setSelectedSegmentIndex(language == "en" ? 1 : 0);
}

void ThemeLanguageViewController::themeChanged() {
    const int index = themeSegmented->selectedSegmentIndex();
    // An index outside the table, negative ones included, is dropped before it can be used as a
    // subscript, so the stored theme and the window stay as they were.
    if (index < 0 || index >= static_cast<int>(themeChoices.size())) return;
    const ThemeChoice& choice = themeChoices[static_cast<std::size_t>(index)];
    core::UserDefaults::standard().setString(themeKey, choice.stored);
    // The choice is already stored by now, so it is kept even when the view is in no window and
    // there is nothing to restyle.
    if (ui::Window* window = view()->window()) window->setOverrideUserInterfaceStyle(choice.style);
}

void ThemeLanguageViewController::languageChanged() {
    // Index 0 stores "zh" and anything else "en", matching how loadCurrentSettings() reads them
    // back.
    core::UserDefaults::standard().setString(languageKey, languageSegmented->selectedSegmentIndex() == 0 ? "zh" : "en");
}
