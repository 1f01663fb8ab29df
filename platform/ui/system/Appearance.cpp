#include "platform/ui/system/Appearance.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace ui {

namespace {

std::optional<UserInterfaceStyle> styleNamed(std::string_view name) {
    if (name == "dark" || name == "Dark") return UserInterfaceStyle::Dark;
    if (name == "light" || name == "Light") return UserInterfaceStyle::Light;
    return std::nullopt;
}

std::optional<UserInterfaceStyle> themeNamed(const char* theme) {
    if (!theme || !*theme) return std::nullopt;
    const std::string_view value(theme);
    if (value.ends_with(":dark")) return UserInterfaceStyle::Dark;
    if (value.ends_with(":light")) return UserInterfaceStyle::Light;
    return std::nullopt;
}

// The desktop settings' colour scheme, read in this process: where the schema is installed, GIO's
// settings backend reads the user's settings database from its file, without starting a program or
// waiting on the bus. Without the schema, or on a desktop too old for the key, there is none.
std::optional<UserInterfaceStyle> readColorSchemeSetting() {
    constexpr const char* schemaId = "org.gnome.desktop.interface";
    constexpr const char* key = "color-scheme";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema) return std::nullopt;
    std::optional<UserInterfaceStyle> style;
    if (g_settings_schema_has_key(schema, key)) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* value = g_settings_get_string(settings, key);
        const std::string_view answer(value ? value : "");
        if (answer == "prefer-dark") style = UserInterfaceStyle::Dark;
        else if (answer == "prefer-light") style = UserInterfaceStyle::Light;
        g_free(value);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return style;
}

// The desktop settings answer for a session; without a session bus there is no desktop to ask
// (and GIO would try to start a bus of its own).
bool desktopSessionRunning() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

std::optional<UserInterfaceStyle> readDesktop() {
    if (auto style = themeNamed(std::getenv("GTK_THEME"))) return style;
    if (!desktopSessionRunning()) return std::nullopt;
    return readColorSchemeSetting();
}

DesktopColorSchemeReader& installedReader() {
    static DesktopColorSchemeReader reader;
    return reader;
}

// How long the first window waits for a read started ahead of it before it opens in the app's own
// palette: reading the setting takes a few milliseconds, a stalled disk or settings service longer.
std::atomic<std::chrono::milliseconds::rep> desktopColorSchemeWaitLimit{100};

// A read started ahead of the first window (startReadingDesktopColorScheme), taken by the first
// desktopColorScheme() after it.
struct EarlyRead {
    std::mutex mutex;
    std::future<std::optional<UserInterfaceStyle>> answer;
    double waitedMs = 0;
};

EarlyRead& earlyRead() {
    static EarlyRead read;
    return read;
}

std::optional<UserInterfaceStyle> readDesktopWaitingForEarlyRead() {
    EarlyRead& early = earlyRead();
    std::future<std::optional<UserInterfaceStyle>> answer;
    {
        std::lock_guard lock(early.mutex);
        if (!early.answer.valid()) return readDesktop();
        // Taken once: the first window's answer; a later look reads afresh.
        answer = std::exchange(early.answer, {});
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ready =
        answer.wait_for(std::chrono::milliseconds(desktopColorSchemeWaitLimit.load())) == std::future_status::ready;
    {
        std::lock_guard lock(early.mutex);
        early.waitedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (ready) return answer.get();
    static std::once_flag reported;
    std::call_once(reported, [] {
        core::log("[appearance] the desktop's colour scheme took too long to read; the app's own palette stands");
    });
    return std::nullopt;
}

} // namespace

void setDesktopColorSchemeReader(DesktopColorSchemeReader reader) { installedReader() = std::move(reader); }

void startReadingDesktopColorScheme() {
    EarlyRead& early = earlyRead();
    std::lock_guard lock(early.mutex);
    if (early.answer.valid()) return;
    // A theme named in the environment or no desktop session answers at once, without a thread.
    if (auto style = themeNamed(std::getenv("GTK_THEME")); style || !desktopSessionRunning()) {
        std::promise<std::optional<UserInterfaceStyle>> known;
        known.set_value(style);
        early.answer = known.get_future();
        return;
    }
    std::promise<std::optional<UserInterfaceStyle>> reading;
    early.answer = reading.get_future();
    // Detached: a read still under way when the process ends holds nothing the exit tears down.
    std::thread([reading = std::move(reading)]() mutable { reading.set_value(readColorSchemeSetting()); }).detach();
}

std::chrono::milliseconds setDesktopColorSchemeWaitLimit(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(desktopColorSchemeWaitLimit.exchange(limit.count()));
}

double desktopColorSchemeWaitedMilliseconds() {
    EarlyRead& early = earlyRead();
    std::lock_guard lock(early.mutex);
    return early.waitedMs;
}

std::optional<UserInterfaceStyle> desktopColorScheme() {
    return installedReader() ? installedReader()() : readDesktopWaitingForEarlyRead();
}

UserInterfaceStyle systemAppearance() {
    if (auto chosen = core::UserDefaults::standard().string(appearanceDefaultsKey)) {
        if (auto style = styleNamed(*chosen)) return *style;
    }
    return desktopColorScheme().value_or(UserInterfaceStyle::Dark);
}

} // namespace ui
