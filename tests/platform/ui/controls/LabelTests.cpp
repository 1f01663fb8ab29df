/*
 * Checks how a label measures, wraps, truncates and shrinks its text. Each test builds its own
 * label outside any window, sets font and text, and reads the results back through its sizes,
 * isTruncated and drawnFontSize. The last two are read after setFrame, because they depend on the
 * room the label was given. Expected sizes come from font metrics and the label's own natural
 * width, not from fixed pixel counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/controls/Label.h"

namespace {

const std::string longText = "这是一段很长的说明文字，用来检查标签在不同行数限制下的换行和截断是否正确";

TEST(LabelTest, LineLimitsWrapAndTruncateTheTail) {
    ui::Label label;
    label.setFont(ui::Font::systemFont(15));
    label.setText(longText);
    const double line = std::ceil(ui::Font::systemFont(15).lineHeight());
    struct Case {
        int lines;
        int shownLines;
        bool truncated;
    } cases[] = {{1, 1, true}, {2, 2, true}, {3, 3, true}, {0, 0, false}};
    // Half a line of tolerance keeps neighbouring limits apart: a limit of 2 has to measure
    // between 1.5 and 2.5 lines. A limit of 0 means unlimited, so that case has just a lower bound
    // and must not truncate.
    for (const auto& c : cases) {
        label.setNumberOfLines(c.lines);
        const ui::Size size = label.intrinsicContentSizeForWidth(120);
        if (c.shownLines > 0) EXPECT_NEAR(size.height, c.shownLines * line, line * 0.5) << c.lines;
        else EXPECT_GT(size.height, 3 * line) << c.lines;
        label.setFrame({0, 0, 120, size.height});
        EXPECT_EQ(label.isTruncated(), c.truncated) << c.lines;
    }
}

TEST(LabelTest, PlainAndAttributedTextReplaceEachOther) {
    ui::Label label;
    ui::TextAttributes red;
    red.foregroundColor = ui::Color::redColor();
    label.setAttributedText(ui::AttributedString("¥99.00", red));
    EXPECT_EQ(label.text(), "¥99.00");
    label.setText("免费");
    EXPECT_EQ(label.attributedText()->string(), "免费");
    label.setText("");
    // Empty text leaves no attributed string at all, so callers have to test the result before
    // dereferencing it, and the size falls to zero.
    EXPECT_FALSE(label.attributedText());
    EXPECT_EQ(label.intrinsicContentSize(), (ui::Size{0, 0}));
}

TEST(LabelTest, ShrinksToFitOneLineDownToItsMinimumScale) {
    ui::Label label;
    label.setFont(ui::Font::systemFont(20));
    label.setText("12,345,678 金币");
    const double natural = label.intrinsicContentSize().width;
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.5);
    // At three quarters of the natural width a 20 point font has to come down to about 15, and
    // 15.5 leaves a little slack. At a fifth it would need 4 points, but the minimum scale stops
    // it at 20 * 0.5 = 10.
    struct Case {
        double width;
        double minSize, maxSize;
    } cases[] = {{natural + 10, 20, 20}, {natural * 0.75, 10, 15.5}, {natural * 0.2, 10, 10}};
    for (const auto& c : cases) {
        label.setFrame({0, 0, c.width, 30});
        EXPECT_GE(label.drawnFontSize(), c.minSize) << c.width;
        EXPECT_LE(label.drawnFontSize(), c.maxSize) << c.width;
    }
}

TEST(LabelTest, AnUnlimitedLabelShrinksFirstAndWrapsOnlyPastItsMinimum) {
    ui::Label label;
    label.setFont(ui::Font::systemFont(20));
    label.setText("-¥1234567890.00");
    const double natural = label.intrinsicContentSize().width;
    const double line = std::ceil(ui::Font::systemFont(20).lineHeight());
    const double smallestLine = std::ceil(ui::Font::systemFont(10).lineHeight());
    label.setNumberOfLines(0);
    label.setLineBreakMode(ui::LineBreakMode::ByCharWrapping);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.5);
    // At 0.3 of the natural width one line would need about 6 points, below the floor of 10, so
    // the text stays at 10 and wraps.
    struct Case {
        double width;
        double minSize, maxSize;
        bool wraps;
    } cases[] = {{natural + 10, 20, 20, false}, {natural * 0.75, 10, 15.5, false}, {natural * 0.3, 10, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const ui::Size size = label.intrinsicContentSizeForWidth(c.width);
        label.setFrame({0, 0, c.width, size.height});
        EXPECT_GE(label.drawnFontSize(), c.minSize);
        EXPECT_LE(label.drawnFontSize(), c.maxSize);
        EXPECT_FALSE(label.isTruncated()) << "every digit is shown";
        // The wrapped text is drawn at 10 points, so its height is compared with a line of that
        // size; more than 1.5 of them means at least two lines.
        if (c.wraps)
            EXPECT_GT(size.height, smallestLine * 1.5) << "past the minimum the figure wraps and the label grows";
        else EXPECT_LE(size.height, line) << "one line while shrinking is enough";
    }
    label.setNumberOfLines(2);
    label.setFrame({0, 0, natural * 0.75, 2 * line});
    EXPECT_EQ(label.drawnFontSize(), 20) << "a label of a fixed number of lines wraps without shrinking";
}

} // namespace
