/*
 * Checks block-based view animation: a change made inside View::animate reaches the model at once,
 * while the drawn value travels from where it stood to the new one. The fixture puts a view into a
 * visible window, and the tests step the manual clock and read the layer's presentation through
 * small helpers. A Completions object records what each completion callback reported, so a test
 * can check both the finished flag and that there was a single call. Springs, repeats, delays,
 * transitions, layout passes and touch handling follow the same pattern.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

// These helpers read the presentation at the clock's present time, so they can differ from
// view.alpha() or view.frame(), which already hold the target while an animation runs.
double drawnAlpha(const View& v) { return v.layer().presentation()->opacity(); }
Point drawnCenter(const View& v) { return v.layer().presentation()->position(); }
Rect drawnFrame(const View& v) { return v.layer().presentation()->frame(); }

// Collects what each completion reported, in order.
struct Completions {
    std::vector<bool> calls;
    // The callback keeps a plain pointer to this object, so the object must stay in place and
    // outlive the animation it is handed to.
    View::Completion make() {
        return [this](bool finished) { calls.push_back(finished); };
    }
};

// The view sits in a window made key and visible, since leaving the window is one of the things
// that ends animations. SetUp can be called again inside a test to get a fresh window and view.
class AnimationViewTest : public testsupport::ManualClockTest {
protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<View> view;
    void SetUp() override {
        ManualClockTest::SetUp();
        window = std::make_shared<Window>();
        view = std::make_shared<View>(Rect{0, 0, 100, 100});
        window->addSubview(view);
        window->makeKeyAndVisible();
    }
};

TEST_F(AnimationViewTest, ModelChangesAtOnceAndTheDrawnValueFollowsEachCurve) {
    struct Case {
        const char* name;
        unsigned option;
        double at25, at50;
    };
    // The expected values have four digits, hence the tolerance of 1e-3. Ease in and ease out
    // mirror each other: 0.3154 and 0.6846 at the halfway point add up to 1.
    const Case cases[] = {
        {"linear", AnimationOptions::CurveLinear, 0.25, 0.5},
        {"ease in", AnimationOptions::CurveEaseIn, 0.0935, 0.3154},
        {"ease out", AnimationOptions::CurveEaseOut, 0.3781, 0.6846},
        {"ease in-out (default)", AnimationOptions::None, 0.1292, 0.5},
    };
    for (const Case& c : cases) {
        // Set outside a block, so it takes effect without animation and gives the next case a
        // clean start at 0.
        view->setAlpha(0);
        View::animate(1.0, 0, c.option, [&] { view->setAlpha(1); });
        EXPECT_EQ(view->alpha(), 1) << c.name;
        EXPECT_NEAR(drawnAlpha(*view), 0, 1e-9) << c.name;
        advance(0.25);
        EXPECT_NEAR(drawnAlpha(*view), c.at25, 1e-3) << c.name;
        advance(0.25);
        EXPECT_NEAR(drawnAlpha(*view), c.at50, 1e-3) << c.name;
        advance(0.5);
        EXPECT_FALSE(view->layer().hasAnimations()) << c.name;
        EXPECT_EQ(drawnAlpha(*view), 1) << c.name;
    }
}

TEST_F(AnimationViewTest, FrameCenterTransformAndColourAnimateTogether) {
    View::animate(1.0, 0, AnimationOptions::CurveLinear, [&] {
        // Set before the transform, while the view is still unscaled, so the frame turns into
        // centre x 200 and width 200. Halfway from 50 and 100 that gives 125 and 150.
        view->setFrame({100, 0, 200, 100});
        view->setTransform(AffineTransform::makeScale(3, 3));
        view->setBackgroundColor(Color(1, 0, 0));
    });
    advance(0.5);
    auto drawn = view->layer().presentation();
    EXPECT_NEAR(drawn->position().x, 125, 1e-9);
    EXPECT_NEAR(drawn->bounds().size.width, 150, 1e-9);
    EXPECT_NEAR(drawn->transform().scaleX(), 2, 1e-9);
    // The components blend without premultiplying: from (0, 0, 0, 0) to (1, 0, 0, 1) the middle
    // has both red and alpha at 0.5.
    ASSERT_TRUE(drawn->backgroundColor());
    EXPECT_NEAR(drawn->backgroundColor()->red(), 0.5, 1e-9) << "from clear to red";
    EXPECT_NEAR(drawn->backgroundColor()->alpha(), 0.5, 1e-9);
}

TEST_F(AnimationViewTest, CompletionRunsOnceOnTheMainQueueWhenTheAnimationEnds) {
    Completions done;
    View::animate(
        0.3, [&] { view->setAlpha(0); }, done.make());
    // Runs what is queued without moving the clock, to show that the completion waits for the end
    // of the animation and not just for the next turn of the queue.
    drain();
    EXPECT_TRUE(done.calls.empty());
    advance(0.29);
    EXPECT_TRUE(done.calls.empty());
    advance(0.01);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
    advance(5);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
}

// The completion belongs to the block, not to a property. Three setter calls on two properties
// must still report once, and the retargeted alpha must not report as interrupted.
TEST_F(AnimationViewTest, SeveralPropertiesInOneBlockGiveOneCompletion) {
    Completions done;
    View::animate(
        0.5,
        [&] {
            view->setAlpha(0.5);
            view->setCenter({200, 200});
            view->setAlpha(0.2); // a second change of the same property retargets it
        },
        done.make());
    advance(0.5);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
    EXPECT_EQ(drawnAlpha(*view), 0.2);
}

TEST_F(AnimationViewTest, BlockThatChangesNothingStillCompletesAfterItsDuration) {
    Completions done;
    View::animate(
        0.4, [] {}, done.make());
    // Nothing is animated here, so the block's duration alone has to hold the completion back
    // until 0.4 s.
    advance(0.39);
    EXPECT_TRUE(done.calls.empty());
    advance(0.01);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
}

TEST_F(AnimationViewTest, NewAnimationOfTheSamePropertyInterruptsAndStartsWhereItIsDrawn) {
    Completions first, second;
    view->setCenter({0, 0});
    View::animate(
        1.0, 0, AnimationOptions::CurveLinear,
        [&] {
            view->setCenter({100, 0});
        },
        first.make());
    advance(0.5);
    // The new animation starts from the drawn (50, 0), not from the model's (100, 0). After half
    // of its second, x has gone from 50 to 75 and y from 0 to 50.
    View::animate(
        1.0, 0, AnimationOptions::CurveLinear,
        [&] {
            view->setCenter({100, 100});
        },
        second.make());
    drain();
    EXPECT_EQ(first.calls, (std::vector<bool>{false}));
    EXPECT_NEAR(drawnCenter(*view).x, 50, 1e-9) << "no jump";
    EXPECT_NEAR(drawnCenter(*view).y, 0, 1e-9);
    advance(0.5);
    EXPECT_NEAR(drawnCenter(*view).x, 75, 1e-9);
    EXPECT_NEAR(drawnCenter(*view).y, 50, 1e-9);
    advance(0.5);
    // The clock now stands past the first animation's planned end at 1 s, and its completion must
    // not have come a second time.
    EXPECT_EQ(first.calls, (std::vector<bool>{false}));
    EXPECT_EQ(second.calls, (std::vector<bool>{true}));
}

TEST_F(AnimationViewTest, RemovalEndsAnimationsUnfinished) {
    struct Case {
        const char* name;
        std::function<void(View&)> stop;
    };
    const Case cases[] = {
        {"removeAllAnimations", [](View& v) { v.removeAllAnimations(); }},
        {"removed from its window", [](View& v) { v.removeFromSuperview(); }},
        {"its superview removed from the window", [](View& v) { v.superview()->removeFromSuperview(); }},
    };
    for (const Case& c : cases) {
        // Builds a new window and view for each case, because two of the cases take the view or
        // its superview out of the window.
        SetUp();
        auto holder = std::make_shared<View>(Rect{0, 0, 300, 300});
        window->addSubview(holder);
        // Moves the view under the holder before the animation starts, so that the change of
        // superview cannot itself stop it.
        holder->addSubview(view);
        Completions done;
        View::animate(
            1.0, [&] { view->setAlpha(0); }, done.make());
        advance(0.5);
        c.stop(*view);
        drain();
        EXPECT_EQ(done.calls, (std::vector<bool>{false})) << c.name;
        EXPECT_EQ(drawnAlpha(*view), 0) << c.name << ": the model value shows";
        // Goes beyond the planned end at 1 s, where the stopped animation must stay silent.
        advance(1);
        EXPECT_EQ(done.calls, (std::vector<bool>{false})) << c.name;
    }
}

TEST_F(AnimationViewTest, DestroyedViewStillReportsItsCompletionOnce) {
    Completions done;
    {
        // Belongs to no window, and its last owner goes at the end of this scope, so the view dies
        // with its animation still at the start. The recorder stands outside the scope because the
        // report may come later.
        auto loose = std::make_shared<View>();
        View::animate(
            1.0, [&] { loose->setAlpha(0); }, done.make());
    }
    advance(2);
    EXPECT_EQ(done.calls, (std::vector<bool>{false}));
}

TEST_F(AnimationViewTest, RepeatAndAutoreverse) {
    Completions forever;
    view->setAlpha(0);
    View::animate(
        1.0, 0, AnimationOptions::CurveLinear | AnimationOptions::Repeat | AnimationOptions::Autoreverse,
        [&] { view->setAlpha(1); }, forever.make());
    struct Sample {
        double advanceBy, alpha;
    };
    // One cycle lasts 2 s, up and back. The times add up to 0.25 on the way up, 1.25 and 1.75 on
    // the way back, then 2.25 and 12.25, which are both 0.25 s into a new cycle.
    const Sample samples[] = {{0.25, 0.25}, {1.0, 0.75}, {0.5, 0.25}, {0.5, 0.25}, {10.0, 0.25}};
    for (const Sample& s : samples) {
        advance(s.advanceBy);
        EXPECT_NEAR(drawnAlpha(*view), s.alpha, 1e-9) << "at " << clock->now();
    }
    EXPECT_TRUE(forever.calls.empty()) << "a repeating animation never completes by itself";
    view->removeAllAnimations();
    drain();
    EXPECT_EQ(forever.calls, (std::vector<bool>{false}));

    Completions once;
    view->setAlpha(0);
    // Without Repeat there is a single trip up and back of 2 s. It ends with the drawn value at 0,
    // after which the model's 1 shows at once.
    View::animate(
        1.0, 0, AnimationOptions::CurveLinear | AnimationOptions::Autoreverse, [&] { view->setAlpha(1); }, once.make());
    advance(1.5);
    EXPECT_NEAR(drawnAlpha(*view), 0.5, 1e-9) << "on the way back";
    advance(0.5);
    EXPECT_EQ(once.calls, (std::vector<bool>{true}));
    EXPECT_EQ(drawnAlpha(*view), 1) << "after the reverse the model value shows";
}

TEST_F(AnimationViewTest, DelayHoldsTheStartValueAndShiftsTheEnd) {
    Completions done;
    View::animate(
        1.0, 0.5, AnimationOptions::CurveLinear, [&] { view->setAlpha(0); }, done.make());
    EXPECT_EQ(view->alpha(), 0);
    // Still inside the delay: the model is already 0, but the old value of 1 stays drawn. Motion
    // starts at 0.5 s, reaches the middle at 1 s and ends at 1.5 s.
    advance(0.4);
    EXPECT_EQ(drawnAlpha(*view), 1);
    advance(0.6);
    EXPECT_NEAR(drawnAlpha(*view), 0.5, 1e-9);
    advance(0.49);
    EXPECT_TRUE(done.calls.empty());
    advance(0.01);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
}

TEST_F(AnimationViewTest, SpringOvershootsWhenUnderdampedAndSettlesExactly) {
    struct Case {
        const char* name;
        double damping, velocity;
        bool overshoots;
    };
    const Case cases[] = {
        {"critically damped", 1.0, 0.0, false},
        {"bouncy", 0.4, 0.0, true},
        {"bouncy with a push", 0.6, 2.0, true},
    };
    for (const Case& c : cases) {
        view->setCenter({0, 0});
        Completions done;
        View::animateWithSpring(
            1.0, 0, c.damping, c.velocity, AnimationOptions::None,
            [&] {
                view->setCenter({100, 0});
            },
            done.make());
        const double start = clock->now();
        double highest = 0, previous = 0;
        bool monotone = true;
        for (int i = 1; i <= 100; ++i) {
            // Aims at start + i × 0.01 instead of adding 0.01 each time, so rounding errors do not
            // pile up and the last step lands on the end of the animation.
            advance(start + i * 0.01 - clock->now());
            const double x = drawnCenter(*view).x;
            highest = std::max(highest, x);
            monotone = monotone && x >= previous - 1e-9;
            previous = x;
        }
        // The margin of half a point keeps rounding near the target from passing as an overshoot.
        // Steady movement is then required just of the spring that does not overshoot.
        EXPECT_EQ(highest > 100.5, c.overshoots) << c.name << " peaked at " << highest;
        if (!c.overshoots) {
            EXPECT_TRUE(monotone) << c.name;
        }
        // Compared exactly, since the finished spring must give way to the model value and not
        // leave a small remainder.
        EXPECT_EQ(drawnCenter(*view).x, 100) << c.name;
        EXPECT_EQ(done.calls, (std::vector<bool>{true})) << c.name;
    }
}

TEST_F(AnimationViewTest, SpringSettlesNearTheEndWellBeforeItsLastFrame) {
    View::animateWithSpring(1.0, 0, 0.7, 0, AnimationOptions::None, [&] { view->setAlpha(0); });
    // At nine tenths of the duration the spring must be within 0.01 of its target, so that the
    // switch to the model value at the end is not visible as a jump.
    advance(0.9);
    EXPECT_NEAR(drawnAlpha(*view), 0, 0.01);
}

TEST_F(AnimationViewTest, PerformWithoutAnimationInsideABlockJumps) {
    View::animate(1.0, [&] {
        // Suppresses animation just for the changes in the inner block. The centre set after it is
        // animated again, which shows as an animation under "position" and none under "opacity".
        View::performWithoutAnimation([&] { view->setAlpha(0.3); });
        view->setCenter({10, 10});
    });
    EXPECT_EQ(drawnAlpha(*view), 0.3);
    EXPECT_TRUE(view->layer().animation("position"));
    EXPECT_FALSE(view->layer().animation("opacity"));
}

TEST_F(AnimationViewTest, DisabledAnimationsJumpButCompletionsStillCome) {
    Completions done;
    View::setAnimationsEnabled(false);
    View::animate(
        0.5, [&] { view->setAlpha(0); }, done.make());
    // The switch is static and shared by other tests, so it is turned back on right after the
    // block. The completion must still wait out the 0.5 s although the alpha has jumped.
    View::setAnimationsEnabled(true);
    EXPECT_EQ(drawnAlpha(*view), 0);
    advance(0.5);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
}

// Places its child from a member value in layoutSubviews, as a layout pass would.
class SlidingView : public View {
public:
    using View::View;
    // Not added in the constructor, so the test has to add it as a subview itself.
    std::shared_ptr<View> child = std::make_shared<View>();
    double childX = 0;
    void layoutSubviews() override {
        View::layoutSubviews();
        child->setFrame({childX, 0, 50, 50});
    }
};

TEST_F(AnimationViewTest, LayoutPassInsideTheBlockAnimatesTheFramesItChanges) {
    auto sliding = std::make_shared<SlidingView>(Rect{0, 0, 300, 300});
    sliding->addSubview(sliding->child);
    window->addSubview(sliding);
    sliding->setNeedsLayout();
    // Settles the first layout outside the block. Otherwise the child would have no known starting
    // frame of x = 0 to animate from.
    sliding->layoutIfNeeded();
    ASSERT_EQ(sliding->child->frame(), (Rect{0, 0, 50, 50}));
    Completions done;
    View::animate(
        1.0, 0, AnimationOptions::CurveLinear,
        [&] {
            sliding->childX = 200;
            sliding->setNeedsLayout();
            // The pass has to run before the block ends, because the child's frame is set in
            // layoutSubviews and is animated just when that happens inside the block. Halfway from
            // 0 to 200 the child is drawn at x = 100.
            sliding->layoutIfNeeded();
        },
        done.make());
    EXPECT_EQ(sliding->child->frame(), (Rect{200, 0, 50, 50}));
    advance(0.5);
    EXPECT_NEAR(drawnFrame(*sliding->child).origin.x, 100, 1e-9);
    advance(0.5);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
}

TEST_F(AnimationViewTest, CrossDissolveTransitionBlendsAndJumpsTheChanges) {
    Completions done;
    View::transition(
        *view, 1.0, AnimationOptions::TransitionCrossDissolve | AnimationOptions::CurveLinear,
        [&] { view->setBackgroundColor(Color::systemRed()); }, done.make());
    EXPECT_EQ(view->layer().presentation()->backgroundColor(), Color::systemRed()) << "the change itself jumps";
    // What animates here is the transition's progress from 0 to 1. The background set in the block
    // is not interpolated, although the same setter inside View::animate would be.
    EXPECT_EQ(view->layer().presentation()->transitionProgress(), 0);
    advance(0.25);
    EXPECT_NEAR(view->layer().presentation()->transitionProgress(), 0.25, 1e-9);
    advance(0.75);
    EXPECT_EQ(view->layer().presentation()->transitionProgress(), 1);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
}

TEST_F(AnimationViewTest, WindowRootSwapCrossDissolves) {
    auto oldRoot = view;
    auto newRoot = std::make_shared<View>(window->bounds());
    Completions done;
    View::transition(
        *window, 0.35, AnimationOptions::TransitionCrossDissolve,
        [&] {
            oldRoot->removeFromSuperview();
            window->addSubview(newRoot);
        },
        done.make());
    // The hierarchy changes at once: the old root has left and the new one is in, while the
    // window's own layer carries the running dissolve.
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_LT(window->layer().presentation()->transitionProgress(), 1);
    advance(0.35);
    EXPECT_EQ(done.calls, (std::vector<bool>{true}));
    EXPECT_FALSE(window->layer().hasRunningAnimationsInTree());
}

} // namespace

namespace {

TEST_F(AnimationViewTest, AnimatingViewTakesNoTouchesUnlessAllowed) {
    view->setFrame({0, 0, 100, 100});
    View::animate(1.0, [&] { view->setAlpha(0.5); });
    // While the view animates, the touch falls through to the window behind it, and once the
    // second is over the view takes it again.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), window.get());
    advance(1);
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), view.get());
    // Hit-tested straight after this call with no clock movement, so the animation is surely
    // running and the option alone lets the view answer.
    View::animate(1.0, 0, AnimationOptions::AllowUserInteraction, [&] { view->setAlpha(1); });
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), view.get());
}

} // namespace
