#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace ui {
class ViewController;
class Window;
} // namespace ui

// Every screen of the program under a short name ("tournaments", "ai-tools"), with its title, for
// `scripts/run SCREEN`: a way to show and inspect any screen, those no tab leads to included. The
// screens' own openers (Navigation/Screens/ and the screens themselves) are unchanged by it. A screen that
// needs something to open gets a record of the sample back end's data (tools/sample-backend).
namespace ScreenNames {

struct NamedScreen {
    std::string_view name;
    std::string_view title;
    std::shared_ptr<ui::ViewController> (*make)();
    // For a tab's own screen, the index of that tab of the main tabs (MainTabBarController).
    std::optional<std::size_t> tab = std::nullopt;
};

// The table, grouped by feature; names are unique.
std::span<const NamedScreen> all();
// The entry of `name`, or null.
const NamedScreen* find(std::string_view name);

// Shows `screen` in `window` with the main tabs as the root. A tab's own screen is that tab,
// selected, under the tab bar that leads to the others; any other screen is pushed on the Home
// tab's navigation stack with the tab bar hidden, so that the bar's back button leaves it for the
// program's own screens.
void open(ui::Window& window, const NamedScreen& screen);

} // namespace ScreenNames
