/*
 * Checks the values that views are styled with: colours, affine transforms and blur effects.
 * Colour tests resolve dynamic colours against an interface style and compare components,
 * transform tests push points through matrices whose order of application matters, and the last
 * test checks how a VisualEffectView keeps its effect and sizes its content view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/views/VisualEffectView.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

TEST(ViewAppearanceTest, HexColoursAreRgb) {
    EXPECT_EQ(Color::fromHex(0xFF8000), Color(1, 128 / 255.0, 0));
    // Three different small bytes would expose swapped channels or a lost leading zero.
    EXPECT_EQ(Color::fromHex(0x0A0B0C, 0.5), Color(10 / 255.0, 11 / 255.0, 12 / 255.0, 0.5));
}

TEST(ViewAppearanceTest, SystemColoursResolvePerStyleAndFixedColoursDoNot) {
    EXPECT_TRUE(Color::systemBackground().isDynamic());
    EXPECT_EQ(Color::systemBackground().resolved(UserInterfaceStyle::Light), Color(1, 1, 1));
    EXPECT_EQ(Color::systemBackground().resolved(UserInterfaceStyle::Dark), Color(0, 0, 0));
    // An unspecified style resolves the label to black, the same value it has in the light style.
    EXPECT_EQ(Color::label().resolved(UserInterfaceStyle::Unspecified), Color(0, 0, 0));
    EXPECT_NE(Color::systemBlue().resolved(UserInterfaceStyle::Light),
              Color::systemBlue().resolved(UserInterfaceStyle::Dark));
    // Changing alpha keeps the colour dynamic: the new alpha holds after resolving, while the
    // components still depend on the style.
    const Color faded = Color::secondaryLabel().withAlphaComponent(0.3);
    EXPECT_EQ(faded.resolved(UserInterfaceStyle::Dark).alpha(), 0.3);
    EXPECT_TRUE(faded.isDynamic());
    EXPECT_FALSE(Color::white().isDynamic());
    EXPECT_EQ(Color::white().resolved(UserInterfaceStyle::Dark), Color::white());
    EXPECT_EQ(Color(2, -1, 0.5, 3), Color(1, 0, 0.5, 1)) << "components are clamped";
}

TEST(ViewAppearanceTest, AffineTransformsComposeAndInvert) {
    const AffineTransform scale = AffineTransform::makeScale(2, 3);
    const AffineTransform move = AffineTransform::makeTranslation(10, 0);
    // (1, 1) scales to (2, 3) and then moves to (12, 3). In the other order it moves to (11, 1)
    // and scales to (22, 3).
    EXPECT_EQ(scale.concatenating(move).apply(Point{1, 1}), (Point{12, 3})) << "scale first, then move";
    EXPECT_EQ(move.concatenating(scale).apply(Point{1, 1}), (Point{22, 3}));
    EXPECT_EQ(move.scaledBy(2, 3).apply(Point{1, 1}), (Point{12, 3})) << "scaledBy applies before the receiver";

    // Rotation, mirroring and translation are combined so that an inverse with a wrong sign or
    // order misses the starting point.
    const AffineTransform mixed = AffineTransform::makeRotation(0.7).scaledBy(1, -1).translatedBy(4, -2);
    const Point p{3, 5};
    const Point back = mixed.inverted().apply(mixed.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
    const AffineTransform singular = AffineTransform::makeScale(0, 1);
    EXPECT_FALSE(singular.isInvertible());
    // A transform without an inverse is returned unchanged, so callers must ask isInvertible to
    // tell the two outcomes apart.
    EXPECT_EQ(singular.inverted(), singular);

    const AffineTransform flip = AffineTransform::makeScale(1, -1);
    EXPECT_NEAR(flip.scaleY(), -1, 1e-12);
    EXPECT_NEAR(flip.rotation(), 0, 1e-12);
    // Blending matrix entries would average 1 and -1 to 0 and collapse the shape half-way. The
    // angle has to be blended instead, and abs accepts a half turn taken in either direction.
    const AffineTransform half = AffineTransform{}.interpolated(AffineTransform::makeRotation(std::numbers::pi), 0.5);
    EXPECT_NEAR(half.scaleX(), 1, 1e-9) << "a turning transform stays rigid half-way";
    EXPECT_NEAR(std::abs(half.rotation()), std::numbers::pi / 2, 1e-9);
}

class VisualEffectViewTest : public testsupport::ManualClockTest {};

TEST_F(VisualEffectViewTest, HoldsItsMaterialAndAContentViewThatFillsIt) {
    VisualEffectView blur(BlurEffect{BlurStyle::SystemUltraThinMaterialDark});
    // The numeric values are pinned, so inserting or reordering styles in the enum fails here.
    EXPECT_EQ(static_cast<int>(blur.effect()->style), 16);
    EXPECT_EQ(static_cast<int>(BlurStyle::SystemChromeMaterialDark), 20);
    ASSERT_EQ(blur.subviews().size(), 1u);
    EXPECT_EQ(blur.subviews()[0].get(), &blur.contentView());
    blur.setFrame({0, 0, 120, 80});
    // Layout is run by hand after the frame changes, and the content view is then expected to
    // match the bounds.
    blur.layoutSubviews();
    EXPECT_EQ(blur.contentView().frame(), (Rect{0, 0, 120, 80}));
    const BlurEffect thin{BlurStyle::SystemUltraThinMaterialDark}, chrome{BlurStyle::SystemChromeMaterialDark};
    EXPECT_LT(thin.blurRadius(), chrome.blurRadius());
    EXPECT_EQ(thin.tint(UserInterfaceStyle::Light), thin.tint(UserInterfaceStyle::Dark))
        << "a dark material stays dark";
    blur.setEffect(std::nullopt);
    EXPECT_FALSE(blur.effect());
}

} // namespace
