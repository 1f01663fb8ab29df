/*
 * Checks how a segmented control paints its selected segment, divides its width and answers taps.
 * The first test draws a control into a bitmap and samples one pixel per appearance. The second
 * adds a control to the fixture's window for each case, checks the segment rectangles, then taps
 * inside those same rectangles, so that layout and hit testing cannot drift apart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/views/View.h"
#include "support/ControlTestFixture.h"

namespace {

// The selected segment's own fill, a few points inside its rounded corner, in either appearance.
TEST(SegmentedControlTests, TheSelectedFillKeepsTheWhiteTitleReadableInTheDark) {
    struct Case {
        ui::UserInterfaceStyle style;
        ui::PixelBuffer::Rgba fill;
    };
    const Case cases[] = {
        {ui::UserInterfaceStyle::Light, {255, 255, 255, 255}},
        {ui::UserInterfaceStyle::Dark, {0x63, 0x63, 0x66, 255}},
    };
    for (const Case& c : cases) {
        auto control = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"一", "二"});
        control->setFrame({0, 0, 200, 32});
        control->setSelectedSegmentIndex(0);
        // The style is set on both the control and the drawing context, so the two agree on the
        // appearance when colours are resolved.
        control->setOverrideUserInterfaceStyle(c.style);
        ui::GraphicsContext context(control->bounds().size, 1);
        context.setUserInterfaceStyle(c.style);
        control->draw(context, control->bounds());
        EXPECT_EQ(context.pixels().pixel(6, 16), c.fill) << static_cast<int>(c.style);
    }
}

// Apportioned segments: a long title beside short ones gets the room it needs, the room left over
// is shared out, every segment stays tappable where it is drawn, and short of room all narrow alike.
class SegmentedControlTapTests : public testsupport::ControlTestFixture {};

TEST_F(SegmentedControlTapTests, ApportionedSegmentsGiveALongTitleItsRoom) {
    const std::vector<std::string> titles{"Swift", "Python", "JavaScript", "Go", "Java"};
    // Measures a title with the attributes of the selected state, so the room checked is what the
    // title needs when its segment is chosen.
    auto titleWidth = [](const ui::SegmentedControl& control, int index) {
        ui::TextLayout title(ui::AttributedString(control.titleForSegment(index),
                                                  control.titleTextAttributes(ui::ControlState::Selected)));
        return title.size().width;
    };
    struct Case {
        double width;
        bool apportions;
        bool longTitleFits;
    };
    // Five equal segments of a 350 point row get 70 points each, which is too little for the long
    // title. Sharing by content makes it fit, even in a row of 280.
    const Case cases[] = {
        {350, false, false},
        {350, true, true},
        {280, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.apportions ? " apportioned" : " equal"));
        auto control = add(std::make_shared<ui::SegmentedControl>(titles), {0, 100, c.width, 32});
        control->setApportionsSegmentWidthsByContent(c.apportions);
        // The running right edge: each segment has to start where the one before ended, so gaps
        // and overlaps both fail. The tolerance absorbs rounding from adding fractional widths.
        double x = 0;
        for (int i = 0; i < control->numberOfSegments(); ++i) {
            const ui::Rect segment = control->segmentRect(i);
            EXPECT_NEAR(segment.minX(), x, 1e-9) << "segments follow one another";
            x = segment.maxX();
        }
        EXPECT_NEAR(x, c.width, 1e-9) << "and fill the control";
        // The title needs 8 points to spare within its segment. Comparing with the expected flag
        // also makes the equal case prove that the title really does not fit there.
        EXPECT_EQ(titleWidth(*control, 2) <= control->segmentRect(2).width() - 8, c.longTitleFits);
        if (c.apportions) {
            EXPECT_GT(control->segmentRect(2).width(), control->segmentRect(3).width());
            EXPECT_LE(control->intrinsicContentSize().width, 350) << "five titles need less than the row";
        }

        // A tap lands on the segment drawn under the finger, near either of its edges.
        int changes = 0;
        control->addAction([&](ui::Control&) { ++changes; }, ui::ControlEvent::ValueChanged);
        for (int i = 0; i < control->numberOfSegments(); ++i) {
            const ui::Rect segment = control->segmentRect(i);
            for (const double x : {segment.minX() + 2, segment.maxX() - 2}) {
                // Clearing the selection makes the second tap on the same segment a change as
                // well. It is done from code and so adds nothing to the count, which ends at two
                // taps for each of five segments, 10 in all.
                control->setSelectedSegmentIndex(ui::SegmentedControl::noSegment);
                advance(1);
                dispatcher->tap(ui::Point{x, 116});
                EXPECT_EQ(control->selectedSegmentIndex(), i) << x;
            }
        }
        EXPECT_EQ(changes, 2 * control->numberOfSegments());
        // The next case puts its control in the same place, so this one has to leave the window or
        // it could still take part in the taps.
        control->removeFromSuperview();
    }
}

} // namespace
