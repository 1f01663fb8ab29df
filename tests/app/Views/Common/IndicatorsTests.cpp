/*
 * Drives three small widgets on a manual clock and reads their layers directly: the sweeping scan
 * band, the progress bar and the status dot. The scan tests step time one display frame at a time
 * and count the timers that fire, which shows whether the view's display link is running, doubled
 * or gone. The progress and status tests need no clock; they set a value and compare frames,
 * colours and radii with a table of cases.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitFixture.h"
#include "Constants/AppColors.h"
#include "Views/Common/NeonProgressView.h"
#include "Views/Common/ScanLineView.h"
#include "Views/Common/StatusIndicator.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/layers/GradientLayer.h"

namespace {

class IndicatorsTest : public kittest::KitFixture {
protected:
    // Steps the clock one display frame and answers how many timers fired.
    std::size_t framesFired() {
        // Nothing else moves the clock here, so one step of exactly one frame interval makes a
        // running link due once. Two links would show up as a count of two.
        clock->set(clock->now() + core::DisplayLink::frameInterval);
        return core::RunLoop::main().runPending();
    }
    // The cast is unchecked and front() needs a sublayer to exist, so this holds only while the
    // gradient is the view's first sublayer.
    static const ui::GradientLayer& band(const ScanLineView& view) {
        return static_cast<const ui::GradientLayer&>(*view.layer().sublayers().front());
    }
};

TEST_F(IndicatorsTest, ScanBandIsThreeViewsTallCentredOnTheViewAfterLayout) {
    auto scan = place(std::make_shared<ScanLineView>(), {0, 0, 390, 100});
    EXPECT_FALSE(scan->isUserInteractionEnabled());
    const ui::GradientLayer& layer = band(*scan);
    // Three times the height of 100 is 300, and centring that on y 50 puts the top at 50 - 150 =
    // -100.
    EXPECT_EQ(layer.frame(), (ui::Rect{0, -100, 390, 300}));
    EXPECT_EQ(layer.position().y, 50);
    EXPECT_EQ(layer.locations(), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(layer.colors().at(1), AppColors::cyberCyan().withAlphaComponent(0.1));
    EXPECT_TRUE(scan->isAnimating());
}

TEST_F(IndicatorsTest, ScanBandRunsOnExactlyOneLinkAndSweepsDown) {
    auto scan = place(std::make_shared<ScanLineView>(), {0, 0, 390, 100});
    // Two more layout passes must not start further links, which the count of one below proves.
    scan->setNeedsLayout();
    window->layoutIfNeeded();
    scan->setNeedsLayout();
    window->layoutIfNeeded();
    const double before = band(*scan).position().y;
    EXPECT_EQ(framesFired(), 1u);
    const double step = band(*scan).position().y - before;
    EXPECT_GT(step, 0);
    // The band leaves below the view and comes back in from above.
    advance(ScanLineView::sweepDuration);
    // The position is the band's centre and half its height is 150. At -150 its lower edge touches
    // the view's top, and at 250 its upper edge touches the view's bottom at 100.
    EXPECT_GE(band(*scan).position().y, -150);
    EXPECT_LE(band(*scan).position().y, 250);

    scan->stopAnimation();
    EXPECT_FALSE(scan->isAnimating());
    EXPECT_EQ(framesFired(), 0u);
}

TEST_F(IndicatorsTest, ScanLinkStopsWhenTheViewLeavesItsWindowAndNeverKeepsItAlive) {
    // Layout without a window still sizes the band but must not start the link.
    auto detached = std::make_shared<ScanLineView>(ui::Rect{0, 0, 390, 100});
    detached->setNeedsLayout();
    detached->layoutIfNeeded();
    EXPECT_EQ(band(*detached).frame(), (ui::Rect{0, -100, 390, 300}));
    EXPECT_FALSE(detached->isAnimating());

    auto scan = place(std::make_shared<ScanLineView>(), {0, 0, 390, 100});
    std::weak_ptr<ScanLineView> weak = scan;
    scan->removeFromSuperview();
    EXPECT_FALSE(scan->isAnimating());
    EXPECT_EQ(framesFired(), 0u);

    window->addSubview(scan);
    window->layoutIfNeeded();
    EXPECT_TRUE(scan->isAnimating());
    scan->removeFromSuperview();
    // This drops the last reference the test holds, so the weak pointer expires only if neither
    // window nor link still owns the view.
    scan.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(framesFired(), 0u);
    // Stronger than the count of zero above, which only says that no timer was due: here none is
    // scheduled at all.
    EXPECT_FALSE(core::RunLoop::main().nextTimerTime());
}

TEST_F(IndicatorsTest, ProgressFillFollowsTheClampedFraction) {
    struct Case {
        double progress;
        double fillWidth;
    };
    // The getter gives back the raw value while the fill is clamped: 1.7 stays 1.7 but fills 200
    // of 200 points, and -0.2 fills none.
    const Case cases[] = {{0.5, 100}, {-0.2, 0}, {1.7, 200}, {0, 0}, {1, 200}};
    auto bar = place(std::make_shared<NeonProgressView>(), {20, 100, 200, 4});
    const ui::Layer& track = *bar->layer().sublayers().at(0);
    const auto& fill = static_cast<const ui::GradientLayer&>(*bar->layer().sublayers().at(1));
    for (const Case& c : cases) {
        bar->setProgress(c.progress);
        EXPECT_EQ(bar->progress(), c.progress);
        EXPECT_EQ(fill.frame(), (ui::Rect{0, 0, c.fillWidth, 4})) << c.progress;
    }
    EXPECT_EQ(track.frame(), (ui::Rect{0, 0, 200, 4}));
    // The radius is half the bar's height, 4 / 2 here and 8 / 2 after the resize below.
    EXPECT_EQ(fill.cornerRadius(), 2);

    bar->setFrame({20, 100, 200, 8});
    window->layoutIfNeeded();
    EXPECT_EQ(track.cornerRadius(), 4);
    EXPECT_EQ(fill.cornerRadius(), 4);
    EXPECT_EQ(fill.colors(),
              (std::vector<ui::Color>{AppColors::cyberCyan().withAlphaComponent(0.5), AppColors::cyberCyan()}));

    bar->setProgressColor(AppColors::neonGreen());
    EXPECT_EQ(fill.colors().back(), AppColors::neonGreen());
}

TEST_F(IndicatorsTest, StatusDotTakesTheColourOfItsState) {
    StatusIndicator dot;
    EXPECT_EQ(dot.intrinsicContentSize(), (ui::Size{8, 8}));
    EXPECT_EQ(dot.status(), StatusIndicator::Status::offline);
    struct Case {
        StatusIndicator::Status status;
        const ui::Color& color;
    };
    const Case cases[] = {
        {StatusIndicator::Status::offline, AppColors::textTertiary()},
        {StatusIndicator::Status::busy, AppColors::danger()},
        {StatusIndicator::Status::online, AppColors::neonGreen()},
    };
    for (const Case& c : cases) {
        dot.setStatus(c.status);
        EXPECT_EQ(dot.backgroundColor(), c.color);
        EXPECT_EQ(dot.layer().shadowColor(), c.color);
        EXPECT_EQ(dot.layer().shadowRadius(), 4);
        EXPECT_EQ(dot.layer().shadowOpacity(), 0.8);
    }
    // No frame is set and no layout is run in this test, so the radius, half of the intrinsic 8,
    // has to be in place without them.
    EXPECT_EQ(dot.layer().cornerRadius(), 4);
}

} // namespace
