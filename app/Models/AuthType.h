#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The verification badge levels, ranked yellow, gold, purple, red and blue, or none. Records and
// requests carry a level as its lower-case name.
enum class AuthType { none, yellow, gold, purple, red, blue };

// The level a name gives: the name is lower-cased in full (not trimmed) and must equal "yellow",
// "gold", "purple", "red" or "blue". Anything else, "none" and the empty text included, gives no
// level; code that takes a level from a record uses `none` then.
std::optional<AuthType> authTypeFromRawValue(std::string_view rawValue);

// "none", "yellow", "gold", "purple", "red" or "blue".
const char* rawString(AuthType type);
const char* displayName(AuthType type);
std::vector<std::string> requirements(AuthType type);
std::vector<std::string> benefits(AuthType type);
