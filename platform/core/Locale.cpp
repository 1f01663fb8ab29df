/*
 * Answers the current locale from an override when one is set, else from a default worked out
 * once. A mutex guards the override, which may change at any time.
 */
#include "platform/core/Locale.h"

#include <unicode/uloc.h>

#include <mutex>

#include "platform/core/Bundle.h"

namespace core {

namespace {

std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Locale>& overrideLocale() {
    static std::optional<Locale> locale;
    return locale;
}

} // namespace

Locale Locale::current() {
    {
        std::lock_guard lock(overrideMutex());
        // The copy is made while the lock is held, so a setCurrent() on another thread cannot
        // change the string midway.
        if (overrideLocale()) return *overrideLocale();
    }
    // Worked out at the first call that finds no override, then fixed for the process.
    static const Locale environment = [] {
        if (auto region = Bundle::main().string("CFBundleDevelopmentRegion"); region && !region->empty()) {
            return Locale(*region);
        }
        const std::string name = uloc_getDefault();
        return Locale(name.empty() || name == "en_US_POSIX" || name == "c" ? "en_US_POSIX" : name);
    }();
    return environment;
}

void Locale::setCurrent(std::optional<Locale> locale) {
    std::lock_guard lock(overrideMutex());
    overrideLocale() = std::move(locale);
}

} // namespace core
