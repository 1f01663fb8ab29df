#pragma once

// Internal to the drawing code (Font, TextLayout, GraphicsContext, SymbolImage): Pango setup shared
// by measuring and drawing. Product code never includes this header.

#include <pango/pangocairo.h>

#include <memory>

namespace ui {

class Font;

class TextEngine {
public:
    // The measuring context of the calling thread. Hinting of metrics is off and glyph positions
    // are not rounded, so a text measures the same at every scale it is later drawn at.
    static PangoContext* context();
    // Font options every context that lays out our text uses.
    static void configure(PangoContext* context);

    struct DescriptionDeleter {
        void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
    };
    using Description = std::unique_ptr<PangoFontDescription, DescriptionDeleter>;
    static Description description(const Font& font);
    // A description for an explicit family (the symbol font), size in points.
    static Description description(const char* family, double pointSize);

    struct LayoutDeleter {
        void operator()(PangoLayout* l) const { g_object_unref(l); }
    };
    using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;
    static Layout newLayout();

    // Whole points to Pango units and back.
    static int toPango(double points);
    static double fromPango(int units);
};

} // namespace ui
