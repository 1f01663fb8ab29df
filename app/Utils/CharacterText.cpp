/*
 * Cuts text by grapheme rather than by byte, relying on core::Text for the boundaries.
 */
#include "Utils/CharacterText.h"

#include "platform/core/Text.h"

std::string firstCharacter(std::string_view text, std::string_view fallback) {
    if (text.empty()) return std::string(fallback);
    return core::Text::graphemePrefix(text, 1);
}

std::string lastCharacters(std::string_view text, std::size_t count) {
    const std::size_t total = core::Text::graphemeCount(text);
    if (total <= count) return std::string(text);
    // The characters before the tail give its byte offset: "2025-08" with 2 skips the five of
    // "2025-".
    return std::string(text.substr(core::Text::graphemePrefix(text, total - count).size()));
}

std::string nameInitial(std::string_view name) { return firstCharacter(name, "?"); }
