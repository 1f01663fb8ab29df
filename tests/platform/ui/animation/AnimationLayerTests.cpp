/*
 * Runs keyed animations on bare layers against a manual clock and compares two views of the layer:
 * the model values that were set, and the presentation, which gives the values drawn at the
 * clock's present time. A test adds a BasicAnimation under a key, moves time with advance, and
 * checks the interpolated value by hand arithmetic. Stop callbacks write into locals captured by
 * reference, and drain is called after a removal or replacement before their results are read. The
 * later tests cover transactions, the lifetime of a layer and the global change counter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/Transaction.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

// Sets no timing curve, and the expected values below count on even pacing: a quarter of the way
// through 0 → 1 must draw 0.25.
BasicAnimation fade(double from, double to, double duration) {
    BasicAnimation a("opacity");
    a.fromValue = from;
    a.toValue = to;
    a.duration = duration;
    return a;
}

class AnimationLayerTest : public testsupport::ManualClockTest {};

TEST_F(AnimationLayerTest, PresentationOfAStillLayerIsTheLayerItself) {
    auto layer = Layer::make();
    EXPECT_EQ(layer->presentation().get(), layer.get());
    layer->add(fade(0, 1, 1), "fade");
    EXPECT_NE(layer->presentation().get(), layer.get());
    EXPECT_EQ(layer->opacity(), 1) << "an animation never touches the model";
}

// A key holds one animation at a time, so the newcomer pushes out the old one, which reports false
// halfway through its second.
TEST_F(AnimationLayerTest, AddingUnderAnExistingKeyReplacesAndStopsTheOldOne) {
    auto layer = Layer::make();
    std::vector<std::string> stops;
    BasicAnimation first = fade(0, 1, 1);
    first.didStop = [&](bool finished) { stops.push_back(finished ? "first finished" : "first stopped"); };
    BasicAnimation second = fade(1, 0.5, 1);
    second.didStop = [&](bool finished) { stops.push_back(finished ? "second finished" : "second stopped"); };
    layer->add(first, "pulse");
    advance(0.5);
    layer->add(second, "pulse");
    drain();
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"pulse"}));
    // The second animation starts from its own fromValue of 1 at the moment it is added. The first
    // had reached 0.5 by then, so a drawn value of 0.5 would mean it was still in effect.
    EXPECT_EQ(layer->presentation()->opacity(), 1);
    // The second animation's duration counts from its own start at 0.5 s, so it ends at 1.5 s, not
    // at 1 s.
    advance(1);
    EXPECT_EQ(stops, (std::vector<std::string>{"first stopped", "second finished"}));
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(AnimationLayerTest, RemovingByKeyOrAllStopsUnfinished) {
    auto layer = Layer::make();
    int stoppedUnfinished = 0;
    for (const char* key : {"a", "b", "c"}) {
        BasicAnimation a = fade(0, 1, 1);
        a.didStop = [&](bool finished) { stoppedUnfinished += finished ? 0 : 1; };
        layer->add(a, key);
    }
    layer->removeAnimation("b");
    // Removing an unknown key must leave the other animations alone and report nothing, or the
    // count of 3 below would not hold.
    layer->removeAnimation("missing");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(layer->animation("b"));
    layer->removeAllAnimations();
    drain();
    EXPECT_EQ(stoppedUnfinished, 3);
    // Passes the point where the animations would have ended by themselves, to show that a removed
    // one does not report again.
    advance(2);
    EXPECT_EQ(stoppedUnfinished, 3);
}

TEST_F(AnimationLayerTest, RepeatCountForeverKeepsCyclingAndFractionalCountsStopMidCycle) {
    auto layer = Layer::make();
    BasicAnimation spin("transform.rotation.z");
    spin.fromValue = 0.0;
    spin.toValue = std::numbers::pi; // half a turn per second
    spin.duration = 1;
    spin.repeatCount = Animation::repeatForever;
    layer->add(spin, "spin");
    // A hundred whole cycles drop out and leave a quarter of one, so the angle is 0.25 × π.
    advance(100.25);
    EXPECT_NEAR(layer->presentation()->transform().rotation(), std::numbers::pi / 4, 1e-9);
    EXPECT_TRUE(layer->hasRunningAnimationsInTree());

    auto twice = Layer::make();
    BasicAnimation blink = fade(0, 1, 1);
    blink.repeatCount = 1.5;
    bool finished = false;
    blink.didStop = [&](bool f) { finished = f; };
    twice->add(blink, "blink");
    // 1.25 s is a quarter into the second cycle, which starts over from 0. The count of 1.5 ends
    // the animation at 1.5 s.
    advance(1.25);
    EXPECT_NEAR(twice->presentation()->opacity(), 0.25, 1e-9);
    advance(0.25);
    EXPECT_TRUE(finished);
    // The last animated value was 0.5, so a drawn 1 shows that the finished animation is gone and
    // the model is back.
    EXPECT_EQ(twice->presentation()->opacity(), 1);
}

TEST_F(AnimationLayerTest, FillModesAndRemovalOnCompletion) {
    struct Case {
        const char* name;
        FillMode fill;
        bool removedOnCompletion;
        double beforeStart, afterEnd;
        bool keptAfterEnd;
    };
    // Model opacity 1, animation 0.2 → 0.6 starting 1 s after it is added, for 1 s.
    const Case cases[] = {
        {"removed", FillMode::Removed, true, 1, 1, false},
        {"forwards but removed", FillMode::Forwards, true, 1, 1, false},
        {"forwards and kept", FillMode::Forwards, false, 1, 0.6, true},
        {"backwards", FillMode::Backwards, true, 0.2, 1, false},
        {"both and kept", FillMode::Both, false, 0.2, 0.6, true},
    };
    // With t as the moment of adding, the animation runs from t + 1 to t + 2. The samples fall at
    // t + 0.5 before it, at t + 1.5 halfway through, where 0.2 + 0.5 × 0.4 = 0.4, and at t + 2.5
    // after it.
    for (const Case& c : cases) {
        auto layer = Layer::make();
        BasicAnimation a = fade(0.2, 0.6, 1);
        // beginTime is a point on the clock, not a delay. It has to be computed afresh because the
        // clock has moved on 2.5 s with each earlier case.
        a.beginTime = clock->now() + 1;
        a.fillMode = c.fill;
        a.isRemovedOnCompletion = c.removedOnCompletion;
        layer->add(a, "a");
        advance(0.5);
        EXPECT_NEAR(layer->presentation()->opacity(), c.beforeStart, 1e-9) << c.name;
        advance(1.0);
        EXPECT_NEAR(layer->presentation()->opacity(), 0.4, 1e-9) << c.name;
        advance(1.0);
        EXPECT_NEAR(layer->presentation()->opacity(), c.afterEnd, 1e-9) << c.name;
        EXPECT_EQ(layer->hasAnimations(), c.keptAfterEnd) << c.name;
        // An animation kept for its fill still counts for hasAnimations but no longer as running,
        // so a held end value does not look like motion.
        EXPECT_FALSE(layer->hasRunningAnimationsInTree()) << c.name;
    }
}

TEST_F(AnimationLayerTest, MissingFromStartsAtTheDrawnValueAndMissingToEndsAtTheModel) {
    auto layer = Layer::make();
    layer->setPosition({0, 0});
    BasicAnimation move("position");
    move.toValue = Point{100, 0};
    move.duration = 1;
    layer->add(move, "move");
    advance(0.5);
    EXPECT_NEAR(layer->presentation()->position().x, 50, 1e-9);

    BasicAnimation back("position"); // from where it is drawn to the model value
    back.duration = 1;
    layer->setPosition({0, 100});
    // Replaces the first animation under the same key, and has to start at the point that one had
    // drawn, (50, 0). The end is the model's (0, 100), so halfway lies at (25, 50).
    layer->add(back, "move");
    advance(0.5);
    EXPECT_NEAR(layer->presentation()->position().x, 25, 1e-9);
    EXPECT_NEAR(layer->presentation()->position().y, 50, 1e-9);
}

TEST_F(AnimationLayerTest, KeyPathsOfTransformShapeAndGradient) {
    auto shape = ShapeLayer::make();
    shape->setPath(BezierPath::ovalIn({0, 0, 10, 10}));
    BasicAnimation draw("strokeEnd");
    draw.fromValue = 0.0;
    draw.toValue = 1.0;
    draw.duration = 2;
    shape->add(draw, "draw");

    BasicAnimation grow("transform.scale");
    grow.fromValue = 1.0;
    grow.toValue = 3.0;
    grow.duration = 2;
    shape->add(grow, "grow");

    auto gradient = GradientLayer::make();
    gradient->setColors({Color(0, 0, 0), Color(1, 1, 1)});
    BasicAnimation shift("colors");
    // Without a fromValue the stops start at the model's colours and blend pairwise: black to red
    // gives (0.5, 0, 0) halfway, white to blue gives (0.5, 0.5, 1).
    shift.toValue = std::vector<Color>{Color(1, 0, 0), Color(0, 0, 1)};
    shift.duration = 2;
    gradient->add(shift, "shift");

    advance(1);
    auto drawnShape = std::dynamic_pointer_cast<const ShapeLayer>(shape->presentation());
    ASSERT_TRUE(drawnShape) << "the presentation copy keeps the layer's type";
    EXPECT_NEAR(drawnShape->strokeEnd(), 0.5, 1e-9);
    EXPECT_EQ(drawnShape->path(), shape->path());
    EXPECT_NEAR(drawnShape->transform().scaleX(), 2, 1e-9);
    EXPECT_NEAR(drawnShape->transform().scaleY(), 2, 1e-9);
    EXPECT_EQ(shape->strokeEnd(), 1);

    auto drawnGradient = std::dynamic_pointer_cast<const GradientLayer>(gradient->presentation());
    ASSERT_TRUE(drawnGradient);
    ASSERT_EQ(drawnGradient->colors().size(), 2u);
    EXPECT_EQ(drawnGradient->colors()[0], Color(0.5, 0, 0));
    EXPECT_EQ(drawnGradient->colors()[1], Color(0.5, 0.5, 1));
}

TEST_F(AnimationLayerTest, UnknownKeyPathOrWrongValueKindDrawsTheModel) {
    auto layer = Layer::make();
    BasicAnimation odd("no.such.path");
    odd.fromValue = 0.0;
    odd.toValue = 1.0;
    layer->add(odd, "odd");
    BasicAnimation wrong("opacity");
    // A Point cannot drive a numeric property, so the value is ignored instead of being converted.
    // The unknown key path above is passed over in the same way.
    wrong.fromValue = Point{1, 2};
    wrong.toValue = Point{3, 4};
    layer->add(wrong, "wrong");
    advance(0.1);
    EXPECT_EQ(layer->presentation()->opacity(), 1);
}

TEST_F(AnimationLayerTest, LayerDestroyedMidAnimationReportsUnfinishedOnce) {
    int calls = 0;
    // Starts as true so that a callback that is missing cannot be mistaken for one that reported
    // false. Both locals stand outside the inner scope because the callback may run after the
    // layer is gone.
    bool lastFinished = true;
    {
        auto layer = Layer::make();
        BasicAnimation a = fade(0, 1, 1);
        a.didStop = [&](bool finished) {
            ++calls;
            lastFinished = finished;
        };
        layer->add(a, "a");
    }
    advance(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lastFinished);
}

TEST_F(AnimationLayerTest, TransactionJumpsAndCompletesAfterItsAnimations) {
    auto layer = Layer::make();
    bool completed = false;
    Transaction::begin();
    // Turns off implicit animations for this transaction: the position jumps, while the fade added
    // explicitly still runs and still holds back the completion block.
    Transaction::setDisableActions(true);
    EXPECT_TRUE(Transaction::disableActions());
    Transaction::setCompletionBlock([&] { completed = true; });
    layer->setPosition({0, 40});
    layer->add(fade(0, 1, 0.6), "fade");
    Transaction::commit();
    EXPECT_FALSE(Transaction::disableActions());
    EXPECT_EQ(layer->presentation()->position(), (Point{0, 40})) << "no implicit animation";
    advance(0.59);
    EXPECT_FALSE(completed);
    advance(0.01);
    EXPECT_TRUE(completed);

    // With no animations to wait for, the block runs on the next drain, without any clock time
    // passing.
    bool empty = false;
    Transaction::begin();
    Transaction::setCompletionBlock([&] { empty = true; });
    Transaction::commit();
    drain();
    EXPECT_TRUE(empty);
}

TEST_F(AnimationLayerTest, ChangeGenerationMovesWithChangesButNotWithReads) {
    auto layer = Layer::make();
    layer->add(fade(0, 1, 1), "fade");
    // Taken after the add, so that the change made by adding the animation is not counted below.
    // The counter is static, hence the test asks for a larger value and not for an exact step.
    const auto before = Layer::changeGeneration();
    (void)layer->presentation();
    EXPECT_EQ(Layer::changeGeneration(), before);
    layer->setCornerRadius(4);
    EXPECT_GT(Layer::changeGeneration(), before);
}

} // namespace
