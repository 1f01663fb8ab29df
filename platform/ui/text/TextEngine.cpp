#include "platform/ui/text/TextEngine.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/text/SystemFonts.h"

#include <cmath>

namespace ui {

namespace {

struct ContextHolder {
    PangoContext* context = nullptr;
    ContextHolder() {
        // Pango's font map sets fontconfig up on its own unless the set-up is done already.
        waitForSystemFonts();
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        TextEngine::configure(context);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
    }
    ~ContextHolder() { g_object_unref(context); }
};

// The system family. Emoji reach Noto Color Emoji through fontconfig's fallback; naming it here
// would let it take digits, which it also covers.
constexpr const char* systemFamily = "Noto Sans CJK SC";
constexpr const char* monospacedFamily = "Noto Sans Mono CJK SC,Noto Sans CJK SC";

int pangoWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::UltraLight: return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::Thin: return PANGO_WEIGHT_THIN;
    case FontWeight::Light: return PANGO_WEIGHT_LIGHT;
    case FontWeight::Regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::Medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::Semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::Bold: return PANGO_WEIGHT_BOLD;
    case FontWeight::Heavy: return PANGO_WEIGHT_ULTRABOLD;
    case FontWeight::Black: return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

} // namespace

PangoContext* TextEngine::context() {
    thread_local ContextHolder holder;
    return holder.context;
}

void TextEngine::configure(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
}

TextEngine::Description TextEngine::description(const Font& font) {
    Description d(pango_font_description_new());
    pango_font_description_set_family(d.get(), font.isMonospaced() ? monospacedFamily : systemFamily);
    pango_font_description_set_weight(d.get(), static_cast<PangoWeight>(pangoWeight(font.weight())));
    pango_font_description_set_style(d.get(), font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d.get(), font.pointSize() * PANGO_SCALE);
    return d;
}

TextEngine::Description TextEngine::description(const char* family, double pointSize) {
    Description d(pango_font_description_new());
    pango_font_description_set_family(d.get(), family);
    pango_font_description_set_absolute_size(d.get(), pointSize * PANGO_SCALE);
    return d;
}

TextEngine::Layout TextEngine::newLayout() { return Layout(pango_layout_new(context())); }

int TextEngine::toPango(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

double TextEngine::fromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

} // namespace ui

// Fontconfig keeps its font caches for the life of the process and never frees them, and so does
// libdbus its global state (the window's SDL opens the desktop's buses; only dbus_shutdown(), a
// debugging aid no library may call for the process, frees it): the leak checker of the sanitizer
// build must not count those as our leaks. Nor libsrt's: FFmpeg loads it with its network
// protocols, and the leak checker has reported, at the end of a test process on a loaded machine,
// an object that the library allocated itself.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libsrt-gnutls.so\n";
}
