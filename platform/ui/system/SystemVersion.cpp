/*
 * Answers with the pinned version if there is one, else the platform's major with minor 0.
 */
#include "platform/ui/system/SystemVersion.h"

namespace ui {

namespace {

std::optional<SystemVersion>& override() {
    static std::optional<SystemVersion> version;
    return version;
}

} // namespace

SystemVersion SystemVersion::current() { return override().value_or(SystemVersion{platformMajor, 0}); }

void SystemVersion::setCurrentOverride(std::optional<SystemVersion> version) { override() = version; }

bool SystemVersion::isAtLeast(int wantedMajor, int wantedMinor) const {
    // The minor counts only when majors match: 17.0 passes for 16.4.
    return major != wantedMajor ? major > wantedMajor : minor >= wantedMinor;
}

} // namespace ui
