/*
 * Checks font metrics, weights, digit widths and descriptions against the fonts installed on the
 * machine. Exact numbers depend on those fonts, so the tests mostly compare values with each other
 * or allow a small tolerance.
 */
#include <gtest/gtest.h>

#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextLayout.h"

using ui::Font;
using ui::FontWeight;

namespace {

TEST(FontTest, MetricsComeFromTheFontAndScaleWithSize) {
    const Font font = Font::systemFont(20);
    EXPECT_GT(font.ascender(), 10);
    EXPECT_LT(font.descender(), 0) << "the descender is negative, as on the phone";
    // The descender is negative, so subtracting it adds its depth: 18 and -5 would need a line
    // height of at least 23, less 0.01 for rounding.
    EXPECT_GE(font.lineHeight(), font.ascender() - font.descender() - 0.01);
    // The bound is 9 points, a little under half of the size of 20.
    EXPECT_GT(font.capHeight(), 0.5 * 20 * 0.9);
    EXPECT_LT(font.capHeight(), font.ascender());
    EXPECT_LT(font.xHeight(), font.capHeight());

    const Font doubled = font.withSize(40);
    EXPECT_NEAR(doubled.ascender(), 2 * font.ascender(), 0.1);
    EXPECT_NEAR(doubled.lineHeight(), 2 * font.lineHeight(), 0.1);
}

TEST(FontTest, HeavierWeightsSetWiderText) {
    const std::string text = "Quenvaro 电竞社交";
    const double regular = ui::TextLayout(text, Font::systemFont(17)).size().width;
    const double bold = ui::TextLayout(text, Font::systemFont(17, FontWeight::Bold)).size().width;
    EXPECT_GT(bold, regular);
    EXPECT_EQ(Font::boldSystemFont(17), Font::systemFont(17, FontWeight::Bold));
}

TEST(FontTest, MonospacedDigitsGiveEveryDigitTheSameAdvance) {
    const Font font = Font::monospacedDigitSystemFont(17);
    const double ones = ui::TextLayout("111111", font).size().width;
    const double zeros = ui::TextLayout("000000", font).size().width;
    // In proportional figures a 1 is often narrower than a 0; the tnum feature gives them equal
    // widths.
    EXPECT_NEAR(ones, zeros, 0.01);
    EXPECT_EQ(font.fontFeatures(), "tnum=1");
    EXPECT_TRUE(Font::systemFont(17).fontFeatures().empty());
}

TEST(FontTest, DescriptionNamesTheSystemFamilyAndWeight) {
    EXPECT_NE(Font::systemFont(14).pangoDescription().find("Noto Sans CJK SC"), std::string::npos);
    EXPECT_NE(Font::systemFont(14, FontWeight::Semibold).pangoDescription().find("Semi-Bold"), std::string::npos);
    EXPECT_NE(Font::monospacedSystemFont(14).pangoDescription().find("Mono"), std::string::npos);
    EXPECT_TRUE(Font::italicSystemFont(14).isItalic());
    // Negative sizes become 17 points.
    EXPECT_EQ(Font::systemFont(-3).pointSize(), 17) << "a size that is no size falls back to the default";
}

} // namespace
