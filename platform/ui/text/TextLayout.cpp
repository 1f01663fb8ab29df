/*
 * Lays out attributed text with Pango, measures it and draws it. Setters change the settings and
 * drop the current layout; measuring, counting and drawing ask for one at a given wrap width,
 * which comes from a per-thread cache or is built from the settings. Cached layouts are shared
 * between objects, so a built one must not be modified. A line limit works in two ways: truncating
 * modes let Pango put in an ellipsis, while other modes lay out every line and the code here
 * counts, measures and draws only the first ones.
 */
#include "platform/ui/text/TextLayout.h"

#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/text/TextEngine.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace ui {

namespace {

// Scales 0..1 to Pango's 16-bit channels, so 0.5 becomes 32768. Clamping comes first because a
// value above 1 would wrap around in the cast.
guint16 channel16(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void insertColor(PangoAttrList* list, const Color& color, guint start, guint end, bool background) {
    PangoAttribute* rgb = background ? pango_attr_background_new(channel16(color.red()), channel16(color.green()),
                                                                  channel16(color.blue()))
                                     : pango_attr_foreground_new(channel16(color.red()), channel16(color.green()),
                                                                  channel16(color.blue()));
    rgb->start_index = start;
    rgb->end_index = end;
    pango_attr_list_insert(list, rgb);
    // Pango keeps opacity apart from the colour, so a second attribute covers the same bytes. It
    // reads an alpha of 0 as not set and would draw opaque, so a fully clear colour is sent as 1
    // of 65535.
    PangoAttribute* alpha = background ? pango_attr_background_alpha_new(std::max<guint16>(1, channel16(color.alpha())))
                                       : pango_attr_foreground_alpha_new(std::max<guint16>(1, channel16(color.alpha())));
    alpha->start_index = start;
    alpha->end_index = end;
    pango_attr_list_insert(list, alpha);
}

// `start` and `end` are byte offsets, the end excluded. The list takes ownership of the attribute,
// so the caller must not free it.
void insert(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end) {
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_insert(list, attribute);
}

PangoUnderline pangoUnderline(UnderlineStyle style) {
    switch (style) {
    case UnderlineStyle::None: return PANGO_UNDERLINE_NONE;
    case UnderlineStyle::Single: return PANGO_UNDERLINE_SINGLE;
    case UnderlineStyle::Thick: return PANGO_UNDERLINE_SINGLE_LINE;
    case UnderlineStyle::Double: return PANGO_UNDERLINE_DOUBLE;
    }
    return PANGO_UNDERLINE_NONE;
}

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::ByTruncatingHead || mode == LineBreakMode::ByTruncatingTail ||
           mode == LineBreakMode::ByTruncatingMiddle;
}

// Everything a built Pango layout depends on.
struct LayoutKey {
    AttributedString text;
    Font font;
    Color color;
    TextAlignment alignment;
    LineBreakMode lineBreakMode;
    int numberOfLines;
    // Colours are resolved for this style while building, so light and dark need layouts of their
    // own.
    UserInterfaceStyle style;
    // The width the layout really wraps at, which may differ from the one set on the TextLayout;
    // empty means no wrapping.
    std::optional<double> width;
    bool operator==(const LayoutKey&) const = default;
};

// Hashes only some of the key's fields. Keys that differ in the others, such as colour or
// alignment, share a hash and are told apart by operator==. Equal keys still hash alike, since
// each value used here also takes part in the comparison.
struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& key) const {
        std::size_t h = std::hash<std::string>()(key.text.string());
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<double>()(key.font.pointSize()));
        // Widths are positive by the time they reach a key (see Impl::at), so -1 for "no width"
        // does not coincide with a real one.
        mix(std::hash<double>()(key.width.value_or(-1)));
        mix(static_cast<std::size_t>(key.numberOfLines));
        mix(key.text.runs().size());
        return h;
    }
};

// Layouts already built on this thread, shared by every TextLayout that shows the same text the
// same way at the same width: a view that measures and draws through fresh TextLayouts (a label
// asking for its size, its baseline and its drawing) shapes its text once, not each time. A
// cached layout is never changed after it is built.
class BuiltLayouts {
public:
    // The layouts belong to the calling thread's Pango context, so the cache is per thread too and
    // needs no lock.
    static BuiltLayouts& ofThisThread() {
        thread_local BuiltLayouts layouts;
        return layouts;
    }

    // A new reference to the layout for `key`, built by `build` when none is kept.
    template <class Build>
    TextEngine::Layout get(const LayoutKey& key, const Build& build) {
        if (auto it = index_.find(key); it != index_.end()) {
            // Splicing moves the entry to the front without copying it or invalidating its
            // iterator, so the one held in index_ stays good.
            recent_.splice(recent_.begin(), recent_, it->second);
            return share(it->second->second.get());
        }
        recent_.emplace_front(key, build());
        index_.emplace(recent_.front().first, recent_.begin());
        if (recent_.size() > capacity) {
            // The index entry goes first, because its key is read from the list entry that
            // pop_back destroys. The 513th layout pushes out the one unused for longest; a
            // TextLayout still holding that one keeps it alive through its own reference.
            index_.erase(recent_.back().first);
            recent_.pop_back();
        }
        return share(recent_.front().second.get());
    }

private:
    static constexpr std::size_t capacity = 512;
    // Adds a reference that the returned pointer's deleter drops, so the cache and its callers
    // release the layout independently.
    static TextEngine::Layout share(PangoLayout* layout) {
        return TextEngine::Layout(static_cast<PangoLayout*>(g_object_ref(layout)));
    }

    std::list<std::pair<LayoutKey, TextEngine::Layout>> recent_; // most recently used first
    // A list is used for the entries because its iterators survive insertions and removals
    // elsewhere. Each entry also keeps its key, which eviction needs to find its place here.
    std::unordered_map<LayoutKey, std::list<std::pair<LayoutKey, TextEngine::Layout>>::iterator, LayoutKeyHash> index_;
};

} // namespace

// The settings of one TextLayout and the layout last used for them. A new setting that affects
// building must also go into LayoutKey, into the key made in at(), and into TextLayout's copy
// assignment; otherwise stale layouts would be shared or the setting lost on copying.
class TextLayout::Impl {
public:
    AttributedString text;
    Font font = Font::systemFont(17);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::ByTruncatingTail;
    int numberOfLines = 1;
    std::optional<double> width;
    UserInterfaceStyle style = UserInterfaceStyle::Light;

    // Taken from the thread's built layouts on demand; `builtWidth` is the width it wraps at.
    mutable TextEngine::Layout layout;
    mutable std::optional<double> builtWidth;

    // Drops only this object's reference. The cache keeps its own, so going back to earlier
    // settings can find the layout again.
    void invalidate() { layout.reset(); }

    void setStyle(UserInterfaceStyle newStyle) {
        // Mapped before the comparison, so an unspecified style on a light layout does not force a
        // new lookup.
        if (newStyle == UserInterfaceStyle::Unspecified) newStyle = UserInterfaceStyle::Light;
        if (newStyle == style) return;
        style = newStyle;
        invalidate();
    }

    ParagraphStyle paragraph() const {
        const TextAttributes first = text.attributesAt(0);
        // The first character's paragraph style governs the whole layout and replaces the layout's
        // own alignment and break mode, including fields it leaves at their defaults. A style that
        // sets only lineSpacing therefore wraps by words, even when lineBreakMode is
        // ByTruncatingTail.
        if (first.paragraphStyle) return *first.paragraphStyle;
        ParagraphStyle p;
        p.alignment = alignment;
        p.lineBreakMode = lineBreakMode;
        return p;
    }

    // Returns a borrowed pointer that this object holds until it is invalidated or asked for
    // another width. An infinite, NaN, zero or negative width is turned into "no width" first, so
    // at(0) and at(nullopt) share one cached layout.
    PangoLayout* at(std::optional<double> wrapWidth) const {
        if (wrapWidth && (!std::isfinite(*wrapWidth) || *wrapWidth <= 0)) wrapWidth.reset();
        if (!layout || builtWidth != wrapWidth) {
            const LayoutKey key{text, font, color, alignment, lineBreakMode, numberOfLines, style, wrapWidth};
            layout = BuiltLayouts::ofThisThread().get(key, [&] { return build(wrapWidth); });
            builtWidth = wrapWidth;
        }
        return layout.get();
    }

    TextEngine::Layout build(std::optional<double> wrapWidth) const {
        TextEngine::Layout built = TextEngine::newLayout();
        PangoLayout* l = built.get();
        // Pango takes -1 as no wrapping. Other widths are in its units, 1024 to a point, so 100
        // points become 102400.
        pango_layout_set_width(l, wrapWidth ? TextEngine::toPango(*wrapWidth) : -1);
        pango_layout_set_text(l, text.string().c_str(), static_cast<int>(text.string().size()));
        TextEngine::Description base = TextEngine::description(font);
        pango_layout_set_font_description(l, base.get());

        PangoAttrList* list = pango_attr_list_new();
        // A line broken inside a word ends where it breaks, as on the phone: Pango would add a
        // hyphen there, which the text does not hold (an address "a@exam-" / "ple.com").
        pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
        for (const auto& run : text.runs()) {
            // Runs count characters while Pango counts UTF-8 bytes. In "éa" the run of the "a" is
            // character 1, length 1, but bytes 2 to 3.
            const guint start = static_cast<guint>(text.byteOffset(run.range.location));
            const guint end = static_cast<guint>(text.byteOffset(run.range.location + run.range.length));
            const TextAttributes& a = run.attributes;
            // value_or returns a temporary; binding it to a const reference keeps it alive for the
            // rest of the loop body.
            const Font& runFont = a.font.value_or(font);
            if (a.font) insert(list, pango_attr_font_desc_new(TextEngine::description(runFont).get()), start, end);
            // The feature is not part of the font description, so it needs an attribute of its
            // own, also when the run uses the layout's default font.
            if (!runFont.fontFeatures().empty())
                insert(list, pango_attr_font_features_new(runFont.fontFeatures().c_str()), start, end);
            // Set on every run, falling back to the layout's colour, since draw() sets no colour
            // of its own.
            insertColor(list, a.foregroundColor.value_or(color).resolved(style), start, end, false);
            if (a.backgroundColor) insertColor(list, a.backgroundColor->resolved(style), start, end, true);
            if (a.underlineStyle != UnderlineStyle::None) {
                insert(list, pango_attr_underline_new(pangoUnderline(a.underlineStyle)), start, end);
                // Without a colour of its own the underline takes that of the text.
                if (a.underlineColor) {
                    const Color c = a.underlineColor->resolved(style);
                    insert(list, pango_attr_underline_color_new(channel16(c.red()), channel16(c.green()), channel16(c.blue())),
                           start, end);
                }
            }
            // Pango's strikethrough is either on or off, so each style other than None gives the
            // same line.
            if (a.strikethroughStyle != UnderlineStyle::None) {
                insert(list, pango_attr_strikethrough_new(TRUE), start, end);
                if (a.strikethroughColor) {
                    const Color c = a.strikethroughColor->resolved(style);
                    insert(list,
                           pango_attr_strikethrough_color_new(channel16(c.red()), channel16(c.green()), channel16(c.blue())),
                           start, end);
                }
            }
            if (a.kern) insert(list, pango_attr_letter_spacing_new(TextEngine::toPango(*a.kern)), start, end);
            if (a.baselineOffset) insert(list, pango_attr_rise_new(TextEngine::toPango(*a.baselineOffset)), start, end);
        }
        pango_layout_set_attributes(l, list);
        // The layout took its own reference to the list, so the one from creating it is released
        // here.
        pango_attr_list_unref(list);

        const ParagraphStyle p = paragraph();
        switch (p.alignment) {
        case TextAlignment::Natural:
            // With automatic direction Pango reads each paragraph's direction from its text, and
            // its left alignment then puts a right-to-left paragraph on the right.
            pango_layout_set_auto_dir(l, TRUE);
            pango_layout_set_alignment(l, PANGO_ALIGN_LEFT);
            break;
        case TextAlignment::Left: pango_layout_set_alignment(l, PANGO_ALIGN_LEFT); break;
        case TextAlignment::Center: pango_layout_set_alignment(l, PANGO_ALIGN_CENTER); break;
        case TextAlignment::Right: pango_layout_set_alignment(l, PANGO_ALIGN_RIGHT); break;
        case TextAlignment::Justified:
            pango_layout_set_alignment(l, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(l, TRUE);
            break;
        }
        // Every mode but ByCharWrapping breaks between words, and inside a word only when the word
        // does not fit on a line by itself.
        pango_layout_set_wrap(l, p.lineBreakMode == LineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (p.lineSpacing > 0) pango_layout_set_spacing(l, TextEngine::toPango(p.lineSpacing));
        if (p.lineHeightMultiple > 0) pango_layout_set_line_spacing(l, static_cast<float>(p.lineHeightMultiple));

        // Pango ellipsizes only within a line limit it knows: N lines is a negative height.
        PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
        switch (p.lineBreakMode) {
        case LineBreakMode::ByTruncatingHead: ellipsize = PANGO_ELLIPSIZE_START; break;
        case LineBreakMode::ByTruncatingMiddle: ellipsize = PANGO_ELLIPSIZE_MIDDLE; break;
        case LineBreakMode::ByTruncatingTail: ellipsize = PANGO_ELLIPSIZE_END; break;
        default: break;
        }
        // With no line limit a truncating mode simply wraps. With a limit of 2 the height becomes
        // -2. Modes that do not truncate get no limit here, so Pango lays out all their lines and
        // shownLines() cuts the count.
        if (isTruncating(p.lineBreakMode) && numberOfLines > 0) {
            pango_layout_set_ellipsize(l, ellipsize);
            pango_layout_set_height(l, -numberOfLines);
        }
        return built;
    }

    // Pango reports one line even for an empty text, hence the separate case.
    int totalLines(PangoLayout* l) const { return text.isEmpty() ? 0 : pango_layout_get_line_count(l); }

    int shownLines(PangoLayout* l) const {
        const int total = totalLines(l);
        // The minimum matters for truncating modes too, because Pango applies a negative height to
        // each paragraph: "a\nb\nc" with a limit of 1 still has three lines, of which one is
        // shown.
        return numberOfLines > 0 ? std::min(total, numberOfLines) : total;
    }

    // Height of the first `lines` lines in points.
    double heightOfLines(PangoLayout* l, int lines) const {
        if (lines <= 0) return 0;
        PangoLayoutIter* iter = pango_layout_get_iter(l);
        int bottom = 0;
        for (int i = 0; i < lines; ++i) {
            int y0 = 0, y1 = 0;
            // The range is measured from the layout's top, so the bottom of the last line visited
            // is already the total height and nothing is summed.
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            bottom = y1;
            if (!pango_layout_iter_next_line(iter)) break;
        }
        pango_layout_iter_free(iter);
        return TextEngine::fromPango(bottom);
    }

    double widthOfLines(PangoLayout* l, int lines) const {
        int widest = 0;
        for (int i = 0; i < lines; ++i) {
            // The read-only getter is used because the layout is shared and its lines must not be
            // altered.
            PangoLayoutLine* line = pango_layout_get_line_readonly(l, i);
            if (!line) break;
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            widest = std::max(widest, logical.width);
        }
        return TextEngine::fromPango(widest);
    }

    core::Size measure(std::optional<double> wrapWidth) const {
        if (text.isEmpty()) return {0, 0};
        PangoLayout* l = at(wrapWidth);
        const int lines = shownLines(l);
        // Rounds up to whole points, 41.25 to 42, so that text drawn at the measured width does
        // not lose a fraction and wrap or truncate. The small subtraction keeps a value a hair
        // above a whole number from gaining a point.
        return {std::ceil(widthOfLines(l, lines) - 1e-6), std::ceil(heightOfLines(l, lines) - 1e-6)};
    }

    double baselineOfLine(PangoLayout* l, int index) const {
        PangoLayoutIter* iter = pango_layout_get_iter(l);
        // The loop's condition does the stepping. An index past the end stops at the last line.
        for (int i = 0; i < index && pango_layout_iter_next_line(iter); ++i) {
        }
        const int baseline = pango_layout_iter_get_baseline(iter);
        pango_layout_iter_free(iter);
        return TextEngine::fromPango(baseline);
    }
};

TextLayout::TextLayout() : impl_(std::make_unique<Impl>()) {}

TextLayout::TextLayout(AttributedString text) : TextLayout() { impl_->text = std::move(text); }

TextLayout::TextLayout(const std::string& text, const Font& font, const Color& color) : TextLayout() {
    impl_->text = AttributedString(text);
    impl_->font = font;
    impl_->color = color;
}

TextLayout::TextLayout(const TextLayout& other) : TextLayout() { *this = other; }

// Copies the settings but not the layout. The old one must go, since at() compares only widths and
// would go on using it for the new text; the next use finds the source's layout in the cache if
// this thread has built it.
TextLayout& TextLayout::operator=(const TextLayout& other) {
    if (this == &other) return *this;
    impl_->text = other.impl_->text;
    impl_->font = other.impl_->font;
    impl_->color = other.impl_->color;
    impl_->alignment = other.impl_->alignment;
    impl_->lineBreakMode = other.impl_->lineBreakMode;
    impl_->numberOfLines = other.impl_->numberOfLines;
    impl_->width = other.impl_->width;
    impl_->style = other.impl_->style;
    impl_->invalidate();
    return *this;
}

// A moved-from layout has no Impl left, so it may only be destroyed or move-assigned.
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;
TextLayout::~TextLayout() = default;

const AttributedString& TextLayout::text() const { return impl_->text; }

void TextLayout::setText(AttributedString text) {
    // An equal value keeps the current layout, so setting the same text again costs only the
    // comparison. The setters below do the same.
    if (text == impl_->text) return;
    impl_->text = std::move(text);
    impl_->invalidate();
}

void TextLayout::setText(const std::string& text) { setText(AttributedString(text)); }

const Font& TextLayout::font() const { return impl_->font; }

void TextLayout::setFont(const Font& font) {
    if (font == impl_->font) return;
    impl_->font = font;
    impl_->invalidate();
}

const Color& TextLayout::textColor() const { return impl_->color; }

void TextLayout::setTextColor(const Color& color) {
    if (color == impl_->color) return;
    impl_->color = color;
    impl_->invalidate();
}

TextAlignment TextLayout::alignment() const { return impl_->alignment; }

void TextLayout::setAlignment(TextAlignment alignment) {
    if (alignment == impl_->alignment) return;
    impl_->alignment = alignment;
    impl_->invalidate();
}

LineBreakMode TextLayout::lineBreakMode() const { return impl_->lineBreakMode; }

void TextLayout::setLineBreakMode(LineBreakMode mode) {
    if (mode == impl_->lineBreakMode) return;
    impl_->lineBreakMode = mode;
    impl_->invalidate();
}

int TextLayout::numberOfLines() const { return impl_->numberOfLines; }

void TextLayout::setNumberOfLines(int lines) {
    // Negative limits become 0, which means no limit.
    lines = std::max(0, lines);
    if (lines == impl_->numberOfLines) return;
    impl_->numberOfLines = lines;
    impl_->invalidate();
}

std::optional<double> TextLayout::width() const { return impl_->width; }

// Nothing is invalidated, because at() compares the requested width with the one the layout was
// built for.
void TextLayout::setWidth(std::optional<double> width) { impl_->width = width; }

void TextLayout::setUserInterfaceStyle(UserInterfaceStyle style) { impl_->setStyle(style); }

core::Size TextLayout::size() const { return impl_->measure(impl_->width); }

// Measuring at another width replaces the layout held here, but not the width set; a later size()
// asks for its own again, normally from the cache.
core::Size TextLayout::sizeThatFits(std::optional<double> width) const { return impl_->measure(width); }

int TextLayout::lineCount() const { return impl_->shownLines(impl_->at(impl_->width)); }

int TextLayout::totalLineCount() const {
    PangoLayout* l = impl_->at(impl_->width);
    if (impl_->text.isEmpty()) return 0;
    if (!pango_layout_is_ellipsized(l)) return impl_->totalLines(l);
    // The ellipsized layout stops at its limit; count what the whole text would take.
    TextLayout unlimited(*this);
    // Without a limit build() adds no ellipsis, even when the text's own paragraph style
    // truncates, so the call below does not recurse again. The work is done on a copy to leave
    // this object's settings alone.
    unlimited.setNumberOfLines(0);
    unlimited.setLineBreakMode(LineBreakMode::ByWordWrapping);
    return unlimited.totalLineCount();
}

bool TextLayout::isTruncated() const {
    PangoLayout* l = impl_->at(impl_->width);
    // Text can be cut in two ways: by Pango's ellipsis, or by dropping lines past the limit, as
    // when word wrapping gives five lines and two are shown.
    return pango_layout_is_ellipsized(l) || impl_->shownLines(l) < impl_->totalLines(l);
}

// Collects byte ranges of the text, end excluded, that are not visible: those an ellipsis stands
// for, and what follows the last shown line.
std::vector<std::pair<std::size_t, std::size_t>> TextLayout::hiddenByteRanges() const {
    std::vector<std::pair<std::size_t, std::size_t>> hidden;
    if (impl_->text.isEmpty()) return hidden;
    PangoLayout* l = impl_->at(impl_->width);
    const int shown = impl_->shownLines(l);
    std::size_t shownEnd = 0;
    for (int i = 0; i < shown; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(l, i);
        if (!line) break;
        // An ellipsis is a run of its own whose item spans the whole of the text it replaces.
        for (GSList* r = line->runs; r; r = r->next) {
            const auto* run = static_cast<const PangoGlyphItem*>(r->data);
            if (!(run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)) continue;
            const auto from = static_cast<std::size_t>(run->item->offset);
            hidden.emplace_back(from, from + static_cast<std::size_t>(run->item->length));
        }
        shownEnd = static_cast<std::size_t>(line->start_index + line->length);
    }
    const std::size_t size = impl_->text.string().size();
    // Adds the rest of the text unless an ellipsis already reaches its end. With 100 bytes, two
    // shown lines ending at byte 40 and no ellipsis, the result is the single range 40 to 100.
    if (shownEnd < size && (hidden.empty() || hidden.back().second < size)) hidden.emplace_back(shownEnd, size);
    return hidden;
}

double TextLayout::firstBaseline() const {
    // An empty text has no line to ask, so the font's ascender stands in as the distance from the
    // top.
    if (impl_->text.isEmpty()) return impl_->font.ascender();
    return impl_->baselineOfLine(impl_->at(impl_->width), 0);
}

double TextLayout::lastBaseline() const {
    if (impl_->text.isEmpty()) return impl_->font.ascender();
    PangoLayout* l = impl_->at(impl_->width);
    return impl_->baselineOfLine(l, std::max(0, impl_->shownLines(l) - 1));
}

void TextLayout::draw(GraphicsContext& context, const core::Rect& rect) const {
    if (impl_->text.isEmpty()) return;
    // Must come before at(): a changed style drops the layout so that its colours are resolved
    // anew. The style stays set after drawing.
    impl_->setStyle(context.userInterfaceStyle());
    // A positive rect width takes precedence over the width set on the layout, so drawing may wrap
    // differently from what size() measured.
    const std::optional<double> wrap = rect.size.width > 0 ? std::optional<double>(rect.size.width) : impl_->width;
    PangoLayout* l = impl_->at(wrap);
    const int shown = impl_->shownLines(l);
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    if (shown < impl_->totalLines(l)) {
        // Lines past the limit are cut off, not squeezed in.
        const double height = impl_->heightOfLines(l, shown);
        // Only the bottom cut matters. The clip reaches 10000 units to either side of the origin
        // so that glyphs overhanging the rect horizontally stay whole, and cairo_restore lifts it
        // again.
        cairo_rectangle(cr, rect.origin.x - 1e4, rect.origin.y, 2e4, height);
        cairo_clip(cr);
    }
    double x = rect.origin.x;
    if (!wrap) {
        // Without a width Pango aligns nothing; place the single lines in the rect ourselves.
        const double w = impl_->widthOfLines(l, shown);
        const ParagraphStyle p = impl_->paragraph();
        // The rect has no positive width here, so its origin acts as an anchor point. With width 0
        // and a text 40 points wide, centred text starts 20 to the left of it, and right-aligned
        // text ends at it.
        if (p.alignment == TextAlignment::Center) x += (rect.size.width - w) / 2;
        if (p.alignment == TextAlignment::Right) x += rect.size.width - w;
    }
    // Pango places the layout's top left corner at the current point. The rect's height is not
    // used, so the text stays at the top.
    cairo_move_to(cr, x, rect.origin.y);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
}

} // namespace ui
