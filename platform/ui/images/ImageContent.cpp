/*
 * Draws decoded pictures with Cairo and converts them between straight RGBA bytes and
 * premultiplied surfaces. Drawing works out where the picture lands in device pixels, asks a
 * process-wide cache for a copy already scaled to that placement, and lays it down at a whole
 * pixel. On a miss the cache calls back to have the copy painted. Transforms the cache cannot
 * serve, very large targets and refused copies are stretched straight from the source instead.
 * Cache entries are keyed by the content's address, so a content must be forgotten there before
 * its memory can be reused.
 */
#include "platform/ui/images/ImageContent.h"

#include "platform/ui/images/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <list>
#include <mutex>

namespace ui {

namespace {

// Pictures scaled to the device pixels they were drawn at, least recently used first to go once
// they add up to more than the budget. Found by the content they came from, their size in device
// pixels and where they start within their first pixel.
class ScaledPictures {
public:
    using Placement = std::array<double, 4>; // width, height, x and y offset in the first pixel

    // Never destroyed: pictures may still be let go during the program's exit.
    static ScaledPictures& shared() {
        static ScaledPictures* pictures = new ScaledPictures;
        return *pictures;
    }

    // A new reference to the scaled picture, made by `make` when none is kept (null: none made).
    template <class Make>
    cairo_surface_t* get(const BitmapContent* source, const Placement& placement, const Make& make) {
        // The lock is held while `make` runs and while the copy is charged. Neither may reach
        // dropScaledCopies(), which takes this same non-recursive mutex; that is why the charge
        // below passes false.
        std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            // The doubles are compared exactly. A picture moved by whole pixels still matches,
            // since x = 10.25 and x = 42.25 both leave an offset of 0.25; one moved by half a
            // pixel needs its own copy.
            if (it->source != source || it->placement != placement) continue;
            kept_.splice(kept_.begin(), kept_, it);
            // The caller gets its own reference, so the surface outlives an eviction by another
            // thread while it is being drawn.
            return cairo_surface_reference(kept_.front().surface);
        }
        cairo_surface_t* made = make();
        if (!made) return nullptr;
        // A copy is a convenience: with the decoded pixels' budget full, the picture is drawn
        // scaled on the fly instead.
        if (!ImageDecoder::charge(made, false)) {
            cairo_surface_destroy(made);
            return nullptr;
        }
        const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(made)) *
                                  static_cast<std::size_t>(cairo_image_surface_get_height(made));
        kept_.push_front({source, placement, made, bytes});
        // The loop below stops at one entry, so the newest copy stays even when it exceeds the
        // budget alone: 4096 x 4096 pixels take 64 MiB against 32 MiB.
        bytes_ += bytes;
        while (bytes_ > budgetBytes && kept_.size() > 1) drop(std::prev(kept_.end()));
        return cairo_surface_reference(made);
    }

    void clear() {
        std::lock_guard lock(mutex_);
        while (!kept_.empty()) drop(kept_.begin());
    }

    void forget(const BitmapContent* source) {
        std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end();) {
            // Taken before drop(), which erases the node `it` points to.
            auto next = std::next(it);
            if (it->source == source) drop(it);
            it = next;
        }
    }

private:
    static constexpr std::size_t budgetBytes = std::size_t{32} << 20;
    struct Entry {
        const BitmapContent* source;
        Placement placement;
        cairo_surface_t* surface;
        std::size_t bytes;
    };
    // Call with the mutex held. Only the cache's reference goes: a surface still being drawn lives
    // on, though its bytes no longer count here.
    void drop(std::list<Entry>::iterator it) {
        bytes_ -= it->bytes;
        cairo_surface_destroy(it->surface);
        kept_.erase(it);
    }

    std::mutex mutex_;
    std::list<Entry> kept_; // most recently used first
    std::size_t bytes_ = 0;
};

// Paints `surface` stretched over `rect` in the user space of `cr`, clipped to it.
void paintStretched(cairo_t* cr, cairo_surface_t* surface, const core::Rect& rect, core::Size pixels,
                    const std::optional<Color>& tint) {
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    // From here one unit is one picture pixel: 200 pixels over a rect 50 wide give a scale of
    // 0.25. Neither side of `pixels` may be zero.
    cairo_scale(cr, rect.size.width / pixels.width, rect.size.height / pixels.height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // Repeats the border pixels outward, so filtering at the edges does not blend in transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (tint) {
        setSourceColor(cr, *tint);
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    }
    // The context holds its own reference to a pattern set as its source, so this gives up only
    // the one from creation.
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

} // namespace

void dropScaledCopies() { ScaledPictures::shared().clear(); }

void setSourceColor(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
}

BitmapContent::BitmapContent(cairo_surface_t* surface) : surface_(surface) {}

BitmapContent::~BitmapContent() {
    // Comes first because the copies are found by address alone: a later content allocated at the
    // same place would otherwise be drawn with this picture.
    ScaledPictures::shared().forget(this);
    cairo_surface_destroy(surface_);
}

// Gives null for an empty buffer or when Cairo cannot make the surface. The source is read as
// tightly packed R, G, B, A bytes, while the target's rows follow Cairo's stride.
std::shared_ptr<BitmapContent> BitmapContent::fromPixels(const PixelBuffer& pixels) {
    if (pixels.isEmpty()) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width(), pixels.height());
    // Cairo reports failure through an error surface rather than null, and that surface is
    // released like any other.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* source = pixels.bytes().data();
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixels.width(); ++x, source += 4) {
            const std::uint32_t a = source[3];
            // Rounds to the nearest value: 200 at alpha 128 becomes (25600 + 127) / 255 = 100. The
            // result never exceeds `a`, as premultiplied colour requires.
            const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(source[0]) << 16) | (premultiply(source[1]) << 8) | premultiply(source[2]);
        }
    }
    // The pixels were written behind Cairo's back; this tells it to discard anything it remembers
    // of them.
    cairo_surface_mark_dirty(surface);
    return std::make_shared<BitmapContent>(surface);
}

core::Size BitmapContent::pixelSize() const {
    return {static_cast<double>(cairo_image_surface_get_width(surface_)),
            static_cast<double>(cairo_image_surface_get_height(surface_))};
}

void BitmapContent::draw(cairo_t* cr, const core::Rect& rect, const std::optional<Color>& tint) const {
    const core::Size size = pixelSize();
    if (size.width <= 0 || size.height <= 0 || rect.isEmpty()) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Rotated, skewed, mirrored or collapsed drawing has no upright pixel placement to cache.
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) {
        paintStretched(cr, surface_, rect, size, tint);
        return;
    }
    // Scaled once into its own pixels, placed as it would fall within its first device pixel.
    const double x = m.xx * rect.origin.x + m.x0, y = m.yy * rect.origin.y + m.y0;
    const double left = std::floor(x), top = std::floor(y);
    const ScaledPictures::Placement placement{m.xx * rect.size.width, m.yy * rect.size.height, x - left, y - top};
    // The copy includes the partly covered pixels at both ends: a picture 20.5 wide starting at x
    // = 10.25 has left = 10 and offset 0.25, so it needs ceil(20.75) = 21 columns.
    const double width = std::ceil(placement[2] + placement[0]), height = std::ceil(placement[3] + placement[1]);
    if (width > 4096 || height > 4096) {
        paintStretched(cr, surface_, rect, size, tint);
        return;
    }
    cairo_surface_t* scaled = ScaledPictures::shared().get(this, placement, [&]() -> cairo_surface_t* {
        cairo_surface_t* made =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
        if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(made);
            return nullptr;
        }
        cairo_t* c = cairo_create(made);
        // Painted without the tint, so one copy serves the plain picture and every tint.
        paintStretched(c, surface_, {placement[2], placement[3], placement[0], placement[1]}, size, std::nullopt);
        cairo_destroy(c);
        cairo_surface_flush(made);
        return made;
    });
    if (!scaled) {
        paintStretched(cr, surface_, rect, size, tint);
        return;
    }
    cairo_save(cr);
    // `left` and `top` are already device pixels. As the fraction is baked into the copy,
    // whole-number positions map its pixels one to one.
    cairo_identity_matrix(cr);
    if (tint) {
        setSourceColor(cr, *tint);
        cairo_mask_surface(cr, scaled, left, top);
    } else {
        cairo_set_source_surface(cr, scaled, left, top);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    // Gives back the reference from get(); the cache keeps its own.
    cairo_surface_destroy(scaled);
}

// Undoes the premultiplication, though not exactly, since rounding has lost detail: 200 at alpha
// 128 is stored as 100 and comes back as (25500 + 64) / 128 = 199.
PixelBuffer BitmapContent::pixels() const {
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    PixelBuffer pixels(width, height);
    std::uint8_t* out = pixels.bytes().data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x, out += 4) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            // Most of a screen is opaque or clear: those need no division.
            if (a == 255 || a == 0) {
                out[0] = static_cast<std::uint8_t>(a == 0 ? 0 : p >> 16);
                out[1] = static_cast<std::uint8_t>(a == 0 ? 0 : p >> 8);
                out[2] = static_cast<std::uint8_t>(a == 0 ? 0 : p);
                out[3] = static_cast<std::uint8_t>(a);
                continue;
            }
            const auto unpremultiply = [a](std::uint32_t c) {
                // The cap matters for a colour stored above its alpha: 130 at alpha 128 would give
                // 259, which would wrap around in a byte.
                return a == 0 ? 0u : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            out[0] = static_cast<std::uint8_t>(unpremultiply((p >> 16) & 0xff));
            out[1] = static_cast<std::uint8_t>(unpremultiply((p >> 8) & 0xff));
            out[2] = static_cast<std::uint8_t>(unpremultiply(p & 0xff));
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return pixels;
}

} // namespace ui
