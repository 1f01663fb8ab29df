#pragma once

#include <string>
#include <string_view>

// Pieces of a text as a reader sees them: a CJK character, a letter with its accents, a flag or a
// family emoji is one character, never cut in the middle.

// The first character of `text` ("王" of "王者荣耀"), for letter icons and logos; `fallback` when
// the text is empty.
std::string firstCharacter(std::string_view text, std::string_view fallback = {});
// The last `count` characters of `text` ("08" of "2025-08"), the whole text when it is shorter.
std::string lastCharacters(std::string_view text, std::size_t count);

// A name's initial for the letter circles of teams, players and members: its first character, "?"
// for an empty name.
std::string nameInitial(std::string_view name);
