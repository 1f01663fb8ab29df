/*
 * Runs View::transition on a hand-moved clock and checks the pixels drawn while one look fades
 * into another. The fixture puts the old screen in a window; swapScreens exchanges the screens
 * inside a transition, advance moves the time, and halves draws the window and samples a point on
 * either side. The samples are compared with blends worked out by hand, and the layer's snapshot
 * must be gone once no fade is running.
 */
#include <gtest/gtest.h>

#include "platform/render/Snapshot.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "PixelDistance.h"
#include "support/ManualClockTest.h"

using ui::AnimationOptions;
using ui::Color;
using ui::PixelBuffer;
using ui::Rect;
using ui::View;

namespace {

using Rgba = PixelBuffer::Rgba;

using testsupport::distance;

// With the linear curve the blend equals the elapsed share of the duration, which is what the
// expected colours below rely on.
constexpr unsigned dissolve = AnimationOptions::TransitionCrossDissolve | AnimationOptions::CurveLinear;

// A white window showing a red square on the left; the transition swaps it for a blue square on
// the right, as a root swap replaces one screen by another.
class CrossDissolveTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        makeScreens();
    }

    // Replaces the window and both screens, so a loop can call it again for a fresh start.
    // newScreen has no parent until a transition adds it.
    void makeScreens() {
        window = std::make_shared<ui::Window>(Rect(0, 0, 100, 50));
        window->setBackgroundColor(Color(1, 1, 1));
        oldScreen = square(Rect(0, 0, 50, 50), Color(1, 0, 0));
        newScreen = square(Rect(50, 0, 50, 50), Color(0, 0, 1));
        window->addSubview(oldScreen);
    }

    static std::shared_ptr<View> square(const Rect& frame, const Color& color) {
        auto view = std::make_shared<View>(frame);
        view->setBackgroundColor(color);
        return view;
    }

    void swapScreens(double duration, std::function<void(bool)> completion = nullptr) {
        View::transition(
            *window, duration, dissolve,
            [&] {
                oldScreen->removeFromSuperview();
                window->addSubview(newScreen);
            },
            std::move(completion));
    }

    // Left square and right square, as drawn now at scale 1.
    std::pair<Rgba, Rgba> halves() {
        const PixelBuffer p = ui::renderPixels(*window, 1);
        return {p.pixel(25, 25), p.pixel(75, 25)};
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<View> oldScreen, newScreen;
};

TEST_F(CrossDissolveTest, OldLookFadesIntoTheNewOverTheDuration) {
    int completions = 0;
    bool finishedFlag = false;
    swapScreens(1.0, [&](bool finished) {
        ++completions;
        finishedFlag = finished;
    });

    // Left goes from red to white, right from white to blue. At 0.25 the left green is 0.25 * 255
    // = 64 and the right red is 0.75 * 255 = 191.
    struct Case {
        double at;
        Rgba left, right;
    } cases[] = {
        {0.0, {255, 0, 0, 255}, {255, 255, 255, 255}},
        {0.25, {255, 64, 64, 255}, {191, 191, 255, 255}},
        {0.5, {255, 128, 128, 255}, {128, 128, 255, 255}},
        {1.0, {255, 255, 255, 255}, {0, 0, 255, 255}},
    };
    double now = 0;
    for (const Case& c : cases) {
        advance(c.at - now);
        now = c.at;
        const auto [left, right] = halves();
        EXPECT_LE(distance(left, c.left), 6) << "left at " << c.at;
        EXPECT_LE(distance(right, c.right), 6) << "right at " << c.at;
    }
    drain();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_FALSE(window->layer().transitionSnapshot()) << "the old picture is let go at the end";
}

TEST_F(CrossDissolveTest, RepaintedFramesMatchAFullDrawThroughoutTheTransition) {
    ui::WindowRenderer renderer(2);
    // Drawing once before the swap gives the renderer an earlier picture to update, so an area
    // left out of a later repaint would differ from the full draw.
    renderer.renderFrame(*window);
    swapScreens(0.4);
    for (int step = 0; step <= 5; ++step) {
        const auto rects = renderer.renderFrame(*window);
        // The 0.4 s fade ends at step 4. Step 5 comes after it and may have nothing to repaint, so
        // only its pixels are compared.
        if (step < 5) {
            EXPECT_FALSE(rects.empty()) << "every frame of the fade is drawn, step " << step;
        }
        EXPECT_EQ(renderer.pixels().bytes(), ui::renderPixels(*window, 2).bytes()) << "step " << step;
        advance(0.1);
    }
}

TEST_F(CrossDissolveTest, ASecondTransitionStartsFromWhatIsShownMidway) {
    swapScreens(1.0);
    advance(0.5);
    const auto [leftBefore, rightBefore] = halves();
    auto green = square(Rect(0, 0, 100, 50), Color(0, 1, 0));
    // Halfway, left is about (255, 128, 128) and right about (128, 128, 255). Starting from the
    // finished first swap instead would jump to white and blue.
    View::transition(*window, 1.0, dissolve, [&] { window->addSubview(green); });
    const auto [leftAfter, rightAfter] = halves();
    EXPECT_LE(distance(leftAfter, leftBefore), 6) << "no jump when the second transition begins";
    EXPECT_LE(distance(rightAfter, rightBefore), 6);
    advance(1.0);
    drain();
    const auto [leftEnd, rightEnd] = halves();
    EXPECT_EQ(leftEnd, (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(rightEnd, (Rgba{0, 255, 0, 255}));
    EXPECT_FALSE(window->layer().transitionSnapshot());
}

TEST_F(CrossDissolveTest, WithoutADissolveOrWithAnimationsOffTheChangeShowsAtOnce) {
    struct Case {
        const char* name;
        unsigned options;
        double duration;
    } cases[] = {
        {"no transition option", AnimationOptions::CurveLinear, 1.0},
        {"zero duration", dissolve, 0.0},
    };
    for (const Case& c : cases) {
        // The case before has already swapped its screens, so each one needs new ones.
        makeScreens();
        View::transition(*window, c.duration, c.options, [&] {
            oldScreen->removeFromSuperview();
            window->addSubview(newScreen);
        });
        const auto [left, right] = halves();
        EXPECT_EQ(left, (Rgba{255, 255, 255, 255})) << c.name;
        EXPECT_EQ(right, (Rgba{0, 0, 255, 255})) << c.name;
        EXPECT_FALSE(window->layer().transitionSnapshot()) << c.name;
    }
}

TEST_F(CrossDissolveTest, AViewsOwnOpacityAppliesOnceToTheBlend) {
    auto veil = square(Rect(0, 0, 100, 50), Color(1, 0, 0));
    veil->setAlpha(0.5);
    window->addSubview(veil);
    View::transition(*veil, 1.0, dissolve, [&] { veil->setBackgroundColor(Color(0, 0, 1)); });
    // The sampled half is white under the veil. Midway the veil's colour is (128, 0, 128), which
    // at alpha 0.5 over white gives (191, 128, 191); applying the alpha twice would give about
    // (223, 191, 223).
    struct Case {
        double at;
        Rgba drawn;
    } cases[] = {{0.0, {255, 128, 128, 255}}, {0.5, {191, 128, 191, 255}}, {1.0, {128, 128, 255, 255}}};
    double now = 0;
    for (const Case& c : cases) {
        advance(c.at - now);
        now = c.at;
        EXPECT_LE(distance(halves().second, c.drawn), 6) << "at " << c.at;
    }
}

} // namespace
