#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Base64 with the standard alphabet and "=" padding, no line breaks.
class Base64 {
public:
    static std::string encode(std::string_view bytes);
    // Strict: the length is a multiple of four, "=" only as the last one or two characters, and
    // any other character outside the alphabet (line breaks and spaces included) fails.
    static std::optional<std::string> decode(std::string_view text);
};

} // namespace core
