#include <gtest/gtest.h>

#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"

using ui::Color;
using ui::GraphicsContext;
using ui::PixelBuffer;
using ui::Rect;

namespace {

int distance(PixelBuffer::Rgba a, PixelBuffer::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

TEST(GraphicsContextTest, LinearGradientHitsItsColoursAtTheStops) {
    GraphicsContext context(ui::Size{100, 10}, 1);
    context.drawLinearGradient({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}, {0, 0.25, 1}, {0, 0}, {100, 0});
    const PixelBuffer p = context.pixels();
    struct Case {
        int x;
        PixelBuffer::Rgba expected;
    } cases[] = {{0, {255, 0, 0, 255}}, {25, {0, 255, 0, 255}}, {99, {0, 0, 255, 255}}, {62, {0, 128, 128, 255}}};
    for (const auto& c : cases) EXPECT_LE(distance(p.pixel(c.x, 5), c.expected), 12) << c.x;
}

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
    context.restore(); // one too many: ignored
    context.setLineDash({-1, 0}); // invalid dashes must not break the context
    context.setFillColor(Color(0, 1, 0));
    context.fill(Rect(0, 0, 2, 2));
    const PixelBuffer p = context.pixels();
    EXPECT_EQ(p.pixel(17, 5), (PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(p.pixel(3, 5).a, 0);
    EXPECT_LE(distance(p.pixel(10, 5), {0, 0, 255, 128}), 2);
    EXPECT_EQ(p.pixel(0, 0), (PixelBuffer::Rgba{0, 255, 0, 255}));
}

TEST(GraphicsContextTest, ContentModesPlaceTheImage) {
    const ui::Size image{20, 10};
    const Rect bounds(0, 0, 40, 40);
    struct Case {
        ui::ContentMode mode;
        Rect expected;
    } cases[] = {
        {ui::ContentMode::ScaleToFill, Rect(0, 0, 40, 40)},    {ui::ContentMode::ScaleAspectFit, Rect(0, 10, 40, 20)},
        {ui::ContentMode::ScaleAspectFill, Rect(-20, 0, 80, 40)}, {ui::ContentMode::Center, Rect(10, 15, 20, 10)},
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
