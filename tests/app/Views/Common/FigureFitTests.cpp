/*
 * Checks how fitFigure() makes a label cope with a number too long for its row: it first draws the
 * text smaller, then wraps it. The fixture builds a fitted label and measures its height for a
 * given width, and the test compares the drawn font size and the line count with what a case
 * allows. Widths for the longer cases are measured from the text itself, so they do not depend on
 * fixed glyph sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KitFixture.h"
#include "Views/Common/FigureFit.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextLayout.h"
#include "support/LayoutCheck.h"

namespace {

class FigureFitTest : public kittest::KitFixture {
protected:
    // A figure in 16 pt bold, fitted, in a row `width` wide that grows as the label does.
    std::shared_ptr<ui::Label> figure(const std::string& text, double width) {
        auto label = std::make_shared<ui::Label>();
        label->setText(text);
        label->setFont(ui::Font::boldSystemFont(16));
        label->setTextColor(ui::Color::white());
        fitFigure(*label);
        // The height limit of 1e6 is effectively none, so the label reports all the height it
        // needs at this width, including wrapped lines.
        const double height = label->sizeThatFits({width, 1e6}).height;
        return place(label, {16, 100, width, height});
    }
    // The width of the text on one unwrapped line at the given bold size.
    static double widthOf(const std::string& text, double size) {
        return ui::TextLayout(text, ui::Font::boldSystemFont(size)).sizeThatFits(std::nullopt).width;
    }
};

TEST_F(FigureFitTest, AFigureShrinksNoSmallerThanTheSmallestSizeThenWrapsBetweenFigures) {
    const std::string record = "胜1234567890/负1234567890 · 1234567890分";
    struct Case {
        const char* name;
        std::string text;
        double width;
        double smallest, largest; // the size it is drawn at
        int lines;
    };
    const Case cases[] = {
        {"a figure that fits keeps its size", "¥12.00", 120, 16, 16, 1},
        {"a longer one is drawn smaller, on one line", "¥1234567.00", widthOf("¥1234567.00", 13), 10, 13.5, 1},
        // Two of its three figures would share a line if it broke anywhere: each stands whole.
        {"one too long at the smallest size wraps between its figures", record, widthOf(record, 10) / 2 + 4, 10, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = figure(c.text, c.width);
        EXPECT_GE(label->drawnFontSize(), c.smallest);
        EXPECT_LE(label->drawnFontSize(), c.largest);
        const double lineHeight = ui::Font::boldSystemFont(label->drawnFontSize()).lineHeight();
        // The line count is the label's height over the line height at the drawn size, rounded:
        // using the original 16 points would undercount lines of shrunken text.
        EXPECT_EQ(static_cast<int>(std::lround(label->bounds().size.height / lineHeight)), c.lines);
        for (const auto& f : testsupport::checkLayoutUnfiltered(*window)) ADD_FAILURE() << f.describe();
        // Removed so that the next case's layout check sees its own label alone.
        label->removeFromSuperview();
    }
}

} // namespace
