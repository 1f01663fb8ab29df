/*
 * Draws small view trees with ui::renderPixels and checks single pixels, counts of coloured pixels
 * or whole pictures. A test builds a root view, sets layer properties on its children, renders at
 * a chosen scale and probes places where a wrong result would have another colour; probe positions
 * are points times the scale. Where results may be kept between draws, as with shadow masks, text
 * layouts and scaled pictures, the test changes something and draws again to see that nothing
 * stale appears. The emitter test also moves the manual clock before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/render/BoxBlur.h"
#include "platform/render/ShadowMaskCache.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/EmitterLayer.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/VisualEffectView.h"
#include "PixelDistance.h"
#include "support/ManualClockTest.h"

using ui::Color;
using ui::PixelBuffer;
using ui::Rect;
using ui::View;

namespace {

using Rgba = PixelBuffer::Rgba;

using testsupport::distance;

// Paints its left half red and its right half blue, so mirroring shows.
class HalvesView : public View {
public:
    using View::View;
    // The split is taken from the rect passed in, not from the bounds, so the colours meet in the
    // middle of the view only when that rect covers the whole view.
    void draw(ui::GraphicsContext& context, const Rect& rect) override {
        context.setFillColor(Color(1, 0, 0));
        context.fill(Rect(rect.origin.x, rect.origin.y, rect.size.width / 2, rect.size.height));
        context.setFillColor(Color(0, 0, 1));
        context.fill(Rect(rect.midX(), rect.origin.y, rect.size.width / 2, rect.size.height));
    }
};

class LayerRendererTest : public testsupport::ManualClockTest {};

TEST_F(LayerRendererTest, GradientLayerShowsItsColoursAtItsStops) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 40));
    auto gradient = ui::GradientLayer::make();
    gradient->setFrame(Rect(0, 0, 100, 40));
    gradient->setColors({Color(1, 0, 0), Color(0, 0, 1)});
    // Start and end are fractions of the layer's size, so this runs left to right at mid height.
    // Pixel 50 has its centre at 50.5 of 100, giving about (126, 0, 129), which is why the middle
    // is compared with some tolerance.
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    root->layer().insertSublayer(gradient, 0);
    const PixelBuffer p = ui::renderPixels(*root, 1);
    EXPECT_LE(distance(p.pixel(0, 20), {255, 0, 0, 255}), 8);
    EXPECT_LE(distance(p.pixel(99, 20), {0, 0, 255, 255}), 8);
    EXPECT_LE(distance(p.pixel(50, 20), {128, 0, 128, 255}), 10);
}

TEST_F(LayerRendererTest, RoundedClippingLeavesCornersToWhatIsBehind) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(Color(1, 1, 1));
    auto card = std::make_shared<View>(Rect(10, 10, 80, 80));
    card->setBackgroundColor(Color(1, 0, 0));
    card->layer().setCornerRadius(20);
    card->layer().setMaskedCorners(ui::RectCorner::TopLeft | ui::RectCorner::TopRight);
    card->setClipsToBounds(true);
    // The blue child fills the card, so the corners show whether clipping reaches subviews and not
    // just the card's own background. At scale 3 the card spans pixels 30 to 270 with a corner
    // radius of 60; pixel (32, 32) is about 81 from the corner centre at (90, 90), well outside
    // the curve.
    auto fill = std::make_shared<View>(Rect(0, 0, 80, 80));
    fill->setBackgroundColor(Color(0, 0, 1));
    card->addSubview(fill);
    root->addSubview(card);
    const PixelBuffer p = ui::renderPixels(*root, 3);
    EXPECT_EQ(p.pixel(32, 32), (Rgba{255, 255, 255, 255})) << "top-left corner clipped to the background";
    EXPECT_EQ(p.pixel(266, 32), (Rgba{255, 255, 255, 255})) << "top-right corner clipped";
    EXPECT_EQ(p.pixel(32, 266), (Rgba{0, 0, 255, 255})) << "bottom corners are not masked";
    EXPECT_EQ(p.pixel(150, 150), (Rgba{0, 0, 255, 255}));
}

TEST_F(LayerRendererTest, FlippedViewDrawsMirrored) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 20));
    auto plain = std::make_shared<HalvesView>(Rect(0, 0, 50, 20));
    auto flipped = std::make_shared<HalvesView>(Rect(50, 0, 50, 20));
    // The scale works about the view's centre, so the view keeps its place from 50 to 100. Pixel
    // 55 is about 5 points from the left edge and shows what lies 5 points from the right edge,
    // which is blue.
    flipped->setTransform(ui::AffineTransform::makeScale(-1, 1));
    root->addSubview(plain);
    root->addSubview(flipped);
    const PixelBuffer p = ui::renderPixels(*root, 1);
    EXPECT_EQ(p.pixel(5, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(p.pixel(45, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(p.pixel(55, 10), (Rgba{0, 0, 255, 255})) << "the flipped view's right half shows on its left";
    EXPECT_EQ(p.pixel(95, 10), (Rgba{255, 0, 0, 255}));
}

TEST_F(LayerRendererTest, OpacityComposesAsOneGroupAndHiddenViewsVanish) {
    auto root = std::make_shared<View>(Rect(0, 0, 60, 20));
    auto group = std::make_shared<View>(Rect(0, 0, 60, 20));
    group->setAlpha(0.5);
    auto a = std::make_shared<View>(Rect(0, 0, 40, 20));
    a->setBackgroundColor(Color(1, 0, 0));
    auto b = std::make_shared<View>(Rect(20, 0, 40, 20));
    b->setBackgroundColor(Color(1, 0, 0));
    group->addSubview(a);
    group->addSubview(b);
    auto hidden = std::make_shared<View>(Rect(0, 0, 60, 20));
    hidden->setBackgroundColor(Color(0, 1, 0));
    hidden->setHidden(true);
    root->addSubview(group);
    root->addSubview(hidden);
    const PixelBuffer p = ui::renderPixels(*root, 1);
    // The root has no background, so the group's opacity shows directly in the alpha: half of 255
    // is 128. Fading a and b one by one would give 0.5 + 0.5 * 0.5 = 0.75 where they overlap, an
    // alpha of about 191. The hidden green view is added last and would cover both if it were
    // drawn.
    EXPECT_LE(distance(p.pixel(10, 10), {255, 0, 0, 128}), 2);
    EXPECT_LE(distance(p.pixel(30, 10), {255, 0, 0, 128}), 2) << "the overlap is not darker: one group";
}

TEST_F(LayerRendererTest, ShadowFallsBelowTheCardAndFadesOut) {
    auto root = std::make_shared<View>(Rect(0, 0, 120, 120));
    root->setBackgroundColor(Color(1, 1, 1));
    auto card = std::make_shared<View>(Rect(30, 30, 60, 40));
    card->setBackgroundColor(Color(1, 1, 1));
    card->layer().setCornerRadius(8);
    card->layer().setShadowColor(Color(0, 0, 0));
    card->layer().setShadowOpacity(0.5);
    card->layer().setShadowOffset({0, 6});
    card->layer().setShadowRadius(6);
    root->addSubview(card);
    const PixelBuffer p = ui::renderPixels(*root, 2);
    // The card spans 30 to 70 points in height and its shadow, moved down by 6, spans 36 to 76
    // before blurring. The lower probe at 75 is therefore still inside the shadow's outline, while
    // the upper one at 26 is 10 points outside it.
    const Rgba under = p.pixel(120, 150); // 5 pt below the card's bottom edge
    const Rgba above = p.pixel(120, 52);  // 4 pt above its top edge
    EXPECT_LT(under.r, 235) << "shadow below";
    EXPECT_LT(under.r, above.r) << "the offset pushes the shadow down";
    EXPECT_EQ(p.pixel(5, 5), (Rgba{255, 255, 255, 255})) << "far away nothing";
    EXPECT_EQ(p.pixel(120, 100), (Rgba{255, 255, 255, 255})) << "the card itself covers its shadow";

    // The path is far smaller than the card. Pixel (160, 150) is the point (80, 75), which the
    // shadow of the whole card would darken, so white there shows that the outline is no longer
    // used.
    card->layer().setShadowPath(ui::BezierPath::rect(Rect(0, 0, 20, 20)));
    const PixelBuffer q = ui::renderPixels(*root, 2);
    EXPECT_EQ(q.pixel(160, 150), (Rgba{255, 255, 255, 255})) << "a shadow path replaces the outline";
}

TEST_F(LayerRendererTest, FramesOffThePixelGridDrawCrispLinesAndBorders) {
    struct Case {
        const char* name;
        double scale;
        Rect frame;
        double borderWidth;
        int thicknessInPixels; // of the line, or of the border's top edge
    } cases[] = {
        {"1-pt line at scale 2", 2, Rect(10.3, 7.7, 30.45, 1), 0, 2},
        {"1-pt line at scale 3", 3, Rect(10.3, 7.7, 30.45, 1), 0, 3},
        {"hairline at scale 3", 3, Rect(4.1, 12.45, 20.2, 1.0 / 3), 0, 1},
        {"1-pt border at scale 2", 2, Rect(5.25, 4.4, 40.1, 20.3), 1, 2},
        {"1-pt border at scale 3", 3, Rect(5.2, 4.45, 40.1, 20.3), 1, 3},
    };
    const Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    for (const Case& c : cases) {
        auto root = std::make_shared<View>(Rect(0, 0, 60, 40));
        root->setBackgroundColor(Color(1, 1, 1));
        auto line = std::make_shared<View>(c.frame);
        if (c.borderWidth > 0) {
            line->setBackgroundColor(Color(0, 0, 1));
            line->layer().setBorderWidth(c.borderWidth);
            line->layer().setBorderColor(Color(1, 0, 0));
        } else {
            line->setBackgroundColor(Color(1, 0, 0));
        }
        root->addSubview(line);
        const PixelBuffer p = ui::renderPixels(*root, c.scale);
        int blended = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (const Rgba v = p.pixel(x, y); v != white && v != red && v != blue) ++blended;
        EXPECT_EQ(blended, 0) << c.name << ": every edge falls between pixels";
        const int column = static_cast<int>(c.frame.midX() * c.scale);
        // Walks down one column, skips everything above the first red pixel and stops at the first
        // pixel after it that is not red. For a bordered box this measures the top edge alone; the
        // bottom edge is never reached.
        int thickness = 0;
        for (int y = 0; y < p.height() && (thickness == 0 || p.pixel(column, y) == red); ++y)
            thickness += p.pixel(column, y) == red;
        EXPECT_EQ(thickness, c.thicknessInPixels) << c.name;
    }
}

TEST_F(LayerRendererTest, KeptShadowMasksMatchFreshOnesAfterEveryChange) {
    auto root = std::make_shared<View>(Rect(0, 0, 120, 100));
    root->setBackgroundColor(Color(1, 1, 1));
    auto card = std::make_shared<View>(Rect(30, 20, 60, 40));
    card->setBackgroundColor(Color(0.9, 0.9, 1));
    card->layer().setCornerRadius(8);
    card->layer().setShadowOpacity(0.5);
    card->layer().setShadowRadius(6);
    card->layer().setShadowOffset({0, 4});
    root->addSubview(card);
    // The changes add up: each case starts from the card as the one before left it. Both frame
    // changes come before the rotation, so a frame is set only while the card has no transform.
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"corner radius", [&] { card->layer().setCornerRadius(2); }},
        {"size", [&] { card->setFrame(Rect(30, 20, 50, 45)); }},
        {"blur", [&] { card->layer().setShadowRadius(10); }},
        {"offset",
         [&] {
             card->layer().setShadowOffset({3, 1});
         }},
        {"a fraction of a pixel", [&] { card->setFrame(Rect(30.1, 20.15, 50, 45)); }},
        {"rotation", [&] { card->setTransform(ui::AffineTransform::makeRotation(0.3)); }},
        {"shadow path", [&] { card->layer().setShadowPath(ui::BezierPath::rect(Rect(0, 0, 20, 50))); }},
        {"see-through card", [&] { card->setBackgroundColor(Color(0.9, 0.9, 1, 0.5)); }},
    };
    // Besides checking that there is a shadow to compare, this draw comes before the first case,
    // so \"nothing\" repeats a picture that has just been drawn.
    EXPECT_LT(ui::renderPixels(*root, 3).pixel(180, 189).r, 245) << "the shadow shows below the card";
    for (const Case& c : cases) {
        c.change();
        // This draw may use masks left by earlier draws; the second follows a clear and has to
        // make its own. A mask wrongly reused after a change would make the two pictures differ.
        // The second draw also leaves masks behind for the next case to be tested against.
        const PixelBuffer kept = ui::renderPixels(*root, 3);
        ui::ShadowMaskCache::shared().clear();
        const PixelBuffer fresh = ui::renderPixels(*root, 3);
        EXPECT_EQ(kept.bytes(), fresh.bytes()) << c.name;
    }
}

TEST_F(LayerRendererTest, TextsLaidOutAlikeStillDrawTheirOwnColourTextAndWidth) {
    // Layouts of equal texts are shared between labels; each must still draw as it is set.
    auto root = std::make_shared<View>(Rect(0, 0, 200, 60));
    auto first = std::make_shared<ui::Label>(Rect(0, 0, 200, 30));
    auto second = std::make_shared<ui::Label>(Rect(0, 30, 200, 30));
    for (const auto& label : {first, second}) {
        label->setText("赛事 Finals");
        label->setFont(ui::Font::systemFont(20, ui::FontWeight::Bold));
        root->addSubview(label);
    }
    first->setTextColor(Color(1, 0, 0));
    second->setTextColor(Color(0, 0, 1));
    // Counts clearly red and clearly blue pixels in a band of rows and finds the rightmost inked
    // column, which stays -1 if there is no ink. Pixels with alpha below 128 are skipped, so faint
    // glyph edges count neither as colour nor as width.
    const auto inkIn = [](const PixelBuffer& p, int top, int bottom) {
        struct Ink {
            int red = 0, blue = 0, right = -1;
        } ink;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < p.width(); ++x) {
                const Rgba v = p.pixel(x, y);
                if (v.a < 128) continue;
                ink.red += v.r > 200 && v.b < 60;
                ink.blue += v.b > 200 && v.r < 60;
                ink.right = std::max(ink.right, x);
            }
        return ink;
    };
    const PixelBuffer p = ui::renderPixels(*root, 1);
    const auto top = inkIn(p, 0, 30), bottom = inkIn(p, 30, 60);
    EXPECT_GT(top.red, 20);
    EXPECT_EQ(top.blue, 0);
    EXPECT_GT(bottom.blue, 20);
    EXPECT_EQ(bottom.red, 0);

    // Only the second label changes. If the two shared a layout that was altered in place, the
    // first label's right end would move too.
    second->setText("赛事");
    const PixelBuffer shorter = ui::renderPixels(*root, 1);
    EXPECT_LT(inkIn(shorter, 30, 60).right, bottom.right - 20) << "the shorter text ends earlier";
    EXPECT_EQ(inkIn(shorter, 0, 30).right, top.right) << "the other label keeps its text";

    first->setNumberOfLines(0);
    // The first label now also covers rows 30 to 60, where the second one stood. That one is
    // hidden so that ink found there can only be the first label's second line.
    first->setFrame(Rect(0, 0, 60, 60));
    second->setHidden(true);
    const PixelBuffer wrapped = ui::renderPixels(*root, 1);
    EXPECT_LT(inkIn(wrapped, 0, 60).right, 60) << "a narrower label wraps within its width";
    EXPECT_GT(inkIn(wrapped, 30, 60).red, 10) << "onto a second line";
}

TEST_F(LayerRendererTest, EmojiDrawInTheirOwnColours) {
    auto root = std::make_shared<View>(Rect(0, 0, 60, 40));
    auto label = std::make_shared<ui::Label>(Rect(0, 0, 60, 40));
    label->setText("😀");
    label->setFont(ui::Font::systemFont(28));
    label->setTextColor(Color(0, 0, 0));
    root->addSubview(label);
    const PixelBuffer p = ui::renderPixels(*root, 2);
    int yellow = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Rgba v = p.pixel(x, y);
            // The bounds are loose because shades differ across the face. Black text colour fails
            // the red and green tests, so a glyph filled with the label's colour would add nothing
            // to the count.
            yellow += v.a > 200 && v.r > 200 && v.g > 150 && v.b < 100;
        }
    EXPECT_GT(yellow, 100) << "the face is yellow, not the black of the text colour";
}

TEST_F(LayerRendererTest, OnePictureDrawnAtSeveralSizesAndPlacesShowsRightInEach) {
    // Red on the left, blue on the right; drawn pictures are kept scaled between frames.
    PixelBuffer halves(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) halves.setPixel(x, y, x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255});
    const auto picture = ui::Image::fromPixels(halves);
    auto root = std::make_shared<View>(Rect(0, 0, 100, 40));
    auto big = std::make_shared<View>(Rect(0, 0, 60, 40));
    auto small = std::make_shared<View>(Rect(70, 0, 20, 10));
    for (const auto& view : {big, small}) {
        view->layer().setContents(picture);
        root->addSubview(view);
    }
    // The big copy changes colour at x = 30 and the small one at x = 80. The probes keep away from
    // those lines, where scaling a picture 4 pixels wide may mix the colours. The last probe lies
    // below the small copy, which ends at y = 10.
    struct Probe {
        int x, y;
        Rgba expected;
    } probes[] = {{10, 20, {255, 0, 0, 255}},
                  {50, 20, {0, 0, 255, 255}},
                  {73, 5, {255, 0, 0, 255}},
                  {87, 5, {0, 0, 255, 255}},
                  {80, 20, {0, 0, 0, 0}}};
    const PixelBuffer first = ui::renderPixels(*root, 1);
    for (const Probe& probe : probes) EXPECT_EQ(first.pixel(probe.x, probe.y), probe.expected) << probe.x;
    EXPECT_EQ(ui::renderPixels(*root, 1).bytes(), first.bytes()) << "drawn again the same";

    // This changes the size as well as the place, so a copy kept for 20 x 10 no longer fits. The
    // colours now meet at x = 85, between the probes at 75 and 95.
    small->setFrame(Rect(70, 20, 30, 20));
    const PixelBuffer moved = ui::renderPixels(*root, 1);
    EXPECT_EQ(moved.pixel(73, 5), (Rgba{0, 0, 0, 0})) << "nothing left where it was";
    EXPECT_EQ(moved.pixel(75, 30), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(moved.pixel(95, 30), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(moved.pixel(50, 20), (Rgba{0, 0, 255, 255})) << "the other copy is untouched";
}

TEST_F(LayerRendererTest, ShapeLayerStrokesOnlyUpToStrokeEnd) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto ring = ui::ShapeLayer::make();
    ring->setFrame(Rect(0, 0, 100, 100));
    ui::BezierPath path;
    path.moveTo({10, 50});
    path.lineTo({90, 50});
    ring->setPath(path);
    ring->setFillColor(std::nullopt);
    ring->setStrokeColor(Color(0, 1, 0));
    ring->setLineWidth(6);
    // The line runs from x = 10 to 90, so half of its 80 points ends at x = 50, between the probes
    // at 20 and 70.
    ring->setStrokeEnd(0.5);
    root->layer().addSublayer(ring);
    const PixelBuffer p = ui::renderPixels(*root, 1);
    EXPECT_EQ(p.pixel(20, 50), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(p.pixel(70, 50).a, 0) << "the second half is not stroked yet";

    ring->setStrokeEnd(1);
    // The full line is stroked again so that the dashes alone decide what is missing: 10 to 20 is
    // drawn and 20 to 30 is a gap, with the probes in the middle of each.
    ring->setLineDashPattern({10, 10});
    const PixelBuffer dashed = ui::renderPixels(*root, 1);
    EXPECT_EQ(dashed.pixel(15, 50).a, 255);
    EXPECT_EQ(dashed.pixel(25, 50).a, 0) << "a gap of the dash";
}

TEST_F(LayerRendererTest, BorderLiesAboveSubviewsAndTemplateContentsTakeTheTint) {
    auto root = std::make_shared<View>(Rect(0, 0, 60, 60));
    auto box = std::make_shared<View>(Rect(0, 0, 60, 60));
    box->layer().setBorderWidth(4);
    box->layer().setBorderColor(Color(1, 0, 0));
    // The inner view covers the whole box, border area included, so red at the edge means that the
    // border was drawn after the subviews. At scale 3 it is 12 pixels wide and the probe is at x =
    // 3.
    auto inner = std::make_shared<View>(Rect(0, 0, 60, 60));
    inner->setBackgroundColor(Color(0, 0, 1));
    box->addSubview(inner);
    root->addSubview(box);

    auto icon = std::make_shared<View>(Rect(10, 10, 40, 40));
    icon->setTintColor(Color(0, 1, 0));
    icon->layer().setContents(ui::Image::systemName("heart.fill", 40));
    icon->layer().setContentsGravity(ui::ContentsGravity::ResizeAspect);
    inner->addSubview(icon);
    const PixelBuffer p = ui::renderPixels(*root, 3);
    EXPECT_EQ(p.pixel(3, 90), (Rgba{255, 0, 0, 255})) << "border above the blue subview";
    EXPECT_EQ(p.pixel(90, 90), (Rgba{0, 255, 0, 255})) << "the heart in the view's tint";
    // Pixel (40, 40) is still inside the icon's frame, which starts at 30, but in a corner that
    // the heart leaves empty. A tint that filled the whole frame would make it green.
    EXPECT_EQ(p.pixel(40, 40), (Rgba{0, 0, 255, 255})) << "outside the glyph the blue shows";
}

// `width` points of black then as many of white, 40 high, and a material over `blurFrame`.
std::shared_ptr<View> blackAndWhiteUnder(double width, const ui::BlurEffect& effect, const Rect& blurFrame) {
    auto root = std::make_shared<View>(Rect(0, 0, 2 * width, 40));
    auto left = std::make_shared<View>(Rect(0, 0, width, 40));
    left->setBackgroundColor(Color(0, 0, 0));
    auto right = std::make_shared<View>(Rect(width, 0, width, 40));
    right->setBackgroundColor(Color(1, 1, 1));
    root->addSubview(left);
    root->addSubview(right);
    // The effect view is added last because it blurs what lies behind it; the two halves must
    // already be below it.
    auto blur = std::make_shared<ui::VisualEffectView>(effect);
    blur->setFrame(blurFrame);
    root->addSubview(blur);
    return root;
}

TEST_F(LayerRendererTest, VisualEffectViewBlursWhatLiesBehind) {
    const auto root = blackAndWhiteUnder(40, ui::BlurEffect{ui::BlurStyle::Regular}, Rect(20, 0, 40, 40));
    const PixelBuffer p = ui::renderPixels(*root, 1);
    // The colours meet at x = 40, inside the effect view, which spans 20 to 60. Pixel 37 is black
    // and pixel 40 is the first white one before blurring, so brightness has to rise from one to
    // the other.
    const Rgba edge = p.pixel(40, 20), before = p.pixel(37, 20);
    EXPECT_GT(before.r, 5) << "black next to white is lightened by the blur";
    EXPECT_LT(p.pixel(43, 20).r, 250);
    EXPECT_GT(edge.r, before.r);
    EXPECT_EQ(p.pixel(5, 20), (Rgba{0, 0, 0, 255})) << "outside the effect view nothing changes";
}

TEST_F(LayerRendererTest, AWideBlurMadeOnAShrunkBackdropStaysCloseToTheFullOne) {
    // Black | white under a material at three pixels per point, where the blur is made small and
    // drawn back stretched: across the edge it must follow, within a few levels, the same blur made
    // at full size (one row of it is enough: every row of a vertical edge is the same).
    constexpr double scale = 3;
    const ui::BlurEffect effect{ui::BlurStyle::Regular};
    const auto root = blackAndWhiteUnder(100, effect, Rect(20, 0, 160, 40));
    const PixelBuffer p = ui::renderPixels(*root, scale);

    // The blur radius is given in points, while both the drawn picture and the row below are in
    // pixels, hence the scale. The effect view spans 60 to 540 pixels and the edge is at 300.
    const int radius = static_cast<int>(std::lround(effect.blurRadius() * scale));
    ASSERT_GE(radius / 8, 2) << "wide enough to be made small";
    const int from = 60 - radius, to = 540 + radius; // the backdrop the full-size blur reads
    std::vector<std::uint8_t> row(static_cast<std::size_t>(to - from));
    for (int x = from; x < to; ++x) row[static_cast<std::size_t>(x - from)] = x < 300 ? 0 : 255;
    // With a height of 1 the vertical passes average copies of one value and change nothing, so
    // this is a purely horizontal blur.
    ui::BoxBlur::apply(row.data(), to - from, 1, to - from, 1, radius);
    // The tint laid over the blur is the same everywhere: what is drawn is a + b · blurred, with a
    // and b read where the blur is plain black and plain white.
    const int y = 60;
    // Pixels 70 and 530 are both 230 away from the edge. The two asserts that follow confirm that
    // the blur has not reached them, without which a and b would be wrong for the whole row.
    const double a = p.pixel(70, y).r, b = (p.pixel(530, y).r - a) / 255.0;
    ASSERT_EQ(row[70 - from], 0);
    ASSERT_EQ(row[530 - from], 255);
    // b scales how much of the blur can be seen. At 0.1 the step from black to white is only about
    // 25 levels, and with less the tolerance of 4 would hide real differences.
    ASSERT_GT(b, 0.1) << "the blur shows through the tint";
    for (int x = 60; x < 540; ++x) {
        const double expected = a + b * row[static_cast<std::size_t>(x - from)];
        EXPECT_NEAR(p.pixel(x, y).r, expected, 4) << "at x = " << x;
    }
    EXPECT_EQ(p.pixel(30, y), (Rgba{0, 0, 0, 255})) << "outside the effect view nothing changes";
}

TEST_F(LayerRendererTest, EmitterDrawsItsParticles) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto emitter = ui::EmitterLayer::make();
    emitter->setFrame(Rect(0, 0, 100, 100));
    emitter->setEmitterPosition({50, 50});
    ui::EmitterCell cell;
    // After one second at 50 births a second there are about 50 particles, and with a lifetime of
    // 5 none has expired. At a speed of 10 over a full circle they stay within about 10 points of
    // the centre, well inside the picture.
    cell.birthRate = 50;
    cell.lifetime = 5;
    cell.velocity = 10;
    cell.emissionRange = 2 * std::numbers::pi;
    cell.color = Color(1, 0, 0);
    // The image is white, so red pixels can only come from the cell's colour being applied to its
    // contents.
    cell.contents = ui::Image::fromColor(Color(1, 1, 1), {6, 6});
    emitter->setEmitterCells({cell});
    root->layer().addSublayer(emitter);
    advance(1.0);
    const PixelBuffer p = ui::renderPixels(*root, 1);
    int red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) red += p.pixel(x, y).r > 200 && p.pixel(x, y).g < 50;
    // One particle of 6 x 6 covers about 36 pixels, so the bound asks for little more than one
    // visible particle and does not depend on where they fly.
    EXPECT_GT(red, 30);
}

} // namespace
