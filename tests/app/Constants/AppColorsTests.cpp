/*
 * Pins down the app's colours, colour lookups, derived shades and fonts. Colours are compared in
 * two ways: by value, and by address where two names must give the very same object. The lookup
 * tests concentrate on the edges, such as unknown names and levels just outside the range, which
 * give the clear colour. The shade tests use inputs simple enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Utils/ColorHelpers.h"

TEST(AppColorsTest, NamedColoursAndSharedObjects) {
    EXPECT_EQ(hexString(AppColors::primary()), "#60A0FF");
    EXPECT_EQ(hexString(AppColors::gradientPrimaryStart()), "#1677FF");
    EXPECT_EQ(hexString(AppColors::background()), "#0A0E17");
    // A colour that is not opaque is written with eight digits, alpha first: 80 here is 128 of
    // 255, about one half.
    EXPECT_EQ(hexString(AppColors::scrim()), "#80000000");
    EXPECT_EQ(&AppColors::primary(), &AppColors::primary()) << "made once";

    // Second names are the other colour's object itself; equal texts are separate objects.
    EXPECT_EQ(&AppColors::success(), &AppColors::accentGreen());
    EXPECT_EQ(&AppColors::cyberCyan(), &AppColors::primary());
    EXPECT_EQ(&AppColors::darkSurface(), &AppColors::surface());
    EXPECT_EQ(&AppColors::glowCyan(), &AppColors::glowBlue());
    // These two match in value but, as the next check shows, are separate objects, so changing one
    // leaves the other as it was.
    EXPECT_EQ(AppColors::error(), AppColors::accentPink());
    EXPECT_NE(&AppColors::error(), &AppColors::accentPink());
    EXPECT_EQ(&AppColors::primaryText(), &AppColors::textPrimary());

    EXPECT_DOUBLE_EQ(AppColors::glowCyan().alpha(), 0.6);
    EXPECT_DOUBLE_EQ(AppColors::glowPurple().alpha(), 0.6);
    // The glow is translucent, so alpha is set to 1 first to get the short six-digit text.
    EXPECT_EQ(hexString(AppColors::glowGreen().withAlphaComponent(1)), "#00B42A");
}

TEST(AppColorsTest, Lookups) {
    struct AuthCase {
        const char* name;
        const ui::Color* expected;
    };
    const ui::Color clear = ui::Color::clear();
    // Letter case does not matter, but the name has to match in full: "gold " with its trailing
    // space falls through to clear, as do unknown and empty names.
    const AuthCase authCases[] = {
        {"gold", &AppColors::authGold()},
        {"GOLD", &AppColors::authGold()},
        {"Gold", &AppColors::authGold()},
        {"yellow", &AppColors::authYellow()},
        {"purple", &AppColors::authPurple()},
        {"red", &AppColors::authRed()},
        {"blue", &AppColors::authBlue()},
        {"gold ", &clear},
        {"none", &clear},
        {"", &clear},
    };
    // Compares by value, because the clear colour in the table is a local object and not the one
    // the lookup returns.
    for (const AuthCase& c : authCases) EXPECT_EQ(AppColors::getAuthColor(c.name), *c.expected) << '"' << c.name << '"';

    EXPECT_EQ(&AppColors::getVipColor(1), &AppColors::vipSilver());
    EXPECT_EQ(&AppColors::getVipColor(4), &AppColors::vipSupreme());
    // Levels run from 1 to 4; 0 and 5 are the nearest values outside.
    EXPECT_EQ(AppColors::getVipColor(0), clear);
    EXPECT_EQ(AppColors::getVipColor(5), clear);

    // With the first flag false, the second decides between pink and the tertiary text colour;
    // left out, it counts as false.
    EXPECT_EQ(&AppColors::getStatusColor(false, true), &AppColors::accentPink());
    EXPECT_EQ(&AppColors::getStatusColor(true), &AppColors::success());
    EXPECT_EQ(&AppColors::getStatusColor(false), &AppColors::textTertiary());
}

TEST(AppColorsTest, GlowAndLighterByHue) {
    const NeonGlow glow = neonGlow(ui::Color(0, 1, 0, 0.2));
    // The glow's alpha replaces the colour's own 0.2 and is not multiplied by it.
    EXPECT_DOUBLE_EQ(glow.color.alpha(), 0.8);
    EXPECT_DOUBLE_EQ(glow.blur, 10);
    EXPECT_DOUBLE_EQ(neonGlow(AppColors::primary(), 4).blur, 4);

    // White is already at full brightness and has no saturation to lose. Black stays black, so
    // brightness cannot be raised by a fixed amount.
    EXPECT_EQ(lighterByHue(ui::Color(1, 1, 1, 1)), ui::Color(1, 1, 1, 1));
    EXPECT_EQ(lighterByHue(ui::Color(0, 0, 0, 1)), ui::Color(0, 0, 0, 1));
    // Pure red at half brightness: saturation 1 → 0.5, brightness 0.5 → 0.65.
    const ui::Color shade = lighterByHue(ui::Color(0.5, 0, 0, 0.4));
    // With hue 0 the red channel equals the brightness, 0.65, and the other two are 0.65 × (1 −
    // 0.5) = 0.325. Alpha passes through unchanged.
    EXPECT_NEAR(shade.red(), 0.65, 1e-9);
    EXPECT_NEAR(shade.green(), 0.325, 1e-9);
    EXPECT_NEAR(shade.blue(), 0.325, 1e-9);
    EXPECT_DOUBLE_EQ(shade.alpha(), 0.4);
}

TEST(AppFontsTest, SevenSystemFontStyles) {
    struct Case {
        const ui::Font& font;
        double size;
        ui::FontWeight weight;
    };
    const Case cases[] = {
        {AppFonts::title(), 20, ui::FontWeight::Semibold},    {AppFonts::subtitle(), 16, ui::FontWeight::Medium},
        {AppFonts::body(), 14, ui::FontWeight::Regular},      {AppFonts::caption(), 12, ui::FontWeight::Regular},
        {AppFonts::small(), 10, ui::FontWeight::Regular},     {AppFonts::largeTitle(), 28, ui::FontWeight::Bold},
        {AppFonts::headline(), 17, ui::FontWeight::Semibold},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.font.pointSize(), c.size);
        EXPECT_EQ(c.font.weight(), c.weight);
    }
}
