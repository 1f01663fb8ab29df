#pragma once

#include <string>

namespace ui {

// The system's own words on its sheets (cancel, copy, photos...), in the device's language:
// Chinese when the current locale is Chinese, English otherwise.
std::string systemText(const char* chinese, const char* english);

} // namespace ui
