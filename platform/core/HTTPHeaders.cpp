/*
 * Keeps the fields in a plain list searched from the front, so order and duplicates survive.
 * Setting a name removes its old fields and appends the new one at the end.
 */
#include "platform/core/HTTPHeaders.h"

#include <algorithm>
#include <cctype>

namespace core {

bool HTTPHeaders::namesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which a plain char above
               // 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void HTTPHeaders::set(std::string_view name, std::string_view value) {
    remove(name);
    add(name, value);
}

void HTTPHeaders::add(std::string_view name, std::string_view value) { fields_.emplace_back(name, value); }

void HTTPHeaders::remove(std::string_view name) {
    std::erase_if(fields_, [&](const Field& field) { return namesEqual(field.first, name); });
}

std::optional<std::string> HTTPHeaders::value(std::string_view name) const {
    for (const auto& [key, value] : fields_) {
        if (namesEqual(key, name)) return value;
    }
    return std::nullopt;
}

} // namespace core
