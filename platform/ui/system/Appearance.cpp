#include "platform/ui/system/Appearance.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/UserDefaults.h"

namespace ui {

namespace {

std::optional<UserInterfaceStyle> styleNamed(std::string_view name) {
    if (name == "dark" || name == "Dark") return UserInterfaceStyle::Dark;
    if (name == "light" || name == "Light") return UserInterfaceStyle::Light;
    return std::nullopt;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        std::error_code ec;
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program, ec)) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

std::optional<UserInterfaceStyle> readDesktop() {
    if (const char* theme = std::getenv("GTK_THEME"); theme && *theme) {
        const std::string_view value(theme);
        if (value.ends_with(":dark")) return UserInterfaceStyle::Dark;
        if (value.ends_with(":light")) return UserInterfaceStyle::Light;
    }
    // The desktop settings answer over the session bus; without one there is nothing to read.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !onPath("gsettings")) return std::nullopt;
    FILE* pipe = ::popen("gsettings get org.gnome.desktop.interface color-scheme 2>/dev/null", "re");
    if (!pipe) return std::nullopt;
    char buffer[64] = {};
    const std::size_t read = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    const std::string_view answer(buffer, read);
    if (answer.find("prefer-dark") != std::string_view::npos) return UserInterfaceStyle::Dark;
    if (answer.find("prefer-light") != std::string_view::npos) return UserInterfaceStyle::Light;
    return std::nullopt;
}

DesktopColorSchemeReader& installedReader() {
    static DesktopColorSchemeReader reader;
    return reader;
}

} // namespace

void setDesktopColorSchemeReader(DesktopColorSchemeReader reader) { installedReader() = std::move(reader); }

std::optional<UserInterfaceStyle> desktopColorScheme() {
    return installedReader() ? installedReader()() : readDesktop();
}

UserInterfaceStyle systemAppearance() {
    if (auto chosen = core::UserDefaults::standard().string(appearanceDefaultsKey)) {
        if (auto style = styleNamed(*chosen)) return *style;
    }
    return desktopColorScheme().value_or(UserInterfaceStyle::Dark);
}

} // namespace ui
