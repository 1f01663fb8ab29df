/*
 * Turns a symbol name into a vector image in two steps: a table read from JSON gives the name's
 * code point, and a content object draws that code point as text in the icon font, centred in a
 * square box. The table is loaded on the first lookup and shared by the whole process behind one
 * mutex, until a reload drops it and the next lookup reads the file again. Images already made
 * keep their own glyph, box and weight, so a reload does not change them.
 */
#include "platform/ui/images/SymbolImage.h"

#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContent.h"
#include "platform/ui/text/TextEngine.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

namespace ui {

namespace {

// Symbols sit in a square a little taller than the text they go with, like the phone's.
constexpr double boxPerPoint = 1.2;

using Table = std::map<std::string, char32_t>;

std::mutex tableMutex;
// An empty optional means not loaded yet, while an empty table means loading was tried and gave
// nothing. Callers hold tableMutex for as long as they use the reference.
std::optional<Table>& cachedTable() {
    static std::optional<Table> table;
    return table;
}

Table loadTable() {
    Table table;
    const auto path = Image::resourcesDirectory() / "SymbolMap.json";
    std::ifstream in(path);
    if (!in) return table;
    // With exceptions off, malformed JSON comes back as a discarded value, which fails the object
    // check and gives an empty table.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object()) return table;
    for (const auto& [name, entry] : json.items()) {
        if (!entry.is_object() || !entry.contains("codepoint") || !entry["codepoint"].is_string()) continue;
        const std::string hex = entry["codepoint"].get<std::string>();
        char* end = nullptr;
        const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
        // The whole string must be hex: "e87d" gives 0xE87D, while "e87dx" stops at the x and only
        // that entry is skipped.
        if (hex.empty() || *end != '\0' || value == 0 || value > 0x10FFFF) continue;
        table.emplace(name, static_cast<char32_t>(value));
    }
    return table;
}

// For example, U+E87D takes the three-byte branch and becomes EE A1 BD.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The glyph as vector art: sharp at every scale it is drawn at.
class SymbolContent final : public ImageContent {
public:
    SymbolContent(char32_t codepoint, double box, FontWeight weight) : glyph_(utf8(codepoint)), box_(box), weight_(weight) {}

    core::Size pixelSize() const override { return {box_, box_}; }
    bool isSymbol() const override { return true; }

    void draw(cairo_t* cr, const core::Rect& rect, const std::optional<Color>& tint) const override {
        if (rect.isEmpty()) return;
        cairo_save(cr);
        cairo_translate(cr, rect.origin.x, rect.origin.y);
        // From here on the units are those of the box, so glyph and stroke stretch together to
        // fill the rect. box_ is never zero, because make rounds a value of at least 1.2.
        cairo_scale(cr, rect.size.width / box_, rect.size.height / box_);
        PangoContext* context = pango_cairo_create_context(cr);
        TextEngine::configure(context);
        PangoLayout* layout = pango_layout_new(context);
        TextEngine::Description description = TextEngine::description(SymbolImage::fontFamily, box_);
        pango_layout_set_font_description(layout, description.get());
        pango_layout_set_text(layout, glyph_.c_str(), -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double width = TextEngine::fromPango(logical.width), height = TextEngine::fromPango(logical.height);
        // Centres the layout's logical box, not its ink, and takes off that box's own offset.
        cairo_move_to(cr, (box_ - width) / 2 - TextEngine::fromPango(logical.x),
                      (box_ - height) / 2 - TextEngine::fromPango(logical.y));
        pango_cairo_layout_path(cr, layout);
        setSourceColor(cr, tint.value_or(Color::black()));
        // The icon font has one weight; heavier symbols get an outline stroke.
        const double stroke = strokeWidth();
        if (stroke > 0) {
            cairo_set_line_width(cr, stroke);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // A plain fill would clear the path the stroke still needs. The stroke straddles the
            // outline: in a box of 29, Bold draws a line about 1 unit wide, half of it outside the
            // glyph.
            cairo_fill_preserve(cr);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        g_object_unref(layout);
        g_object_unref(context);
        cairo_restore(cr);
    }

private:
    double strokeWidth() const {
        switch (weight_) {
        case FontWeight::Semibold: return box_ * 0.02;
        case FontWeight::Bold: return box_ * 0.035;
        case FontWeight::Heavy:
        case FontWeight::Black: return box_ * 0.05;
        default: return 0;
        }
    }

    std::string glyph_;
    double box_;
    FontWeight weight_;
};

} // namespace

std::optional<char32_t> SymbolImage::codepoint(const std::string& name) {
    std::lock_guard lock(tableMutex);
    if (!cachedTable()) {
        // An empty result is kept too, so a missing file is not tried again until reloadTable.
        cachedTable() = loadTable();
        if (cachedTable()->empty())
            core::systemLog("[SymbolImage] no symbol table under " + Image::resourcesDirectory().string());
    }
    auto it = cachedTable()->find(name);
    if (it == cachedTable()->end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<Image> SymbolImage::make(const std::string& name, double pointSize, FontWeight weight) {
    const auto glyph = codepoint(name);
    if (!glyph) return nullptr;
    // A 20 point symbol gets a box of 24; sizes under 1 count as 1.
    const double box = std::round(std::max(1.0, pointSize) * boxPerPoint);
    return std::make_shared<Image>(std::make_shared<SymbolContent>(*glyph, box, weight), 1,
                                   Image::RenderingMode::Automatic);
}

void SymbolImage::reloadTable() {
    std::lock_guard lock(tableMutex);
    cachedTable().reset();
}

} // namespace ui
