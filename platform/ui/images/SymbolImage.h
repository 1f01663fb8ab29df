#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/Font.h"

namespace ui {

class Image;

// System symbol names ("heart.fill") drawn as glyphs of the Material Icons font. The name table is
// the bundle's SymbolMap.json: name → {"glyph": icon name, "codepoint": hex}. A name missing from
// the table gives no image, and screens rely on that.
class SymbolImage {
public:
    // The glyph's code point for `name`, if the table has it.
    static std::optional<char32_t> codepoint(const std::string& name);
    // A template image of the symbol, about 1.2 × `pointSize` square, or null for an unknown name.
    static std::shared_ptr<Image> make(const std::string& name, double pointSize, FontWeight weight);
    // Reads the table again (after the resources folder changed).
    static void reloadTable();

    static constexpr const char* fontFamily = "Material Icons";
};

} // namespace ui
