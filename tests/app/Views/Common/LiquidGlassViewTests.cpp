/*
 * Checks how a glass view is layered: a gradient and, on newer systems, a noise picture inside its
 * effect view, with a glow as the shadow of its own layer. The helpers find these layers by type
 * or content, and the tests vary style, system version, noise seed and size around them. The
 * system version and the noise seed are set statically, so both must be set before the view under
 * test is built, and the version override is cleared after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "KitFixture.h"
#include "Constants/AppColors.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/system/SystemVersion.h"
#include "platform/ui/views/VisualEffectView.h"

namespace {

class LiquidGlassViewTest : public kittest::KitFixture {
protected:
    void TearDown() override {
        ui::SystemVersion::setCurrentOverride(std::nullopt);
        KitFixture::TearDown();
    }
    // at(0) throws when there is no effect view, so a missing one fails the test at once. The
    // reference is valid only as long as the glass view lives.
    static ui::VisualEffectView& blur(LiquidGlassView& glass) { return *findAll<ui::VisualEffectView>(glass).at(0); }
    // Throws when nothing is found, so callers can use the result unchecked, unlike that of
    // noise().
    static const ui::GradientLayer& gradient(LiquidGlassView& glass) {
        for (const auto& layer : blur(glass).layer().sublayers())
            if (auto* found = dynamic_cast<const ui::GradientLayer*>(layer.get())) return *found;
        throw std::logic_error("no gradient");
    }
    // The noise layer: the one sublayer of the effect view holding a picture.
    static const ui::Layer* noise(LiquidGlassView& glass) {
        for (const auto& layer : blur(glass).layer().sublayers())
            if (layer->contents()) return layer.get();
        return nullptr;
    }
};

TEST_F(LiquidGlassViewTest, StylesTintTheGradientAtFallingAlphas) {
    struct Case {
        LiquidGlassView::Style style;
        double blurRadius;
        const ui::Color& tint;
        double top, middle, bottom;
    };
    // The middle and bottom alphas are 0.8 and 0.6 times the top one. For ultra that is 0.98 * 0.8
    // = 0.784 and 0.98 * 0.6 = 0.588.
    const Case cases[] = {
        {LiquidGlassView::Style::subtle, 8, AppColors::deepSpaceBlack(), 0.6, 0.48, 0.36},
        {LiquidGlassView::Style::prominent, 20, AppColors::darkSurface(), 0.8, 0.64, 0.48},
        {LiquidGlassView::Style::intense, 35, AppColors::cardBackground(), 0.95, 0.76, 0.57},
        {LiquidGlassView::Style::ultra, 45, AppColors::darkSurface(), 0.98, 0.784, 0.588},
    };
    for (const Case& c : cases) {
        LiquidGlassView glass(c.style);
        EXPECT_EQ(LiquidGlassView::blurRadius(c.style), c.blurRadius);
        EXPECT_EQ(LiquidGlassView::tintColor(c.style), c.tint);
        const std::vector<ui::Color>& colors = gradient(glass).colors();
        ASSERT_EQ(colors.size(), 3u);
        const double alphas[] = {c.top, c.middle, c.bottom};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(colors[i].alpha(), alphas[i], 1e-9);
            // Setting both alphas to 1 leaves only the colour channels to compare, since the
            // alphas were checked just above.
            EXPECT_EQ(colors[i].withAlphaComponent(1), c.tint.withAlphaComponent(1));
        }
        EXPECT_EQ(gradient(glass).locations(), (std::vector<double>{0, 0.5, 1}));
    }
    EXPECT_EQ(LiquidGlassView().style(), LiquidGlassView::Style::prominent);
}

TEST_F(LiquidGlassViewTest, MaterialNoiseAndGlowFollowTheSystemVersion) {
    struct Case {
        ui::SystemVersion system;
        ui::BlurStyle material;
        bool noise;
        double glowAlpha, glowRadius, glowOpacity, glowOffset;
    };
    // The change falls between 15.7 and 16.0, so those two rows guard the boundary and the outer
    // two guard the ranges beyond it.
    const Case cases[] = {
        {{17, 0}, ui::BlurStyle::SystemUltraThinMaterialDark, true, 0.25, 25, 0.7, 12},
        {{16, 0}, ui::BlurStyle::SystemUltraThinMaterialDark, true, 0.25, 25, 0.7, 12},
        {{15, 7}, ui::BlurStyle::SystemChromeMaterialDark, false, 0.2, 20, 0.6, 8},
        {{13, 0}, ui::BlurStyle::SystemChromeMaterialDark, false, 0.2, 20, 0.6, 8},
    };
    for (const Case& c : cases) {
        // Puts the version into a failure message as one number: 15.7 reads as 1507.
        SCOPED_TRACE(c.system.major * 100 + c.system.minor);
        ui::SystemVersion::setCurrentOverride(c.system);
        LiquidGlassView glass(LiquidGlassView::Style::subtle);
        ASSERT_TRUE(blur(glass).effect());
        EXPECT_EQ(blur(glass).effect()->style, c.material);
        const ui::Layer* grain = noise(glass);
        EXPECT_EQ(grain != nullptr, c.noise);
        if (grain) {
            EXPECT_EQ(grain->opacity(), 0.03);
            EXPECT_EQ(grain->cornerRadius(), 16);
            EXPECT_TRUE(grain->masksToBounds());
            // The picture has a fixed size, although this view was given no frame.
            EXPECT_EQ(grain->contents()->size(), (ui::Size{256, 256}));
        }
        // The noise accounts for exactly one sublayer, so nothing else may come or go with the
        // version.
        EXPECT_EQ(blur(glass).layer().sublayers().size(), c.noise ? 3u : 2u);
        EXPECT_NEAR(glass.layer().shadowColor().alpha(), c.glowAlpha, 1e-9);
        EXPECT_EQ(glass.layer().shadowRadius(), c.glowRadius);
        EXPECT_EQ(glass.layer().shadowOpacity(), c.glowOpacity);
        EXPECT_EQ(glass.layer().shadowOffset(), (ui::Size{0, c.glowOffset}));
    }
}

TEST_F(LiquidGlassViewTest, EveryViewDrawsItsOwnGrain) {
    LiquidGlassView first, second;
    // No version override is set here, so this needs the default system to be one that gets noise.
    // It also guards the dereferences below.
    ASSERT_TRUE(noise(first) && noise(second));
    EXPECT_NE(noise(first)->contents()->pixels().bytes(), noise(second)->contents()->pixels().bytes());
}

TEST_F(LiquidGlassViewTest, TheSameSeedGrainsTheViewsAfterItAlike) {
    // Reseeds, then builds two views that draw from the same sequence in turn, so comparing two
    // results also compares the order of drawing.
    const auto grains = [](std::uint32_t seed) {
        LiquidGlassView::seedNoise(seed);
        LiquidGlassView first, second;
        return std::vector{noise(first)->contents()->pixels().bytes(), noise(second)->contents()->pixels().bytes()};
    };
    const auto once = grains(7);
    EXPECT_EQ(grains(7), once);
    EXPECT_NE(once[0], once[1]) << "each view still draws its own grain";
    EXPECT_NE(grains(8), once);
    // Every byte is drawn, the alpha bytes included: all values turn up.
    std::vector<bool> seen(256);
    // A byte is at most 255, so it always fits the 256 slots. With 256 x 256 pixels of four bytes
    // each value is expected about 1024 times, so a missing one means that some bytes are not
    // drawn evenly.
    for (std::uint8_t value : once[0]) seen[value] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST_F(LiquidGlassViewTest, LayersFollowTheBoundsAndTheBlurKeepsItsCorners) {
    auto glass = place(std::make_shared<LiquidGlassView>(), {20, 100, 300, 120});
    EXPECT_EQ(gradient(*glass).frame(), (ui::Rect{0, 0, 300, 120}));
    EXPECT_EQ(noise(*glass)->frame(), (ui::Rect{0, 0, 300, 120}));
    EXPECT_EQ(blur(*glass).frame(), (ui::Rect{0, 0, 300, 120}));

    // Shrinks the view after a first layout, to show that the layers are resized on each pass and
    // not only once.
    glass->setFrame({20, 100, 200, 60});
    window->layoutIfNeeded();
    EXPECT_EQ(gradient(*glass).frame(), (ui::Rect{0, 0, 200, 60}));
    EXPECT_EQ(noise(*glass)->frame(), (ui::Rect{0, 0, 200, 60}));

    // Only the outer layer's radius changes; the effect view must hold on to its own 16.
    glass->layer().setCornerRadius(4);
    EXPECT_EQ(blur(*glass).layer().cornerRadius(), 16);
    EXPECT_TRUE(blur(*glass).clipsToBounds());
    // The outer view must not clip, because its glow is a shadow that falls outside its bounds.
    // Clipping is left to the effect view.
    EXPECT_FALSE(glass->clipsToBounds());
    EXPECT_EQ(glass->backgroundColor(), ui::Color::clear());

    // An empty size has to pass through layout and simply leave an empty gradient.
    glass->setFrame({20, 100, 0, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(gradient(*glass).frame().size, (ui::Size{0, 0}));
}

} // namespace
