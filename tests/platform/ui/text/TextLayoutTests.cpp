/*
 * Lays out and draws text, then checks it from two sides: the numbers TextLayout reports and the
 * pixels drawing leaves behind. Measuring tests set a line limit, a break mode or a width and
 * compare sizes, line counts and baselines with the font's metrics. Drawing tests hand a layout
 * and a rect to a GraphicsContext, read its pixels back and compare positions in pixels, which are
 * points times the context's scale. The last test turns to AttributedString, whose ranges count
 * characters rather than bytes.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"

using ui::AttributedString;
using ui::Color;
using ui::Font;
using ui::LineBreakMode;
using ui::TextLayout;

namespace {

// Has no spaces, so a wrapped line must break between characters or after punctuation. It must
// stay long enough to need more than three lines at width 150, or the truncation cases stop
// truncating.
const std::string longChinese =
    "电竞社交平台为玩家提供社区动态、直播、赛事和组队服务，欢迎加入我们一起畅玩各种游戏，结识志同道合的朋友。";

// Bounding box of drawn pixels, with inclusive edges. It starts inside out, so the first inked
// pixel sets all four edges, and maxX stays -1 when nothing was drawn.
struct Ink {
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    bool any() const { return maxX >= 0; }
};

// The alpha threshold of 40 leaves out faint antialiased fringes, which would otherwise widen the
// box by a pixel or so.
Ink inkOf(const ui::PixelBuffer& pixels) {
    Ink ink;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, y).a > 40) {
                ink.minX = std::min(ink.minX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxX = std::max(ink.maxX, x);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

TEST(TextLayoutTest, WrapsToTheWidthItIsGiven) {
    TextLayout layout(longChinese, Font::systemFont(15));
    layout.setNumberOfLines(0);
    // Without a width limit the text stays on one line even though any number of lines is allowed.
    // Its height is the base for the comparisons below.
    const ui::Size oneLine = layout.sizeThatFits(std::nullopt);
    EXPECT_EQ(layout.lineCount(), 1);

    struct Case {
        double width;
    } cases[] = {{300}, {200}, {120}};
    double previousHeight = oneLine.height;
    for (const auto& c : cases) {
        const ui::Size size = layout.sizeThatFits(c.width);
        EXPECT_LE(size.width, c.width) << c.width;
        // Strictly greater than the height before, so neighbouring widths must differ enough to
        // add at least one line.
        EXPECT_GT(size.height, previousHeight) << "narrower text takes more lines at " << c.width;
        previousHeight = size.height;
    }
    EXPECT_EQ(layout.width(), std::nullopt) << "measuring leaves the layout's width alone";
}

TEST(TextLayoutTest, AWordBrokenAcrossLinesGetsNoHyphen) {
    const Font font = Font::systemFont(15);
    for (LineBreakMode mode : {LineBreakMode::ByCharWrapping, LineBreakMode::ByWordWrapping}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TextLayout one("x", font);
        const double letter = one.sizeThatFits(std::nullopt).width;
        // Room for exactly ten letters: twenty break into two lines of ten, unless a hyphen
        // takes a letter's place on the first.
        TextLayout word(std::string(20, 'x'), font);
        word.setNumberOfLines(0);
        word.setLineBreakMode(mode);
        TextLayout ten(std::string(10, 'x'), font);
        // The quarter letter absorbs rounding but cannot hold an eleventh letter. If a hyphen
        // pushed out the tenth, the lines would hold 9, 9 and 2 letters and the count would be
        // three.
        word.setWidth(ten.sizeThatFits(std::nullopt).width + letter / 4);
        EXPECT_EQ(word.lineCount(), 2);
    }
}

TEST(TextLayoutTest, LimitsLinesAndTruncatesTheTail) {
    const Font font = Font::systemFont(15);
    struct Case {
        int lines;
        LineBreakMode mode;
    } cases[] = {{1, LineBreakMode::ByTruncatingTail},
                 {2, LineBreakMode::ByTruncatingTail},
                 {3, LineBreakMode::ByTruncatingMiddle},
                 {2, LineBreakMode::ByWordWrapping},
                 {2, LineBreakMode::ByCharWrapping}};
    // The limit must hold in the wrapping modes too, not just in those that put an ellipsis in the
    // cut line.
    for (const auto& c : cases) {
        TextLayout layout(longChinese, font);
        layout.setLineBreakMode(c.mode);
        layout.setNumberOfLines(c.lines);
        layout.setWidth(150);
        EXPECT_EQ(layout.lineCount(), c.lines) << c.lines;
        EXPECT_TRUE(layout.isTruncated()) << c.lines;
        // lineCount is what remains after the limit, while totalLineCount is what the text would
        // need without it.
        EXPECT_GT(layout.totalLineCount(), c.lines);
        EXPECT_NEAR(layout.size().height, std::ceil(c.lines * font.lineHeight()), 1.5) << c.lines;
        EXPECT_LE(layout.size().width, 150);
    }

    // The limit is a ceiling, not a reservation: one character under a limit of two still reports
    // one line.
    TextLayout shortText("短", font);
    shortText.setNumberOfLines(2);
    shortText.setWidth(150);
    EXPECT_FALSE(shortText.isTruncated());
    EXPECT_EQ(shortText.lineCount(), 1);
}

TEST(TextLayoutTest, CutLinesAreNotDrawn) {
    TextLayout layout(longChinese, Font::systemFont(15), Color::black());
    layout.setLineBreakMode(LineBreakMode::ByWordWrapping);
    layout.setNumberOfLines(2);
    // The canvas is far taller than two lines at this size, so a third line drawn by mistake would
    // land on it and raise maxY.
    ui::GraphicsContext context(ui::Size{150, 200}, 1);
    context.drawText(layout, ui::Rect(0, 0, 150, 200));
    const Ink ink = inkOf(context.pixels());
    ASSERT_TRUE(ink.any());
    // At scale 1 pixels and points match, so the ink can be compared with the measured height
    // directly. The extra 1 allows for rounding.
    EXPECT_LE(ink.maxY, layout.sizeThatFits(150).height + 1);
}

TEST(TextLayoutTest, ChineseInkLiesInsideTheMeasuredFrame) {
    TextLayout layout("欢迎来到 Quenvaro 电竞社区", Font::systemFont(20, ui::FontWeight::Semibold), Color::white());
    layout.setNumberOfLines(0);
    const ui::Size size = layout.sizeThatFits(200);
    const double scale = 3;
    ui::GraphicsContext context(ui::Size{260, 160}, scale);
    // The frame sits away from the canvas edges, so ink spilling out to the left or top is
    // recorded instead of being cut off.
    const ui::Rect frame(30, 40, size.width, size.height);
    context.drawText(layout, frame);
    const Ink ink = inkOf(context.pixels());
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.minX, frame.minX() * scale - 1);
    EXPECT_GE(ink.minY, frame.minY() * scale);
    EXPECT_LE(ink.maxX, frame.maxX() * scale + 1);
    EXPECT_LE(ink.maxY, frame.maxY() * scale);
    // The ink fills most of the frame: nothing is measured far too large.
    EXPECT_GT(ink.maxX - ink.minX, 0.8 * size.width * scale);
    // inkOf ignores alpha up to 40, so this asks for exactly 0 just above the ink. The row exists
    // because minY is at least 40 * 3 = 120.
    EXPECT_EQ(context.pixels().pixel((ink.minX + ink.maxX) / 2, ink.minY - 2).a, 0);
}

TEST(TextLayoutTest, AlignsWithinTheRect) {
    struct Case {
        ui::TextAlignment alignment;
        double expectedCentre; // of the ink, as a fraction of the rect width
    } cases[] = {{ui::TextAlignment::Left, 0.1}, {ui::TextAlignment::Center, 0.5}, {ui::TextAlignment::Right, 0.9}};
    for (const auto& c : cases) {
        TextLayout layout("电竞", Font::systemFont(20));
        layout.setAlignment(c.alignment);
        ui::GraphicsContext context(ui::Size{200, 40}, 1);
        context.drawText(layout, ui::Rect(0, 0, 200, 40));
        const Ink ink = inkOf(context.pixels());
        ASSERT_TRUE(ink.any());
        EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, c.expectedCentre * 200, 12) << static_cast<int>(c.alignment);
    }
}

TEST(TextLayoutTest, RunsCarryTheirOwnColourAndStrikethrough) {
    ui::TextAttributes redPrice;
    redPrice.font = Font::systemFont(30);
    redPrice.foregroundColor = Color(1, 0, 0);
    ui::TextAttributes bluePence;
    bluePence.foregroundColor = Color(0, 0, 1);
    AttributedString text("¥29.90", redPrice);
    // The range is a start and a length in characters: 3 and 3 cover \".90\", leaving the first
    // three characters red.
    text.addAttributes(bluePence, {3, 3});
    TextLayout layout(text);
    ui::GraphicsContext context(ui::Size{200, 60}, 2);
    context.drawText(layout, ui::Rect(0, 0, 200, 60));
    const auto pixels = context.pixels();
    int red = 0, blue = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const auto p = pixels.pixel(x, y);
            // Partly covered edge pixels are skipped because they do not show a run's colour
            // clearly.
            if (p.a < 200) continue;
            if (p.r > 200 && p.b < 50) {
                ++red;
                // Layout width is in points and x in pixels, hence the factor 2. Red must stay out
                // of the last quarter, which belongs to the blue run.
                EXPECT_LT(x, layout.size().width * 2 * 0.75);
            }
            if (p.b > 200 && p.r < 50) ++blue;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);

    // The struck line runs through the blank between the two signs.
    ui::TextAttributes strike;
    strike.font = Font::systemFont(30);
    strike.strikethroughStyle = ui::UnderlineStyle::Single;
    AttributedString struck("¥  ¥", strike);
    TextLayout struckLayout(struck);
    ui::GraphicsContext struckContext(ui::Size{200, 60}, 1);
    struckContext.drawText(struckLayout, ui::Rect(0, 0, 200, 60));
    const auto s = struckContext.pixels();
    // The string is symmetric, so half its width falls in the blank. No glyph has ink there, and
    // opaque pixels in that column can come only from the strike line.
    const double gapX = struckLayout.size().width / 2;
    bool lineInGap = false;
    for (int y = 0; y < 60; ++y) lineInGap |= s.pixel(static_cast<int>(gapX), y).a > 100;
    EXPECT_TRUE(lineInGap);
}

TEST(TextLayoutTest, EmptyTextTakesNoRoomAndBaselinesFollowTheFont) {
    TextLayout empty("", Font::systemFont(17));
    // Empty text has no lines at all, not one blank line of the font's height.
    EXPECT_EQ(empty.size(), (ui::Size{0, 0}));
    EXPECT_EQ(empty.lineCount(), 0);
    EXPECT_FALSE(empty.isTruncated());

    // No width is set, so the second line comes from the newline alone.
    TextLayout two("第一行\n第二行", Font::systemFont(17));
    two.setNumberOfLines(0);
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_NEAR(two.firstBaseline(), Font::systemFont(17).ascender(), 1.0);
    EXPECT_NEAR(two.lastBaseline() - two.firstBaseline(), Font::systemFont(17).lineHeight(), 1.0);
}

TEST(AttributedStringTest, RangesCountCharactersAndRunsStayWhole) {
    ui::TextAttributes black;
    black.foregroundColor = Color::black();
    ui::TextAttributes kerned;
    kerned.kern = 2.0;
    AttributedString text("价格¥29", black);
    EXPECT_EQ(text.length(), 5u);
    text.addAttributes(kerned, {1, 2});
    // Attributes on characters 1 and 2 split the five characters into runs of 1, 2 and 2.
    ASSERT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.runs()[1].range, (AttributedString::Range{1, 2}));
    EXPECT_EQ(text.runs()[1].attributes.foregroundColor, Color::black()) << "adding keeps what was there";
    // Two Chinese characters take three bytes each in UTF-8, so character 2 starts at byte 6.
    EXPECT_EQ(text.byteOffset(2), 6u);
    // Setting replaces where adding merges: the empty attributes wipe both colour and kerning,
    // which makes the three runs equal.
    text.setAttributes({}, {0, 100});
    EXPECT_EQ(text.runs().size(), 1u) << "a range past the end is clamped and equal runs join";

    // 0xC3 opens a two-byte sequence, but \"!\" cannot continue it. Only the stray byte is
    // replaced and \"!\" survives, giving four characters.
    const std::string broken = std::string("ok") + static_cast<char>(0xC3) + "!";
    AttributedString repaired(broken);
    EXPECT_EQ(repaired.length(), 4u) << "broken UTF-8 becomes a replacement character";
    TextLayout layout(repaired);
    EXPECT_GT(layout.size().width, 0);
}

} // namespace
