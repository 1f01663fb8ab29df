/*
 * Draws through GraphicsContext into small in-memory canvases and judges the result by the pixels
 * read back. Sizes and rectangles are in points, while pixels() is indexed in device pixels, so a
 * 120 x 200 canvas at scale 3 gives 360 x 600 of them. Exact colours are compared where no
 * rounding is expected, and distance() allows a small slack elsewhere. The gradient comparison
 * runs the same set-up on two contexts, draws one through the class and the other with cairo
 * directly, and wants no pixel to differ.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"

using ui::Color;
using ui::GraphicsContext;
using ui::PixelBuffer;
using ui::Rect;

namespace {

// Sum of the differences in all four channels, so a tolerance is shared between them: {0, 128,
// 128, 255} against {0, 125, 130, 255} is 5.
int distance(PixelBuffer::Rgba a, PixelBuffer::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

TEST(GraphicsContextTest, LinearGradientHitsItsColoursAtTheStops) {
    GraphicsContext context(ui::Size{100, 10}, 1);
    context.drawLinearGradient({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}, {0, 0.25, 1}, {0, 0}, {100, 0});
    const PixelBuffer p = context.pixels();
    // Pixel 62 has its centre at 0.625 of the width, halfway between the stops at 0.25 and 1,
    // hence equal green and blue. Pixel 0 is sampled at 0.005, already 2% of the way to green,
    // which costs about 10 of the 12 allowed.
    struct Case {
        int x;
        PixelBuffer::Rgba expected;
    } cases[] = {{0, {255, 0, 0, 255}}, {25, {0, 255, 0, 255}}, {99, {0, 0, 255, 255}}, {62, {0, 128, 128, 255}}};
    for (const auto& c : cases) EXPECT_LE(distance(p.pixel(c.x, 5), c.expected), 12) << c.x;
}

// A gradient running straight down (or up) the screen is drawn row by row; every pixel is the one
// cairo's own painting of the gradient gives, whatever the scale, clip, transform, translucency
// and what lies beneath.
TEST(GraphicsContextTest, UpAndDownGradientsPaintWhatTheGradientItselfPaints) {
    struct Case {
        const char* name;
        double scale;
        ui::Point start, end;
        // Runs on both contexts before the gradient, so it must do the same thing each time it is
        // called.
        std::function<void(GraphicsContext&)> setUp;
        std::vector<Color> colors;
    };
    const std::vector<Color> opaque{Color(0.55, 0.2, 0.95), Color(0.05, 0.05, 0.1), Color(0.05, 0.05, 0.1)};
    const std::vector<Color> translucent{Color(1, 0, 0, 0.8), Color(0, 0.4, 1, 0.1)};
    const auto nothing = [](GraphicsContext&) {};
    // The two clips differ in where their edges fall at scale 3: y = 21 1/3 is device row 64
    // exactly, while y = 21.6 is 64.8 and leaves a partly covered row.
    const Case cases[] = {
        {"a whole screen at 3x", 3, {60, 0}, {60, 200}, nothing, opaque},
        {"upwards at 1x", 1, {10, 190}, {10, 20}, nothing, opaque},
        {"clipped on pixel edges",
         3,
         {0, 10},
         {0, 150},
         [](GraphicsContext& c) { c.clip(Rect(7, 21.0 + 1.0 / 3, 80, 101)); },
         opaque},
        {"clipped between pixels",
         3,
         {0, 10},
         {0, 150},
         [](GraphicsContext& c) { c.clip(Rect(7.3, 21.6, 80.2, 101.1)); },
         opaque},
        {"moved and stretched",
         2,
         {0, 0},
         {0, 50},
         [](GraphicsContext& c) {
             c.translate(13.5, 7.25);
             c.concat(ui::AffineTransform::makeScale(1.5, 2.5));
         },
         opaque},
        {"mirrored",
         1,
         {0, 0},
         {0, 120},
         [](GraphicsContext& c) {
             // The scale applies first and the translation second, so (x, y) goes to (120 - x, 200
             // - y) and the flipped picture stays on the canvas.
             c.concat(
                 ui::AffineTransform::makeScale(-1, -1).concatenating(ui::AffineTransform::makeTranslation(120, 200)));
         },
         opaque},
        {"translucent over a picture",
         3,
         {0, 30},
         {0, 170},
         [](GraphicsContext& c) {
             // Green covers the left half only, so the gradient blends over both opaque and clear
             // pixels. It is filled before setAlpha so that it stays opaque.
             c.setFillColor(Color(0, 0.8, 0.2));
             c.fill(Rect(0, 0, 60, 200));
             c.setAlpha(0.6);
         },
         translucent},
        {"a rounded clip",
         3,
         {0, 0},
         {0, 200},
         [](GraphicsContext& c) { c.clip(Rect(5, 5, 100, 180), 24, ui::RectCorner::AllCorners); },
         opaque},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicsContext drawn(ui::Size{120, 200}, c.scale);
        c.setUp(drawn);
        drawn.drawLinearGradient(c.colors, {}, c.start, c.end);

        GraphicsContext reference(ui::Size{120, 200}, c.scale);
        c.setUp(reference);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(c.start.x, c.start.y, c.end.x, c.end.y);
        // A pattern painted through cairo directly does not carry the context's alpha, so it is
        // multiplied into the stops: 0.8 becomes 0.48. The case is found by its name, which must
        // stay the same in both places.
        const double alpha = c.name == std::string("translucent over a picture") ? 0.6 : 1;
        // The drawn side passes no stops, which has to mean even spacing: three colours sit at 0,
        // 0.5 and 1. A case needs at least two colours, or the division is by zero.
        for (std::size_t i = 0; i < c.colors.size(); ++i) {
            const Color& color = c.colors[i];
            cairo_pattern_add_color_stop_rgba(gradient,
                                              static_cast<double>(i) / static_cast<double>(c.colors.size() - 1),
                                              color.red(), color.green(), color.blue(), color.alpha() * alpha);
        }
        cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
        // cairo fixes the pattern to the user space in force at this call, so setUp has to come
        // first. The context takes its own reference, which lets the pattern be destroyed after
        // painting.
        cairo_set_source(reference.cairo(), gradient);
        cairo_paint(reference.cairo());
        cairo_pattern_destroy(gradient);

        const PixelBuffer got = drawn.pixels(), expected = reference.pixels();
        ASSERT_EQ(got.width(), expected.width());
        ASSERT_EQ(got.height(), expected.height());
        int differing = 0;
        for (int y = 0; y < got.height(); ++y) {
            for (int x = 0; x < got.width(); ++x) {
                // The count goes up only for pixels that differ; the first three are named and the
                // rest are just counted.
                if (distance(got.pixel(x, y), expected.pixel(x, y)) != 0 && differing++ < 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs";
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// At scale 3 the canvas is 120 pixels wide, so 118 is one in from the far edge and the 12-point
// radius spans 36 pixels.
TEST(GraphicsContextTest, RoundedClipLeavesMaskedCornersClear) {
    GraphicsContext context(ui::Size{40, 40}, 3);
    context.clip(Rect(0, 0, 40, 40), 12, ui::RectCorner::TopLeft | ui::RectCorner::BottomRight);
    context.setFillColor(Color(0, 0, 0));
    context.fill(Rect(0, 0, 40, 40));
    const PixelBuffer p = context.pixels();
    EXPECT_EQ(p.pixel(1, 1).a, 0) << "top-left is rounded";
    EXPECT_EQ(p.pixel(118, 118).a, 0) << "bottom-right is rounded";
    EXPECT_EQ(p.pixel(118, 1).a, 255) << "top-right stays square";
    EXPECT_EQ(p.pixel(60, 60).a, 255);
}

TEST(GraphicsContextTest, TransformsAlphaAndStateNest) {
    GraphicsContext context(ui::Size{20, 10}, 1);
    context.save();
    context.concat(ui::AffineTransform::makeScale(-1, 1).concatenating(ui::AffineTransform::makeTranslation(20, 0)));
    context.setFillColor(Color(1, 0, 0));
    context.fill(Rect(0, 0, 5, 10)); // lands on the right after the flip
    context.restore();
    context.save();
    context.setAlpha(0.5);
    context.setFillColor(Color(0, 0, 1));
    context.fill(Rect(8, 0, 4, 10));
    context.restore();
    context.restore();            // one too many: ignored
    // A negative dash handed to cairo puts its context into an error state in which later drawing
    // does nothing, so the green square below is the real check.
    context.setLineDash({-1, 0}); // invalid dashes must not break the context
    context.setFillColor(Color(0, 1, 0));
    context.fill(Rect(0, 0, 2, 2));
    const PixelBuffer p = context.pixels();
    EXPECT_EQ(p.pixel(17, 5), (PixelBuffer::Rgba{255, 0, 0, 255}));
    // Without the flip the red rectangle would cover this pixel.
    EXPECT_EQ(p.pixel(3, 5).a, 0);
    EXPECT_LE(distance(p.pixel(10, 5), {0, 0, 255, 128}), 2);
    EXPECT_EQ(p.pixel(0, 0), (PixelBuffer::Rgba{0, 255, 0, 255}));
}

TEST(GraphicsContextTest, ContentModesPlaceTheImage) {
    const ui::Size image{20, 10};
    const Rect bounds(0, 0, 40, 40);
    // A 20 x 10 image in a 40 x 40 box can grow 2 times by width or 4 times by height. Fit takes
    // the smaller, giving 40 x 20 with 10 left above and below; fill takes the larger, giving 80 x
    // 40 with 20 cut from each side.
    struct Case {
        ui::ContentMode mode;
        Rect expected;
    } cases[] = {
        {ui::ContentMode::ScaleToFill, Rect(0, 0, 40, 40)},
        {ui::ContentMode::ScaleAspectFit, Rect(0, 10, 40, 20)},
        {ui::ContentMode::ScaleAspectFill, Rect(-20, 0, 80, 40)},
        {ui::ContentMode::Center, Rect(10, 15, 20, 10)},
        {ui::ContentMode::BottomRight, Rect(20, 30, 20, 10)},
    };
    for (const auto& c : cases) EXPECT_EQ(GraphicsContext::contentRect(c.mode, image, bounds), c.expected);

    auto red = ui::Image::fromColor(Color(1, 0, 0), image);
    GraphicsContext context(ui::Size{40, 40}, 1);
    context.drawImage(*red, bounds, ui::ContentMode::ScaleAspectFit);
    const PixelBuffer p = context.pixels();
    EXPECT_EQ(p.pixel(20, 5).a, 0);
    EXPECT_EQ(p.pixel(20, 20), (PixelBuffer::Rgba{255, 0, 0, 255}));
}

} // namespace
