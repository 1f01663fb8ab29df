/*
 * Drives a scroll view with simulated touches, wheel deltas and a hand-advanced clock, then checks
 * where its content offset lands and which delegate calls came on the way. The fixture puts a 390
 * by 600 view with 3000 points of content at y = 100, so offsets run from 0 to 2400 unless a test
 * changes the sizes. Drags and animated moves only play out when a test calls advance, so an
 * expectation placed before that call sees the movement at its start. A shared log keeps the order
 * of the delegate calls, and several tests clear it midway to look at one phase alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/input/ScrollWheelRouter.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

using testsupport::ControlTestFixture;
using ui::Point;
using ui::Rect;
using ui::Size;

// Writes down every delegate call, with the offset it saw.
class ScrollLog : public ui::ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    int scrolls = 0;
    // While this is empty the log leaves the proposed resting point alone; once set, it replaces
    // the target at the end of each drag.
    std::optional<Point> redirectTo;
    void scrollViewDidScroll(ui::ScrollView&) override {
        ++scrolls;
        // A run of scroll calls becomes one entry, so the expected order does not depend on how
        // many steps a drag or animation took. The counter above still rises for each call.
        if (calls.empty() || calls.back() != "didScroll") calls.push_back("didScroll");
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("willBeginDragging"); }
    // The target comes in by reference, so assigning to it is how the delegate tells the scroll
    // view to rest somewhere else.
    void scrollViewWillEndDragging(ui::ScrollView&, Point, Point& target) override {
        calls.push_back("willEndDragging");
        if (redirectTo) target = *redirectTo;
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override {
        calls.push_back(willDecelerate ? "didEndDragging(decelerate)" : "didEndDragging(stop)");
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTests : public ControlTestFixture {
protected:
    // The base set-up must run first because it provides the window used here. Clearing the safe
    // area lets the content rest at offset 0 instead of at a negative inset, and the delegate goes
    // on last so that it hears nothing of the set-up.
    void SetUp() override {
        ControlTestFixture::SetUp();
        window->setScreenSafeAreaInsets({});
        scroll = add(std::make_shared<ui::ScrollView>(), {0, 100, 390, 600});
        scroll->setContentSize({390, 3000});
        log = std::make_shared<ScrollLog>();
        scroll->setDelegate(log);
    }
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ScrollLog> log;
};

TEST_F(ScrollViewTests, AFlingDragsThenDeceleratesOnTheClockWithTheDelegateInOrder) {
    // 200 points up in 0.2 s: the finger leaves at 1000 points per second.
    dispatcher->drag({200, 600}, {200, 400}, 10, 0.2);
    // The content follows the finger one to one: 600 - 400 = 200, with nothing taken off for the
    // distance at which a drag is recognised.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 200);
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_FALSE(scroll->verticalScrollIndicator().isHidden()) << "the indicator shows while the content moves";
    EXPECT_TRUE(scroll->horizontalScrollIndicator().isHidden()) << "nothing to show sideways";
    const std::vector<std::string> dragging{"willBeginDragging", "didScroll", "willEndDragging",
                                            "didEndDragging(decelerate)", "willBeginDecelerating"};
    EXPECT_EQ(log->calls, dragging);

    // A tenth of a second is enough to see the glide under way but not finished; the ten seconds
    // below let it run out.
    advance(0.1);
    const double partWay = scroll->contentOffset().y;
    EXPECT_GT(partWay, 200);
    advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_TRUE(scroll->verticalScrollIndicator().isHidden()) << "and hides at rest";
    // Decay at the normal rate carries the content v / (1000 ln(1/0.998)) further.
    const double expected = 200 + 1000 / (-1000 * std::log(ui::ScrollView::decelerationRateNormal));
    // With the 0.998 above, -1000 ln(0.998) is about 2.002, so a speed of 1000 adds about 499.5
    // points and the rest point is near 699.5. That is well short of the 2400 limit, so no edge
    // takes part in the result.
    EXPECT_NEAR(scroll->contentOffset().y, expected, 0.01);
    std::vector<std::string> all = dragging;
    // The scroll calls of both advances merge into one entry, because no other call comes between
    // them.
    all.insert(all.end(), {"didScroll", "didEndDecelerating"});
    EXPECT_EQ(log->calls, all);

    const int scrolls = log->scrolls;
    advance(5);
    EXPECT_EQ(log->scrolls, scrolls) << "nothing moves once at rest";

    // A finger touching down on moving content stops it where it is, without didEndDecelerating.
    dispatcher->drag({200, 600}, {200, 300}, 10, 0.2);
    advance(0.05);
    // Cleared while the content is still gliding, so the log holds only what the touch itself
    // causes.
    log->calls.clear();
    dispatcher->touchBegan({200, 400});
    EXPECT_FALSE(scroll->isDecelerating());
    const double stopped = scroll->contentOffset().y;
    // The finger stays down for two seconds and lifts where it landed, so neither the old glide
    // nor a new drag may move the content.
    advance(2);
    dispatcher->touchEnded({200, 400});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, stopped);
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(ScrollViewTests, SlowDragStopsWithoutDecelerationAndTheDelegateCanRetarget) {
    // Forty points in four seconds is only 10 points per second, too slow at release to start a
    // glide.
    dispatcher->drag({200, 600}, {200, 560}, 10, 4.0);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 40);
    EXPECT_EQ(log->calls.back(), "didEndDragging(stop)");
    EXPECT_FALSE(scroll->isDecelerating());

    log->calls.clear();
    // The same slow drag now ends in a deceleration, since the delegate's target of 500 differs
    // from the offset of 80 where the finger leaves the content. The target must therefore be read
    // before the view decides whether to decelerate.
    log->redirectTo = Point{0, 500};
    dispatcher->drag({200, 600}, {200, 560}, 10, 4.0);
    EXPECT_EQ(log->calls.back(), "willBeginDecelerating");
    advance(2);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 500);
    EXPECT_EQ(log->calls.back(), "didEndDecelerating");
}

// Each case pulls the content down 200 points from its top edge. Content of 300 points is shorter
// than the 600 point view, so it has no range of its own and moves only if vertical bouncing is
// asked for.
TEST_F(ScrollViewTests, EdgesRubberBandAndSpringBackOrHoldWhenBouncingIsOff) {
    struct Case {
        const char* name;
        Size content;
        bool bounces;
        bool alwaysBounceVertical;
        bool moves;
    } cases[] = {
        {"long content pulled past the top", {390, 3000}, true, false, true},
        {"short content bounces only when asked", {390, 300}, true, true, true},
        {"short content stays put by default", {390, 300}, true, false, false},
        {"no bouncing holds the edge", {390, 3000}, false, false, false},
    };
    for (const auto& c : cases) {
        scroll->setContentOffset({0, 0});
        scroll->setContentSize(c.content);
        scroll->setBounces(c.bounces);
        scroll->setAlwaysBounceVertical(c.alwaysBounceVertical);
        log->calls.clear();
        double lowest = 0;
        // Keeps the smallest offset seen, which is the deepest pull past the top. The final offset
        // could not show it, as it is back at 0 in all the cases.
        struct Watch : ui::ScrollViewDelegate {
            double* lowest;
            void scrollViewDidScroll(ui::ScrollView& s) override { *lowest = std::min(*lowest, s.contentOffset().y); }
        };
        auto watch = std::make_shared<Watch>();
        watch->lowest = &lowest;
        scroll->setDelegate(watch);
        dispatcher->drag({200, 300}, {200, 500}, 10, 0.5);
        if (c.moves) {
            // Followed one to one, the pull would reach -200. The two bounds ask for a clear
            // movement that stays short of that.
            EXPECT_LT(lowest, -20) << c.name;
            EXPECT_GT(lowest, -200) << c.name << ": resisted, not followed one to one";
            // The spring back to the edge counts as decelerating, so the flag is set once the
            // finger has left.
            EXPECT_TRUE(scroll->isDecelerating()) << c.name;
        } else {
            EXPECT_EQ(lowest, 0) << c.name;
        }
        advance(2);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0) << c.name;
        EXPECT_FALSE(scroll->isDecelerating()) << c.name;
    }
}

TEST_F(ScrollViewTests, PagingRestsOnWholePages) {
    // Four pages side by side, no taller than the view, leave only the horizontal axis to scroll.
    scroll->setContentSize({390 * 4, 600});
    scroll->setPagingEnabled(true);
    struct Case {
        const char* name;
        double fingerDx;
        double duration;
        double expectedPage;
    } cases[] = {
        {"a short slow drag falls back", -100, 4.0, 0}, {"past half a page slowly goes on", -250, 4.0, 1},
        {"a short fling goes on", -60, 0.05, 1},        {"a long fling still moves one page", -380, 0.05, 1},
        {"a fling back returns", 60, 0.05, -1},
    };
    for (const auto& c : cases) {
        // Starting on the second page leaves room to move both ways. The expected page counts from
        // here, so 1 means an offset of 780 and -1 means 0.
        scroll->setContentOffset({390, 0});
        // A finger moving left moves the content on, hence the negative distances. Half a page is
        // 195 points: a slow drag of 100 returns to 390 and one of 250 goes on to 780. Sixty
        // points in 0.05 s is a fling at 1200 points per second, which turns the page although the
        // distance is short.
        dispatcher->drag({200, 300}, {200 + c.fingerDx, 300}, 10, c.duration);
        advance(2);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 390 * (1 + c.expectedPage)) << c.name;
        // Settling on a page is reported as a deceleration even after a slow drag, which without
        // paging would simply stop.
        EXPECT_EQ(log->calls.back(), std::string("didEndDecelerating")) << c.name;
    }
}

TEST_F(ScrollViewTests, ProgrammaticScrollingAnimatesOnTheClockOrMovesAtOnce) {
    scroll->setContentOffset({0, 900}, true);
    // An animated call moves nothing by itself; the offset changes only as the clock advances.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    advance(0.15);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 900);
    advance(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 900);
    // The counter is needed here because the log merges the animation's steps into one entry.
    EXPECT_GT(log->scrolls, 3);
    EXPECT_EQ(log->calls.back(), "didEndScrollingAnimation");

    log->calls.clear();
    log->scrolls = 0;
    scroll->setContentOffset({0, 100}, false);
    // A move without animation reports exactly one scroll and no end of animation.
    EXPECT_EQ(log->scrolls, 1);
    EXPECT_EQ(log->calls, std::vector<std::string>{"didScroll"});

    struct Case {
        const char* name;
        Rect rect;
        double expectedY;
    } cases[] = {
        {"already visible", {0, 200, 10, 10}, 100},
        {"below: its bottom comes to the bottom edge", {0, 1000, 10, 50}, 450},
        {"above: its top comes to the top edge", {0, 20, 10, 50}, 20},
        {"beyond the end: clamped", {0, 2990, 10, 100}, 2400},
    };
    for (const auto& c : cases) {
        // At offset 100 the view shows 100 to 700. A rectangle ending at 1050 needs 1050 - 600 =
        // 450, and one ending at 3090 would need 2490, which is cut to the limit of 2400.
        scroll->setContentOffset({0, 100});
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.expectedY) << c.name;
    }
}

TEST_F(ScrollViewTests, AdjustedInsetFollowsTheSafeAreaByBehaviour) {
    window->setScreenSafeAreaInsets({47, 0, 34, 0});
    // Filling the window puts the view under both safe area insets, 47 at the top and 34 at the
    // bottom, and makes it 844 points high.
    scroll->setFrame(window->bounds());
    using Behavior = ui::ScrollViewContentInsetAdjustmentBehavior;
    struct Case {
        const char* name;
        Behavior behavior;
        Size content;
        ui::EdgeInsets expected;
    } cases[] = {
        {"automatic", Behavior::Automatic, {390, 300}, {57, 0, 34, 0}},
        {"scrollable axes, short content", Behavior::ScrollableAxes, {390, 300}, {10, 0, 0, 0}},
        {"scrollable axes, long content", Behavior::ScrollableAxes, {390, 3000}, {57, 0, 34, 0}},
        {"never", Behavior::Never, {390, 3000}, {10, 0, 0, 0}},
    };
    // The view's own inset stays in force under each behaviour, and the safe area is added to it
    // where the behaviour allows: 10 + 47 = 57 at the top.
    scroll->setContentInset({10, 0, 0, 0});
    for (const auto& c : cases) {
        scroll->setContentSize(c.content);
        scroll->setContentInsetAdjustmentBehavior(c.behavior);
        window->layoutIfNeeded();
        EXPECT_EQ(scroll->adjustedContentInset(), c.expected) << c.name;
        // Content resting at the top stays at the top as the inset changes.
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -c.expected.top) << c.name;
        // Long content with both insets ends at 3000 + 34 - 844 = 2190. Short content gives 300 +
        // 34 - 844 = -510, which lies above the resting top, so the maximum becomes -57 and
        // nothing scrolls.
        EXPECT_DOUBLE_EQ(scroll->maximumContentOffset().y,
                         std::max(-c.expected.top, c.content.height + c.expected.bottom - 844))
            << c.name;
    }
}

TEST_F(ScrollViewTests, ConstrainedContentSetsTheContentSize) {
    // The usual screen: a content view pinned to the scroll view's edges, as wide as it, holding
    // a column of blocks; or pinned to the content guide.
    for (bool useGuide : {false, true}) {
        auto screen = std::make_shared<ui::ScrollView>();
        window->addSubview(screen);
        auto content = std::make_shared<ui::View>();
        screen->addSubview(content);
        screen->snp().makeConstraints([&](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
        content->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            if (useGuide) make.edges.equalTo(screen->contentLayoutGuide().snp().edges);
            else make.edges.equalToSuperview();
            // The edges tie the content to the scrollable area, not to the visible one. The width
            // has to come from the scroll view itself, which also rules out sideways scrolling.
            make.width.equalTo(screen->snp().width);
        });
        std::shared_ptr<ui::View> previous;
        for (int i = 0; i < 4; ++i) {
            auto block = std::make_shared<ui::View>();
            content->addSubview(block);
            block->snp().makeConstraints([&](ui::ConstraintMaker& make) {
                if (previous) make.top.equalTo(previous->snp().bottom).offset(20);
                else make.top.equalToSuperview().offset(20);
                make.leading.trailing.equalToSuperview().inset(16);
                make.height.equalTo(300);
                // Only the last block reaches the bottom. This closes the chain from top to
                // bottom, which is what gives the content its height.
                if (i == 3) make.bottom.equalToSuperview().offset(-20);
            });
            previous = block;
        }
        window->layoutIfNeeded();
        EXPECT_EQ(screen->frame(), Rect(0, 0, 390, 844)) << useGuide;
        // Each block brings a gap of 20 and a height of 300, and a last gap of 20 follows: 4 * 320
        // + 20 = 1300.
        EXPECT_EQ(screen->contentSize(), Size(390, 4 * 320 + 20)) << useGuide;
        EXPECT_EQ(content->frame(), Rect(0, 0, 390, 1300)) << useGuide;

        // Scrolled, the content keeps its frame: the visible part moves.
        screen->setContentOffset({0, 300});
        window->layoutIfNeeded();
        EXPECT_EQ(content->frame(), Rect(0, 0, 390, 1300)) << useGuide;
        // The last block starts at 3 * 320 + 20 = 980 in the content, so with 300 points scrolled
        // away it stands at 680 in the window.
        EXPECT_EQ(previous->convertRectTo(previous->bounds(), nullptr).origin.y, 980 - 300) << useGuide;
        screen->removeFromSuperview();
    }
}

TEST_F(ScrollViewTests, KeyboardDismissModes) {
    using Mode = ui::ScrollViewKeyboardDismissMode;
    struct Case {
        const char* name;
        Mode mode;
        Point from, to;
        bool hidden;
    } cases[] = {
        {"none keeps it", Mode::None, {200, 300}, {200, 200}, false},
        {"on drag hides it at once", Mode::OnDrag, {200, 300}, {200, 250}, true},
        {"interactive keeps it for a drag above it", Mode::Interactive, {200, 300}, {200, 200}, false},
        {"interactive hides it when the finger lifts on it", Mode::Interactive, {200, 300}, {200, 700}, true},
    };
    auto field = add(std::make_shared<ui::TextField>(), {0, 0, 390, 40});
    for (const auto& c : cases) {
        // From the middle of the content a drag in either direction scrolls freely, without
        // meeting an edge.
        scroll->setContentOffset({0, 1000});
        scroll->setKeyboardDismissMode(c.mode);
        // After a case that keeps the keyboard the field is still first responder, and asking
        // again must succeed as well.
        ASSERT_TRUE(field->becomeFirstResponder()) << c.name;
        advance(0.5);
        ASSERT_TRUE(ui::Keyboard::shared().isVisible()) << c.name;
        dispatcher->drag(c.from, c.to, 10, 0.5);
        EXPECT_EQ(!ui::Keyboard::shared().isVisible(), c.hidden) << c.name;
        EXPECT_EQ(!field->isFirstResponder(), c.hidden) << c.name;
        // Lets any glide from this drag finish before the next case sets the offset.
        advance(3);
    }
}

// Nothing is expected after either removal: the test passes if the later touches and clock steps
// run without reaching the view that has gone.
TEST_F(ScrollViewTests, AScrollViewClosedDuringADragOrDecelerationIsLeftAlone) {
    dispatcher->touchBegan({200, 600});
    dispatcher->touchMoved({200, 550});
    ASSERT_TRUE(scroll->isDragging());
    scroll->removeFromSuperview();
    scroll.reset();
    advance(0.1);
    dispatcher->touchMoved({200, 500});
    dispatcher->touchEnded({200, 500});

    // The first half emptied the member, so the second half needs a new view. This one has no
    // delegate.
    scroll = add(std::make_shared<ui::ScrollView>(), {0, 100, 390, 600});
    scroll->setContentSize({390, 3000});
    dispatcher->drag({200, 600}, {200, 300}, 10, 0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    scroll->removeFromSuperview();
    scroll.reset();
    advance(2);
}

TEST_F(ScrollViewTests, DisabledScrollingIgnoresDragsAndTheWheel) {
    scroll->setScrollEnabled(false);
    dispatcher->drag({200, 600}, {200, 300});
    // A false result means the wheel was not used, which leaves the caller free to offer it
    // elsewhere.
    EXPECT_FALSE(scroll->scrollByWheel({0, 50}));
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    EXPECT_EQ(log->scrolls, 0);
}

TEST_F(ScrollViewTests, TheWheelReachesTheInnermostScrollViewThatCanMove) {
    // A horizontal strip inside the vertical page.
    auto strip = std::make_shared<ui::ScrollView>(Rect{0, 100, 390, 100});
    // The strip's content is as high as the strip, so it can move sideways only, by at most 1000 -
    // 390 = 610.
    strip->setContentSize({1000, 100});
    scroll->addSubview(strip);
    ui::ScrollWheelRouter router(*window);
    struct Case {
        const char* name;
        Point at;
        Size delta;
        Point page, strip;
    } cases[] = {
        {"sideways over the strip moves the strip", {100, 250}, {120, 0}, {0, 0}, {120, 0}},
        {"down over the strip moves the page", {100, 250}, {0, 80}, {0, 80}, {120, 0}},
        {"up past the top stops at the top", {100, 500}, {0, -500}, {0, 0}, {120, 0}},
        {"sideways past the strip's end stops there", {100, 250}, {2000, 0}, {0, 0}, {610, 0}},
        {"outside any scroll view nothing moves", {100, 20}, {0, 80}, {0, 0}, {610, 0}},
    };
    // The cases build on each other and must keep their order. The strip covers 200 to 300 in the
    // window while the page is at 0; scrolling the page by 80 lifts it to 120 to 220, so the third
    // case has to bring the page back before a point at 250 hits the strip again.
    for (const auto& c : cases) {
        router.scroll(c.at, c.delta);
        EXPECT_EQ(scroll->contentOffset(), c.page) << c.name;
        EXPECT_EQ(strip->contentOffset(), c.strip) << c.name;
    }
}

} // namespace
