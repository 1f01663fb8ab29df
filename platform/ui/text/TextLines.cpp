/*
 * Measures each paragraph once with Pango, then does the wrapping, sizing and caret work as
 * arithmetic on the stored positions. The constructor converts the text to UTF-16, finds the
 * grapheme boundaries and, for each paragraph, fills x_ before wrapping, since wrapping reads its
 * widths from there. Later queries go between offsets, lines and points through lineOf, widthOf
 * and nearestOnLine. Even an empty text has one line, and the queries index lines_ relying on
 * that.
 */
#include "platform/ui/text/TextLines.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text/TextEngine.h"
#include "platform/ui/text/Utf16Text.h"

namespace ui {

namespace {

// The no-break space is left out, so it counts toward a line's width, though holdsText treats it
// as blank.
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

} // namespace

TextLines::TextLines(const std::string& text, const Font& font, double width)
    : font_(font), width_(std::max(width, 1.0)), lineHeight_(std::ceil(font.lineHeight())) {
    text_ = Utf16Text::fromUtf8(text);
    graphemes_ = Utf16Text::graphemeBoundaries(text_);
    x_.assign(text_.size() + 1, 0);
    std::size_t from = 0;
    // Runs one step past the last unit so that the end of the text closes the final paragraph.
    // "a\n" gives the lines [0, 1) and [2, 2), and an empty text gives [0, 0).
    for (std::size_t i = 0; i <= text_.size(); ++i) {
        if (i == text_.size() || text_[i] == u'\n') {
            measureParagraph(from, i);
            wrapParagraph(from, i);
            from = i + 1;
        }
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].y = lineHeight_ * static_cast<double>(i);
}

std::string TextLines::slice(std::size_t from, std::size_t to) const {
    // Ends outside the text are clamped, and a `to` before `from` yields an empty string.
    from = std::min(from, text_.size());
    to = std::clamp(to, from, text_.size());
    return Utf16Text::toUtf8(std::u16string_view(text_).substr(from, to - from));
}

bool TextLines::holdsText(const Line& line) const {
    const std::size_t to = std::min(line.end, text_.size());
    for (std::size_t i = std::min(line.start, to); i < to; ++i) {
        const char16_t unit = text_[i];
        const bool space = unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\u00A0' ||
                           unit == u'\u3000';
        if (!space) return true;
    }
    return false;
}

void TextLines::measureParagraph(std::size_t from, std::size_t to) {
    if (from == to) return;
    const std::string paragraph = slice(from, to);
    TextEngine::Layout layout = TextEngine::newLayout();
    const TextEngine::Description description = TextEngine::description(font_);
    pango_layout_set_font_description(layout.get(), description.get());
    if (const std::string features = font_.fontFeatures(); !features.empty()) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_features_new(features.c_str()));
        pango_layout_set_attributes(layout.get(), attributes);
        // The layout keeps its own reference to the list, so ours is dropped here; the attribute
        // has belonged to the list since its insertion.
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_text(layout.get(), paragraph.c_str(), static_cast<int>(paragraph.size()));
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
    if (!line) return;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    // Walk the UTF-8 bytes along the UTF-16 units, asking Pango where each boundary falls.
    std::size_t byte = 0;
    auto g = std::lower_bound(graphemes_.begin(), graphemes_.end(), from);
    for (std::size_t unit = from; unit <= to; ++unit) {
        if (unit == to) {
            x_[unit] = TextEngine::fromPango(logical.x + logical.width);
            break;
        }
        if (g != graphemes_.end() && *g == unit) {
            int x = 0;
            pango_layout_line_index_to_x(line, static_cast<int>(byte), FALSE, &x);
            x_[unit] = TextEngine::fromPango(x);
            ++g;
        } else {
            // An offset inside a grapheme takes the x of the boundary before it.
            x_[unit] = x_[unit - 1];
        }
        const char16_t c = text_[unit];
        // A low surrogate's bytes were counted with its high one.
        if (c >= 0xDC00 && c < 0xE000) continue;
        // Pango indexes by UTF-8 byte, so the unit's encoded length is added: in "a€b" the units
        // 0, 1 and 2 start at bytes 0, 1 and 4.
        byte += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xDC00) ? 4 : 3;
    }
}

// Both offsets must lie in the same paragraph, because x_ is measured from each paragraph's own
// start.
double TextLines::widthOf(std::size_t from, std::size_t to) const {
    if (to <= from) return 0;
    return std::max(0.0, x_[std::min(to, text_.size())] - x_[from]);
}

void TextLines::wrapParagraph(std::size_t from, std::size_t to) {
    if (from == to) {
        lines_.push_back({from, to, 0});
        return;
    }
    std::vector<std::size_t> opportunities;
    for (std::size_t b : Utf16Text::lineBreaks(std::u16string_view(text_).substr(from, to - from))) {
        // The breaks count from the start of the slice; adding `from` turns them into offsets in
        // the whole text.
        opportunities.push_back(from + b);
    }
    std::size_t start = from;
    while (start < to) {
        // Trailing spaces hang past the edge, as on the phone: they never force a wrap.
        const auto fits = [&](std::size_t end) {
            std::size_t shown = end;
            while (shown > start && isSpace(text_[shown - 1])) --shown;
            return widthOf(start, shown) <= width_;
        };
        auto first = std::upper_bound(opportunities.begin(), opportunities.end(), start);
        std::size_t end = start;
        if (first != opportunities.end() && fits(*first)) {
            // Widths grow with the end: the last break that fits is found by halving.
            auto lo = first, hi = std::upper_bound(opportunities.begin(), opportunities.end(), to);
            // Here lo always fits, and hi is either too wide or past the last break. With "hello
            // world" and room for "hello" only, lo starts at 6, whose trailing space is not
            // measured, 11 fails, and the line becomes [0, 6).
            while (hi - lo > 1) {
                auto mid = lo + (hi - lo) / 2;
                if (fits(*mid)) lo = mid;
                else hi = mid;
            }
            end = *lo;
        } else {
            // One word wider than the line: break it between characters, at least one per line.
            const std::size_t wordEnd = first == opportunities.end() ? to : *first;
            auto g = std::upper_bound(graphemes_.begin(), graphemes_.end(), start);
            // The first grapheme is taken whether it fits or not, so start moves forward on each
            // pass and the outer loop ends.
            end = g == graphemes_.end() ? to : std::min(*g, wordEnd);
            for (++g; g != graphemes_.end() && *g <= wordEnd && fits(*g); ++g) end = *g;
        }
        lines_.push_back({start, end, 0});
        start = end;
    }
}

core::Size TextLines::size() const {
    if (!widest_) {
        double widest = 0;
        for (const Line& line : lines_) widest = std::max(widest, widthOf(line.start, line.end));
        // Trailing spaces may hang past the edge, so the reported width is capped at the wrapping
        // width.
        widest_ = std::min(widest, width_);
    }
    return {*widest_, height()};
}

std::size_t TextLines::lineOf(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    for (std::size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].start <= offset) return i;
    }
    return 0;
}

core::Rect TextLines::caretRect(std::size_t offset) const {
    const std::size_t i = lineOf(offset);
    const Line& line = lines_[i];
    const double x = widthOf(line.start, std::min(offset, line.end));
    // A caret among hanging spaces is held at the right edge.
    return {std::min(x, width_), line.y, 0, lineHeight_};
}

std::size_t TextLines::nearestOnLine(std::size_t index, double x) const {
    const Line& line = lines_[index];
    // A wrapped line ends before the next one starts: its last boundary belongs to the next line.
    const bool wrapped = index + 1 < lines_.size() && lines_[index + 1].start == line.end;
    std::size_t best = line.start;
    double previous = 0;
    for (auto g = std::upper_bound(graphemes_.begin(), graphemes_.end(), line.start);
         g != graphemes_.end() && *g <= line.end; ++g) {
        if (wrapped && *g == line.end) break;
        const double w = widthOf(line.start, *g);
        // The midpoint between two boundaries decides. With boundaries at 0, 10 and 20, an x of 14
        // is past 5 but short of 15, so the boundary at 10 is chosen.
        if (x < (previous + w) / 2) break;
        best = *g;
        previous = w;
    }
    return best;
}

std::size_t TextLines::offsetAt(core::Point point) const {
    // A point above the text is handled first, since a negative quotient cannot be converted to an
    // unsigned index; one below the text falls to the last line.
    if (point.y < 0) return nearestOnLine(0, point.x);
    const auto index = std::min(static_cast<std::size_t>(point.y / lineHeight_), lines_.size() - 1);
    return nearestOnLine(index, point.x);
}

std::size_t TextLines::offsetAbove(std::size_t offset, double x) const {
    const std::size_t i = lineOf(offset);
    return i == 0 ? 0 : nearestOnLine(i - 1, x);
}

std::size_t TextLines::offsetBelow(std::size_t offset, double x) const {
    const std::size_t i = lineOf(offset);
    return i + 1 >= lines_.size() ? text_.size() : nearestOnLine(i + 1, x);
}

} // namespace ui
