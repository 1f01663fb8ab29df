#pragma once

#include <optional>

namespace ui {

// The version of the phone system the app runs on, for the few looks that differ between system
// releases. The platform layer offers every feature of the newest release it stands in for, so it
// reports that release; tests pin another one to check the older looks.
struct SystemVersion {
    int major = 0;
    int minor = 0;

    static constexpr int platformMajor = 17;

    static SystemVersion current();
    // Pins what current() answers; nullopt restores the platform's own.
    static void setCurrentOverride(std::optional<SystemVersion> version);

    bool isAtLeast(int wantedMajor, int wantedMinor = 0) const;
};

} // namespace ui
