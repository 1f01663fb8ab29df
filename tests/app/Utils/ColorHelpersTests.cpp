/*
 * Checks the colour helpers by value: parsing and writing hex texts, building from integers,
 * blending, and choosing between light and dark. Computed colours go through expectColor, which
 * allows for rounding in floating point, while the contrast test compares whole colours once per
 * appearance. The expected components are written as fractions of 255, so a hex pair can be
 * followed to its number.
 */
#include <gtest/gtest.h>

#include <string>

#include "Utils/ColorHelpers.h"

namespace {

// Components run from 0 to 1. A plain struct lets the expected colours be constants and be written
// inline in the tables.
struct Rgba {
    double red, green, blue, alpha;
};

// The tolerance of 1e-9 is far below one step of 1/255, so it forgives rounding but not a wrong
// digit. The context names the failing case, since a failure is reported at a line in here and not
// in the table.
void expectColor(const ui::Color& color, Rgba expected, const std::string& context) {
    EXPECT_NEAR(color.red(), expected.red, 1e-9) << context;
    EXPECT_NEAR(color.green(), expected.green, 1e-9) << context;
    EXPECT_NEAR(color.blue(), expected.blue, 1e-9) << context;
    EXPECT_NEAR(color.alpha(), expected.alpha, 1e-9) << context;
}

// The components of #1677FF: 0x16 is 22, 0x77 is 119 and 0xFF is 255.
constexpr Rgba brandBlue{22 / 255.0, 119 / 255.0, 1, 1};
constexpr Rgba opaqueWhite{1, 1, 1, 1};
constexpr Rgba opaqueBlack{0, 0, 0, 1};

TEST(ColorHelpersTest, ReadableTextIsBlackOrWhiteByContrast) {
    struct Case {
        const char* name;
        ui::Color background;
        ui::Color light;
        ui::Color dark;
    };
    // The two greys pin the switch from white to black text between 117 and 119. The dynamic
    // background is white in light and black in dark, so its text has to be black and then white.
    const Case cases[] = {
        {"white", ui::Color::white(), ui::Color::black(), ui::Color::black()},
        {"black", ui::Color::black(), ui::Color::white(), ui::Color::white()},
        {"a deep blue", colorWithHex("#0D5FD9"), ui::Color::white(), ui::Color::white()},
        {"a bright green", colorWithHex("#34C759"), ui::Color::black(), ui::Color::black()},
        {"mid grey just above the crossing", colorWithRGB(119, 119, 119), ui::Color::black(), ui::Color::black()},
        {"mid grey just below it", colorWithRGB(117, 117, 117), ui::Color::white(), ui::Color::white()},
        {"a dynamic colour, each appearance on its own", ui::Color::dynamic(ui::Color::white(), ui::Color::black()),
         ui::Color::black(), ui::Color::white()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text colour is resolved in both styles, even for a fixed background, where the two
        // results have to agree.
        const ui::Color text = readableTextColor(c.background);
        EXPECT_EQ(text.resolved(ui::UserInterfaceStyle::Light), c.light);
        EXPECT_EQ(text.resolved(ui::UserInterfaceStyle::Dark), c.dark);
    }
}

} // namespace

TEST(ColorHelpersTest, HexTextsByDigitCountAndPrefix) {
    struct Case {
        const char* text;
        Rgba expected;
    };
    // Eight digits carry alpha first, so #80000000 is black at 128/255. Three digits are each
    // doubled: #F80 reads as FF8800. The three Chinese characters count as three digits though
    // they take nine bytes, and with no digit to read they give black, not the white of a wrong
    // count. #12G456 stops at 0x12, and that 18 lands in the lowest place, blue.
    const Case cases[] = {
        {" #1677FF\n", brandBlue},
        {"0x1677ff", brandBlue},
        {"0X1677FF", brandBlue},
        {"1677FF", brandBlue},
        {"#FF1677FF", brandBlue},
        {"#80000000", {0, 0, 0, 128 / 255.0}},
        {"#F80", {1, 136 / 255.0, 0, 1}},
        {"#FF8800", {1, 136 / 255.0, 0, 1}},
        {"#abc", {0xAA / 255.0, 0xBB / 255.0, 0xCC / 255.0, 1}},
        // Wrong digit counts give opaque white.
        {"#12345", opaqueWhite},
        {"#1234567", opaqueWhite},
        {"#", opaqueWhite},
        {"", opaqueWhite},
        {"##123456", opaqueWhite},
        {"#123456789", opaqueWhite},
        {"#中文字", opaqueBlack},
        // Right count, bad digits: the number read so far.
        {"#GGGGGG", opaqueBlack},
        {"#12G456", {0, 0, 18 / 255.0, 1}},
    };
    for (const Case& c : cases) expectColor(colorWithHex(c.text), c.expected, c.text);
}

TEST(ColorHelpersTest, HexStringCutsTowardZeroAndDropsOpaqueAlpha) {
    struct Case {
        ui::Color color;
        const char* expected;
    };
    // A component of 0.5 gives 127.5, which is cut to 127, or 7F, and not rounded to 80. Alpha is
    // written, in front, only when the colour is not opaque.
    const Case cases[] = {
        {colorWithHex("#1677ff"), "#1677FF"},   {colorWithHex("#80000000"), "#80000000"},
        {colorWithHex("#FF1677FF"), "#1677FF"}, {ui::Color(0.5, 0.5, 0.5, 1), "#7F7F7F"},
        {ui::Color(1, 0, 0, 0.5), "#7FFF0000"}, {ui::Color::clear(), "#00000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexString(c.color), c.expected);
}

TEST(ColorHelpersTest, IntegerComponentsAreClamped) {
    // Out-of-range integers go to the nearest end, 300 to 255 and -5 to 0, instead of wrapping.
    // Alpha is a fraction, unlike the other three.
    expectColor(colorWithRGB(300, -5, 128), {1, 0, 128 / 255.0, 1}, "300, -5, 128");
    expectColor(colorWithRGB(0, 255, 0, 0.25), {0, 1, 0, 0.25}, "alpha passed on");
}

TEST(ColorHelpersTest, BlendingLighterAndDarker) {
    const ui::Color red(1, 0, 0, 1);
    const ui::Color blue(0, 0, 1, 0.5);
    expectColor(blended(red, blue, 2), {0, 0, 1, 0.5}, "ratio above 1 gives the other colour");
    expectColor(blended(red, blue, -1), {1, 0, 0, 1}, "ratio below 0 gives the receiver");
    // Alpha is mixed like the rest: halfway between 1 and 0.5 is 0.75.
    expectColor(blended(red, blue), {0.5, 0, 0.5, 0.75}, "default ratio mixes halfway, alpha too");
    expectColor(blended(blue, blue, 0.3), {0, 0, 1, 0.5}, "a colour blended with itself stays");

    // Lighter blends toward opaque white and darker toward opaque black, with the percentage over
    // 100 as the ratio. So 150 becomes 1.5, is clamped to 1 and gives plain white, and clear
    // darkened by 30 gains an alpha of 0.3.
    expectColor(lighter(ui::Color(0, 0, 0, 1)), {0.3, 0.3, 0.3, 1}, "lighter by the default 30");
    expectColor(darker(colorWithHex("#1677FF"), 100), opaqueBlack, "darker by 100");
    expectColor(lighter(blue, 150), opaqueWhite, "the ratio is clamped, not the percentage");
    expectColor(darker(ui::Color::clear()), {0, 0, 0, 0.3}, "transparent black moves toward opaque");
}

TEST(ColorHelpersTest, LightOrDarkByLuma) {
    // 128/255 is just above one half and 127/255 just below, so the limit lies between them. Clear
    // is dark for its black components, not for being transparent.
    EXPECT_TRUE(isLightColor(colorWithRGB(128, 128, 128)));
    EXPECT_FALSE(isLightColor(colorWithRGB(127, 127, 127)));
    EXPECT_TRUE(isLightColor(ui::Color(1, 1, 1, 1)));
    EXPECT_FALSE(isLightColor(ui::Color::clear()));
    EXPECT_TRUE(isLightColor(ui::Color(1, 1, 1, 0))) << "alpha plays no part";
}
