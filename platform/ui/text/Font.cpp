/*
 * Builds font values and reads their metrics from Pango. A metric getter turns the font into its
 * Pango description string, looks that up in a process-wide cache and measures only on a miss.
 * Measuring takes ascent and descent from Pango's font metrics, and lays out an "H" and an "x" for
 * the cap and x heights.
 */
#include "platform/ui/text/Font.h"

#include "platform/ui/text/TextEngine.h"

#include <map>
#include <mutex>

namespace ui {

namespace {

struct Metrics {
    double ascender = 0, descender = 0, lineHeight = 0, capHeight = 0, xHeight = 0;
};

// Height of the ink of `glyph` above the baseline.
double inkAboveBaseline(PangoFontDescription* description, const char* glyph) {
    TextEngine::Layout layout = TextEngine::newLayout();
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), glyph, -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout.get(), &ink, nullptr);
    const int baseline = pango_layout_get_baseline(layout.get());
    // Pango's y grows downwards from the layout's top, so the ink's top edge has the smaller
    // number: a baseline at 16 points with ink starting at 4 gives 12.
    return TextEngine::fromPango(baseline - ink.y);
}

Metrics measure(const Font& font) {
    TextEngine::Description description = TextEngine::description(font);
    PangoFontMetrics* m = pango_context_get_metrics(TextEngine::context(), description.get(), nullptr);
    Metrics result;
    result.ascender = TextEngine::fromPango(pango_font_metrics_get_ascent(m));
    // Pango gives the descent as a positive distance. It is negated here, so the subtraction below
    // adds the two: 15 - (-4) = 19.
    result.descender = -TextEngine::fromPango(pango_font_metrics_get_descent(m));
    const int height = pango_font_metrics_get_height(m);
    result.lineHeight = height > 0 ? TextEngine::fromPango(height) : result.ascender - result.descender;
    pango_font_metrics_unref(m);
    result.capHeight = inkAboveBaseline(description.get(), "H");
    result.xHeight = inkAboveBaseline(description.get(), "x");
    return result;
}

// The description string is the key, so fonts that differ only in monospaced digits share an
// entry. The lock is held while measuring, so a font is measured once even when two threads ask
// together. The returned reference stays good after the lock is released because map entries do
// not move and none is erased.
const Metrics& metricsFor(const Font& font) {
    static std::mutex mutex;
    static std::map<std::string, Metrics> cache;
    const std::string key = font.pangoDescription();
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, measure(font)).first;
    return it->second;
}

} // namespace

// A size of zero, below zero or NaN becomes 17, also when it comes through withSize.
Font::Font(double pointSize, FontWeight weight, bool italic, bool monospacedDigits, bool monospaced)
    : pointSize_(pointSize > 0 ? pointSize : 17), weight_(weight), italic_(italic),
      monospacedDigits_(monospacedDigits), monospaced_(monospaced) {}

Font Font::systemFont(double pointSize, FontWeight weight) { return Font(pointSize, weight, false, false, false); }

Font Font::boldSystemFont(double pointSize) { return Font(pointSize, FontWeight::Bold, false, false, false); }

Font Font::italicSystemFont(double pointSize) { return Font(pointSize, FontWeight::Regular, true, false, false); }

Font Font::monospacedDigitSystemFont(double pointSize, FontWeight weight) {
    return Font(pointSize, weight, false, true, false);
}

Font Font::monospacedSystemFont(double pointSize, FontWeight weight) {
    return Font(pointSize, weight, false, false, true);
}

Font Font::withSize(double pointSize) const {
    return Font(pointSize, weight_, italic_, monospacedDigits_, monospaced_);
}

Font Font::withWeight(FontWeight weight) const {
    return Font(pointSize_, weight, italic_, monospacedDigits_, monospaced_);
}

double Font::ascender() const { return metricsFor(*this).ascender; }
double Font::descender() const { return metricsFor(*this).descender; }
double Font::lineHeight() const { return metricsFor(*this).lineHeight; }
double Font::capHeight() const { return metricsFor(*this).capHeight; }
double Font::xHeight() const { return metricsFor(*this).xHeight; }

std::string Font::pangoDescription() const {
    TextEngine::Description description = TextEngine::description(*this);
    char* text = pango_font_description_to_string(description.get());
    // Pango allocates the string, so it is copied before g_free releases it.
    std::string result(text);
    g_free(text);
    return result;
}

std::string Font::fontFeatures() const { return monospacedDigits_ ? "tnum=1" : ""; }

} // namespace ui
