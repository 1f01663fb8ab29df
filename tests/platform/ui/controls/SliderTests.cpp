/*
 * Checks a slider's range, dragging and drawing. The fixture sets up a slider from 0 to 100 with
 * its thumb at 50 and collects the values sent with ValueChanged. Tests set values from code,
 * which must stay silent, or drag from the thumb's computed position, which must report. The
 * drawing test renders into a bitmap and samples a pixel on each side of the thumb and one on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/drawing/GraphicsContext.h"

namespace {

using testsupport::ControlTestFixture;
using ui::ControlEvent;

class SliderTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        slider = add(std::make_shared<ui::Slider>(), {20, 100, 328, 31});
        // The maximum goes first because setValue clamps to the range in force at that moment.
        slider->setMaximumValue(100);
        slider->setValue(50);
        slider->addAction([this](ui::Control& c) { reported.push_back(static_cast<ui::Slider&>(c).value()); },
                          ControlEvent::ValueChanged);
    }
    // The thumb's centre in window coordinates.
    ui::Point thumbCenter() const {
        const ui::Rect r = slider->thumbRect(slider->bounds(), slider->trackRect(slider->bounds()), slider->value());
        return slider->convertPointTo({r.midX(), r.midY()}, nullptr);
    }
    std::shared_ptr<ui::Slider> slider;
    std::vector<double> reported;
};

TEST_F(SliderTests, CodeKeepsTheValueInRangeAndReportsNothing) {
    struct Case {
        double set, expected;
    } cases[] = {{72.6, 72.6}, {-5, 0}, {140, 100}, {0, 0}, {100, 100}};
    for (const auto& c : cases) {
        slider->setValue(c.set, true);
        EXPECT_DOUBLE_EQ(slider->value(), c.expected) << c.set;
    }
    // Narrowing the range pulls the value in; a minimum above the maximum lifts the maximum.
    slider->setMaximumValue(40);
    EXPECT_DOUBLE_EQ(slider->value(), 40);
    // The minimum of 60 passes the maximum of 40, so the maximum rises to 60 as well and leaves 60
    // as the one value possible.
    slider->setMinimumValue(60);
    EXPECT_DOUBLE_EQ(slider->maximumValue(), 60);
    EXPECT_DOUBLE_EQ(slider->value(), 60);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SliderTests, DraggingTheThumbReportsContinuouslyOrOnceAtTheEnd) {
    const ui::Rect track = slider->trackRect(slider->bounds());
    // The thumb's centre cannot reach the ends of the track, so the whole range maps onto the
    // track's width less one thumb diameter.
    const double travel = track.size.width - ui::Slider::thumbDiameter;
    const ui::Point start = thumbCenter();
    // A quarter of the travel to the right is a quarter of the range up.
    dispatcher->drag(start, {start.x + travel / 4, start.y + 30}, 5);
    // 50 plus a quarter of 100 is 75. The 30 points of vertical movement in the drag must not
    // affect it, and each of the five steps sends one report.
    EXPECT_NEAR(slider->value(), 75, 1e-9);
    EXPECT_EQ(reported.size(), 5u);
    EXPECT_DOUBLE_EQ(reported.back(), slider->value());

    // Past the end it stops at the maximum.
    reported.clear();
    dispatcher->drag(thumbCenter(), {thumbCenter().x + 500, thumbCenter().y}, 4);
    EXPECT_DOUBLE_EQ(slider->value(), 100);

    reported.clear();
    slider->setContinuous(false);
    dispatcher->drag(thumbCenter(), {thumbCenter().x - travel / 2, thumbCenter().y}, 6);
    EXPECT_NEAR(slider->value(), 50, 1e-9);
    // With continuous reporting off, the six steps send a single report holding the final value:
    // half the travel down from 100 is 50.
    EXPECT_EQ(reported, (std::vector<double>{slider->value()}));

    // A touch on the track away from the thumb moves nothing.
    reported.clear();
    dispatcher->drag(slider->convertPointTo({track.maxX() - 5, track.midY()}, nullptr), {300, 115}, 3);
    EXPECT_NEAR(slider->value(), 50, 1e-9);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SliderTests, TracksAreDrawnInTheirTintsOnEitherSideOfTheThumb) {
    slider->setValue(50);
    slider->setMinimumTrackTintColor(ui::Color::redColor());
    slider->setMaximumTrackTintColor(ui::Color::blueColor());
    // At scale 1 a pixel equals a point, so x 10 and 318 lie near the two ends of the 328 point
    // slider and 164 is its middle, where the value 50 puts the thumb.
    ui::GraphicsContext context(slider->bounds().size, 1);
    slider->draw(context, slider->bounds());
    const auto pixels = context.pixels();
    const int y = static_cast<int>(slider->bounds().midY());
    EXPECT_EQ(pixels.pixel(10, y), (ui::PixelBuffer::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels.pixel(318, y), (ui::PixelBuffer::Rgba{0, 0, 255, 255}));
    // The thumb covers the middle.
    EXPECT_EQ(pixels.pixel(164, y), (ui::PixelBuffer::Rgba{255, 255, 255, 255}));
}

} // namespace
