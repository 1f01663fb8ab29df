#pragma once

#include <string>

namespace ui {

// The system's own words on its sheets and bars (cancel, done, back, photos...) and in the messages
// of its layers that reach a user, in the app's language (core::Locale::current(): the bundle's
// development region unless a test sets another): Chinese when it is Chinese, English otherwise.
std::string systemText(const char* chinese, const char* english);

// Why a file could not be read or written, from the system's error number (errno), in the same
// language. The system's own text for the number (strerror) is English: it goes to logs only.
std::string fileFailureText(int errorNumber);

} // namespace ui
