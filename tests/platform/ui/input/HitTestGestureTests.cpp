/*
 * Drives touches through the fixture's dispatcher and checks which view is hit, which recognizer
 * fires and what the view or button underneath still receives. Handlers append to local logs or
 * counters, and the tests compare these after each gesture. Time moves only where a test advances
 * the clock or gives a drag a duration, so the gaps between steps decide whether two taps pair up
 * or a press counts as long. Counters run on through a test, so later expectations include earlier
 * gestures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/input/LongPressGestureRecognizer.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/input/SwipeGestureRecognizer.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/views/Responder.h"

namespace {

using testsupport::ControlTestFixture;
using State = ui::GestureRecognizerState;

// Records the touches that reach it.
class TouchLog : public ui::View, public ui::Responder {
public:
    // One word per callback in order of arrival, so a test can compare the whole sequence; it is
    // cleared between phases.
    std::vector<std::string> log;
    void touchesBegan(const std::vector<ui::Touch*>&, const ui::Event&) override { log.push_back("began"); }
    void touchesMoved(const std::vector<ui::Touch*>&, const ui::Event&) override { log.push_back("moved"); }
    void touchesEnded(const std::vector<ui::Touch*>&, const ui::Event&) override { log.push_back("ended"); }
    void touchesCancelled(const std::vector<ui::Touch*>&, const ui::Event&) override { log.push_back("cancelled"); }
};

// The reply can be flipped through answer while the recognizer stays attached, so one test covers
// both outcomes.
class ShouldReceive : public ui::GestureRecognizerDelegate {
public:
    bool answer = true;
    bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch&) override { return answer; }
};

class HitTestGestureTests : public ControlTestFixture {};

TEST_F(HitTestGestureTests, HitTestingHonoursTransformsVisibilityAndInteraction) {
    auto parent = add(std::make_shared<ui::View>(), {100, 100, 200, 200});
    auto child = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 20});
    parent->addSubview(child);
    // Rotated a quarter turn about its centre (50, 10): it now covers x 40...60, y -40...60.
    child->setTransform(ui::AffineTransform::makeRotation(std::numbers::pi / 2));
    // Points are in window coordinates, and the parent's origin is (100, 100). So (150, 150) is
    // (50, 50) in the parent, inside the turned child, while (190, 105) is (90, 5), covered only
    // before the turn. (150, 95) is (50, -5): the turned child reaches there, but it lies outside
    // the parent's bounds, so the hit goes to the window.
    struct Case {
        const char* name;
        ui::Point point;
        ui::View* expected;
    } cases[] = {
        {"inside the rotated shape", {150, 150}, child.get()},
        {"where it was before turning", {190, 105}, parent.get()},
        {"outside the parent", {150, 95}, window.get()},
    };
    for (const auto& c : cases) EXPECT_EQ(dispatcher->hitTest(c.point), c.expected) << c.name;

    struct Change {
        const char* name;
        std::function<void()> apply, undo;
    } changes[] = {
        {"hidden", [&] { child->setHidden(true); }, [&] { child->setHidden(false); }},
        {"nearly transparent", [&] { child->setAlpha(0.005); }, [&] { child->setAlpha(1); }},
        {"not interactive", [&] { child->setUserInteractionEnabled(false); },
         [&] { child->setUserInteractionEnabled(true); }},
        {"parent not interactive", [&] { parent->setUserInteractionEnabled(false); },
         [&] { parent->setUserInteractionEnabled(true); }},
    };
    // Each change is undone and the child hit again before the next one, so a failure points at a
    // single property and no change hides behind another.
    for (const auto& c : changes) {
        c.apply();
        EXPECT_NE(dispatcher->hitTest({150, 150}), child.get()) << c.name;
        c.undo();
        EXPECT_EQ(dispatcher->hitTest({150, 150}), child.get()) << c.name;
    }

    // A scaled parent maps touches into its children's coordinates.
    parent->setTransform(ui::AffineTransform::makeScale(2, 2));
    // Scaling by 2 about the centre (200, 200) makes the parent cover 0 to 400. Window (100, 100)
    // then maps to (50, 50) in the parent, on the child, and (300, 300) maps to (150, 150), past
    // the child's reach.
    EXPECT_EQ(dispatcher->hitTest({100, 100}), child.get());
    EXPECT_EQ(dispatcher->hitTest({300, 300}), parent.get());
}

TEST_F(HitTestGestureTests, TapCountAndCancellingTheViewsTouches) {
    auto view = add(std::make_shared<TouchLog>(), {0, 0, 200, 200});
    int doubles = 0;
    ui::Point where;
    // The handler runs once per recognized double tap, and the location it stores is that of the
    // second tap, (52, 60), not the first.
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& g) {
        EXPECT_EQ(g.state(), State::Ended);
        where = g.locationIn(view.get());
        ++doubles;
    });
    doubleTap->setNumberOfTapsRequired(2);
    view->addGestureRecognizer(doubleTap);

    dispatcher->tap(ui::Point{50, 60});
    // A first tap alone must not fire; the view has already seen it begin and end by the time the
    // second arrives.
    EXPECT_EQ(doubles, 0);
    advance(0.2);
    dispatcher->tap(ui::Point{52, 60});
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(where, (ui::Point{52, 60}));
    // The recognized second tap took the touch from the view.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended", "began", "cancelled"}));

    // Too slow: two single taps are no double tap.
    view->log.clear();
    advance(1);
    dispatcher->tap(ui::Point{50, 60});
    // Half a second is past the allowed gap, whereas the 0.2 seconds used above was within it.
    advance(0.5);
    drain();
    dispatcher->tap(ui::Point{50, 60});
    EXPECT_EQ(doubles, 1);

    // Without cancelling, the view sees its touch end normally.
    doubleTap->setCancelsTouchesInView(false);
    view->log.clear();
    // The last slow tap could still count as a first tap. Waiting a second lets it lapse, so the
    // next two taps make exactly one more double.
    advance(1);
    dispatcher->tap(ui::Point{50, 60});
    advance(0.1);
    dispatcher->tap(ui::Point{50, 60});
    EXPECT_EQ(doubles, 2);
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended", "began", "ended"}));
}

TEST_F(HitTestGestureTests, DelegateCanKeepTouchesFromRecognizerAndButtonsKeepTheirTaps) {
    auto background = add(std::make_shared<ui::View>(), {0, 0, 390, 844});
    auto button = std::make_shared<ui::Button>();
    button->setFrame({100, 100, 100, 44});
    background->addSubview(button);
    int taps = 0, presses = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; });
    auto delegate = std::make_shared<ShouldReceive>();
    tap->setDelegate(delegate);
    background->addGestureRecognizer(tap);
    button->addAction([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);

    // (20, 500) is on the background, well clear of the button, which spans x 100 to 200 and y 100
    // to 144.
    dispatcher->tap(ui::Point{20, 500});
    EXPECT_EQ(taps, 1);
    advance(1);
    dispatcher->tap(*button);
    // The recognizer sits on the button's superview, yet a tap on the button adds a press and
    // leaves taps at 1.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(presses, 1);
    advance(1);
    // The same point that counted before is now refused by the delegate, so taps stays at 1.
    delegate->answer = false;
    dispatcher->tap(ui::Point{20, 500});
    EXPECT_EQ(taps, 1);
}

TEST_F(HitTestGestureTests, PanFollowsTheFingerAndCancelsTheButtonUnderIt) {
    auto container = add(std::make_shared<ui::View>(), {0, 0, 390, 844});
    auto button = std::make_shared<ui::Button>();
    button->setFrame({0, 0, 390, 100});
    container->addSubview(button);
    std::vector<std::string> buttonLog;
    button->addAction([&](ui::Control&) { buttonLog.push_back("cancel"); }, ui::ControlEvent::TouchCancel);
    button->addAction([&](ui::Control&) { buttonLog.push_back("up"); }, ui::ControlEvent::TouchUpInside);
    std::vector<State> states;
    ui::Point translation, velocity;
    auto pan = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& g) {
        states.push_back(g.state());
        // The handler is passed the base type; the cast holds because this closure is given to a
        // pan recognizer only.
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        // Both values are overwritten on every callback, so after a drag they hold what the final
        // one, Ended, reported.
        translation = p.translationIn(container.get());
        velocity = p.velocityIn(container.get());
    });
    container->addGestureRecognizer(pan);

    // Small wobbles do not begin a pan.
    dispatcher->drag({50, 50}, {54, 50}, 2, 0.1);
    // Four points of travel stay below the pan's threshold, so the button keeps its touch and
    // reports a normal release.
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(buttonLog, (std::vector<std::string>{"up"}));

    buttonLog.clear();
    // The finger ends at y 90, still inside the 100-point-high button, so the cancel logged below
    // comes from the pan and not from leaving the button.
    dispatcher->drag({50, 50}, {50, 90}, 4, 0.4);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), State::Began);
    EXPECT_EQ(states.back(), State::Ended);
    // The full 40 points are reported, including the travel made before the pan was recognized.
    // Over 0.4 seconds that gives the velocity of 100 points a second.
    EXPECT_EQ(translation, (ui::Point{0, 40}));
    EXPECT_NEAR(velocity.y, 100, 1e-6);
    EXPECT_EQ(buttonLog, (std::vector<std::string>{"cancel"}));
}

TEST_F(HitTestGestureTests, SwipeDirectionsAndLongPressOnTheClock) {
    auto view = add(std::make_shared<ui::View>(), {0, 0, 390, 844});
    int lefts = 0;
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([&](ui::GestureRecognizer&) { ++lefts; });
    swipe->setDirection(ui::SwipeGestureRecognizer::Left);
    view->addGestureRecognizer(swipe);
    // lefts is the running total after the row, not the row's own count: it stays at 1 through the
    // three rejected drags and reaches 2 with the last.
    struct Case {
        ui::Point from, to;
        double duration;
        int lefts;
    } swipes[] = {
        {{300, 400}, {100, 400}, 0.2, 1}, // fast enough, leftwards
        {{100, 400}, {300, 400}, 0.2, 1}, // wrong way
        {{300, 400}, {100, 400}, 2.0, 1}, // too slow
        {{300, 400}, {200, 550}, 0.2, 1}, // mostly downwards
        {{300, 400}, {220, 420}, 0.2, 2}, // far enough, slightly slanted
    };
    for (const auto& s : swipes) {
        advance(1);
        dispatcher->drag(s.from, s.to, 5, s.duration);
        EXPECT_EQ(lefts, s.lefts) << s.from.x << "->" << s.to.x << "," << s.to.y;
    }
    // Removed so that the long press below is the only recognizer on the view.
    view->removeGestureRecognizer(swipe.get());

    std::vector<State> states;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(
        [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
    view->addGestureRecognizer(press);
    advance(1);
    dispatcher->touchBegan({100, 100});
    // The press is held for 0.4 seconds, then 0.6 in total, which brackets the required duration.
    // Began arrives with no touch event in between, so it has to come from the clock.
    advance(0.4);
    drain();
    EXPECT_TRUE(states.empty());
    advance(0.2);
    drain();
    EXPECT_EQ(states, (std::vector<State>{State::Began}));
    // Once the press has begun, moving 20 points reports Changed and does not end the gesture.
    dispatcher->touchMoved({120, 100});
    dispatcher->touchEnded({120, 100});
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Changed, State::Ended}));

    // Lifting early is no long press.
    states.clear();
    dispatcher->touchBegan({100, 100});
    advance(0.3);
    drain();
    dispatcher->touchEnded({100, 100});
    // Time runs well past the required duration after the finger has lifted, to show that no late
    // Began arrives.
    advance(1);
    drain();
    EXPECT_TRUE(states.empty());
}

} // namespace
