#pragma once

#include <string>

namespace ui {

// The device the app runs on.
class Device {
public:
    // This device's identifier for the app's maker, as UUID text: made on first use and kept in
    // the user defaults, so it stays the same from one start to the next.
    static std::string identifierForVendor();
};

} // namespace ui
