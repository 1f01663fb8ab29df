/*
 * Keeps one random UUID in the user defaults and returns it on later calls.
 */
#include "platform/ui/system/Device.h"

#include <optional>

#include "platform/core/UUID.h"
#include "platform/core/UserDefaults.h"

namespace ui {

namespace {

// Where the identifier is kept between starts.
constexpr const char* identifierKey = "DeviceIdentifierForVendor";

} // namespace

std::string Device::identifierForVendor() {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // Stored text that does not parse as a UUID is treated as missing, so the code below replaces
    // it with a new one.
    if (std::optional<std::string> stored = defaults.string(identifierKey); stored && core::UUID::parse(*stored))
        return *stored;
    const std::string identifier = core::UUID::random().uuidString();
    defaults.setString(identifierKey, identifier);
    return identifier;
}

} // namespace ui
