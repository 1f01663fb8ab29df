#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The editing and layout code works on UTF-16 units, as the text delegates count them; these
// convert to and from the UTF-8 the rest of the app holds and find where text may be split.
class Utf16Text {
public:
    static std::u16string fromUtf8(std::string_view text);
    static std::string toUtf8(std::u16string_view text);
    // Grapheme boundaries of `text`, from 0 to its length.
    static std::vector<std::size_t> graphemeBoundaries(std::u16string_view text);
    // Places a line may wrap, from 0 to the length of `text`.
    static std::vector<std::size_t> lineBreaks(std::u16string_view text);
};

} // namespace ui
