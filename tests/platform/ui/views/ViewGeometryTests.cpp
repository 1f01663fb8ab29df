/*
 * Checks how a view's frame, bounds, centre and transform fit together, and how points travel
 * through them. The first tests change one property and read the others, the next convert points
 * and rects between views, and the hit tests send a point from the root down to the view that
 * should receive it. Conversion and hit testing rest on the same mapping: a point is taken
 * relative to the centre of the bounds, transformed, and placed at the view's centre in its
 * parent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

// Rotations by pi / 2 leave tiny residues where exact zeros are expected, so coordinates are
// compared with a tolerance.
constexpr double eps = 1e-9;

void expectPoint(Point actual, Point expected, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

void expectRect(const Rect& actual, const Rect& expected, const std::string& what = "") {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, eps) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, eps) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, eps) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, eps) << what;
}

class ViewGeometryTest : public testsupport::ManualClockTest {};

TEST_F(ViewGeometryTest, FrameBoundsAndCenterStayConsistent) {
    View v(Rect{10, 20, 100, 50});
    expectRect(v.bounds(), {0, 0, 100, 50});
    expectPoint(v.center(), {60, 45});
    // Moving the centre keeps the size, so the frame's origin becomes (100 - 50, 100 - 25).
    v.setCenter({100, 100});
    expectRect(v.frame(), {50, 75, 100, 50});
    // Resizing the bounds keeps the centre at (100, 100), so the frame's origin becomes (100 - 20,
    // 100 - 5).
    v.setBounds({0, 0, 40, 10});
    expectRect(v.frame(), {80, 95, 40, 10}, "bounds resize about the centre");
    v.setFrame({0, 0, 30, 30});
    expectPoint(v.center(), {15, 15});
}

TEST_F(ViewGeometryTest, TransformAppliesAboutTheCentreAndFrameIsItsBoundingBox) {
    View v(Rect{0, 0, 100, 50});
    v.setTransform(AffineTransform::makeScale(2, 2));
    // The centre stays at (50, 25) while the half extents double to 100 and 50, which puts the
    // origin at (-50, -25).
    expectRect(v.frame(), {-50, -25, 200, 100});
    expectRect(v.bounds(), {0, 0, 100, 50}, "bounds ignore the transform");
    v.setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    // A quarter turn swaps width and height about the same centre: x runs from 25 to 75 and y from
    // -25 to 75.
    expectRect(v.frame(), {25, -25, 50, 100});
}

TEST_F(ViewGeometryTest, ConversionThroughFlipRotationAndScrolling) {
    // In the quarter turn, local (0, 0) lies at (-50, -25) from the bounds centre. Turning gives
    // (25, -50), and adding the centre (150, 225) gives (175, 175).
    struct Case {
        const char* name;
        AffineTransform transform;
        Point boundsOrigin;
        Point local;    // in the child
        Point inParent; // expected in the parent
    };
    // child frame (100, 200, 100, 50) → centre (150, 225)
    const Case cases[] = {
        {"identity", {}, {0, 0}, {0, 0}, {100, 200}},
        {"flip vertically", AffineTransform::makeScale(1, -1), {0, 0}, {10, 0}, {110, 250}},
        {"flip vertically, bottom edge", AffineTransform::makeScale(1, -1), {0, 0}, {10, 50}, {110, 200}},
        {"quarter turn", AffineTransform::makeRotation(std::numbers::pi / 2), {0, 0}, {0, 0}, {175, 175}},
        {"scrolled content", {}, {0, 30}, {0, 30}, {100, 200}},
        {"scale 2", AffineTransform::makeScale(2, 2), {0, 0}, {0, 0}, {50, 175}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<View>(Rect{0, 0, 400, 400});
        auto child = std::make_shared<View>(Rect{100, 200, 100, 50});
        parent->addSubview(child);
        child->setTransform(c.transform);
        // The size is passed back unchanged so that only the origin moves. A bounds origin of (0,
        // 30) makes local (0, 30) the point shown at the child's top left corner.
        child->setBounds({c.boundsOrigin, child->bounds().size});
        expectPoint(child->convertPointTo(c.local, parent.get()), c.inParent, c.name);
        // The way back needs the inverse transform, so a mapping that is right in one direction
        // only fails here.
        expectPoint(parent->convertPointTo(c.inParent, child.get()), c.local, std::string(c.name) + " back");
        expectPoint(child->convertPointFrom(c.inParent, parent.get()), c.local, std::string(c.name) + " from");
    }
}

TEST_F(ViewGeometryTest, ConversionBetweenCousinsAndToTheWindow) {
    auto window = std::make_shared<Window>();
    auto left = std::make_shared<View>(Rect{0, 100, 100, 100});
    auto right = std::make_shared<View>(Rect{200, 100, 100, 100});
    auto inner = std::make_shared<View>(Rect{10, 10, 20, 20});
    window->addSubview(left);
    window->addSubview(right);
    right->addSubview(inner);
    // The point climbs through right to (210, 110) in the window, then drops into left by
    // subtracting (0, 100). It may lie outside the target view.
    expectPoint(inner->convertPointTo({0, 0}, left.get()), {210, 10});
    // A null target stands for the window's own coordinates.
    expectPoint(inner->convertPointTo({0, 0}, nullptr), {210, 110});
    expectRect(inner->convertRectTo(inner->bounds(), window.get()), {210, 110, 20, 20});
    expectRect(left->convertRectFrom({210, 110, 20, 20}, nullptr), {210, 10, 20, 20});
}

// A tree: root (0,0,300,300) ⊃ panel (50,50,200,200) ⊃ button (10,10,50,50).
struct HitFixture {
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 300, 300});
    std::shared_ptr<View> panel = std::make_shared<View>(Rect{50, 50, 200, 200});
    std::shared_ptr<View> button = std::make_shared<View>(Rect{10, 10, 50, 50});
    std::shared_ptr<View> overflow = std::make_shared<View>(Rect{180, 180, 60, 60}); // sticks out of panel
    // The overflow view is added after the button and is therefore in front of it. It covers 230
    // to 290 in root coordinates, while the panel ends at 250.
    HitFixture() {
        root->addSubview(panel);
        panel->addSubview(button);
        panel->addSubview(overflow);
    }
};

TEST_F(ViewGeometryTest, HitTestFindsTheDeepestFrontmostInteractiveView) {
    struct Case {
        const char* name;
        std::function<void(HitFixture&)> setup;
        Point point; // in root
        // A function rather than a pointer, because the views do not exist until the loop builds a
        // fixture for the case.
        std::function<View*(HitFixture&)> expected;
    };
    // In the plain case (70, 70) becomes (20, 20) in the panel and (10, 10) in the button. The
    // alphas 0.005 and 0.02 lie on either side of the limit below which a view no longer takes
    // hits. A point outside the panel misses its subviews even when the panel does not clip.
    const Case cases[] = {
        {"button", [](HitFixture&) {}, {70, 70}, [](HitFixture& f) { return f.button.get(); }},
        {"panel outside button", [](HitFixture&) {}, {150, 150}, [](HitFixture& f) { return f.panel.get(); }},
        {"root", [](HitFixture&) {}, {10, 10}, [](HitFixture& f) { return f.root.get(); }},
        {"outside root", [](HitFixture&) {}, {400, 10}, [](HitFixture&) -> View* { return nullptr; }},
        {"hidden button",
         [](HitFixture& f) { f.button->setHidden(true); },
         {70, 70},
         [](HitFixture& f) { return f.panel.get(); }},
        {"transparent button",
         [](HitFixture& f) { f.button->setAlpha(0.005); },
         {70, 70},
         [](HitFixture& f) { return f.panel.get(); }},
        {"faint but visible button",
         [](HitFixture& f) { f.button->setAlpha(0.02); },
         {70, 70},
         [](HitFixture& f) { return f.button.get(); }},
        {"button not interactive",
         [](HitFixture& f) { f.button->setUserInteractionEnabled(false); },
         {70, 70},
         [](HitFixture& f) { return f.panel.get(); }},
        {"panel not interactive hides its subtree",
         [](HitFixture& f) { f.panel->setUserInteractionEnabled(false); },
         {70, 70},
         [](HitFixture& f) { return f.root.get(); }},
        {"overflow inside the panel", [](HitFixture&) {}, {235, 235}, [](HitFixture& f) { return f.overflow.get(); }},
        {"overflow outside the panel", [](HitFixture&) {}, {270, 270}, [](HitFixture& f) { return f.root.get(); }},
        {"overflow outside a clipping panel",
         [](HitFixture& f) { f.panel->setClipsToBounds(true); },
         {270, 270},
         [](HitFixture& f) { return f.root.get(); }},
        {"front sibling wins",
         [](HitFixture& f) {
             // Both siblings now contain the point, so the order of adding decides.
             f.overflow->setFrame({0, 0, 200, 200});
         },
         {70, 70},
         [](HitFixture& f) { return f.overflow.get(); }},
        {"scaled button grows its target",
         [](HitFixture& f) { f.button->setTransform(AffineTransform::makeScale(2, 2)); },
         {52, 52},
         [](HitFixture& f) { return f.button.get(); }},
        {"flipped panel",
         [](HitFixture& f) { f.panel->setTransform(AffineTransform::makeScale(1, -1)); },
         {70, 230},
         [](HitFixture& f) { return f.button.get(); }},
        {"flipped panel, old place",
         [](HitFixture& f) { f.panel->setTransform(AffineTransform::makeScale(1, -1)); },
         {70, 70},
         [](HitFixture& f) { return f.panel.get(); }},
        {"scrolled panel",
         [](HitFixture& f) {
             // The point becomes (20, 60) in the panel. The button covers y from 10 up to but not
             // including 60, so its bottom edge does not count as a hit.
             f.panel->setBounds({0, 40, 200, 200});
         },
         {70, 70},
         [](HitFixture& f) { return f.panel.get(); }},
        {"scrolled panel, button moved up",
         [](HitFixture& f) {
             // Scrolling carries the button to y 20 to 70 in the root, but the point at 30 is
             // above the panel's top at 50, and the panel is tested before its children.
             f.panel->setBounds({0, 40, 200, 200});
         },
         {70, 30},
         [](HitFixture& f) { return f.root.get(); }},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps one setup from leaking into the next.
        HitFixture f;
        c.setup(f);
        EXPECT_EQ(f.root->hitTest(c.point, nullptr), c.expected(f)) << c.name;
    }
}

TEST_F(ViewGeometryTest, ScrolledPanelHitsTheButtonWhereItIsDrawn) {
    HitFixture f;
    f.panel->setBounds({0, 40, 200, 200}); // content moved up by 40
    EXPECT_EQ(f.root->hitTest({70, 25}, nullptr), f.root.get()) << "above the panel";
    f.panel->setBounds({0, -20, 200, 200}); // content moved down by 20
    // Content moved down puts the button at y 80 to 130 in the root. The next point, at 65, is
    // still inside the panel but above the button.
    EXPECT_EQ(f.root->hitTest({70, 85}, nullptr), f.button.get());
    EXPECT_EQ(f.root->hitTest({70, 65}, nullptr), f.panel.get());
}

TEST_F(ViewGeometryTest, WindowFillsTheScreenAndBecomesKey) {
    auto window = std::make_shared<Window>();
    // A window made without a frame takes the bounds of the main screen.
    EXPECT_EQ(window->frame(), Screen::main().bounds);
    window->setHidden(true);
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), nullptr);
    // The window was hidden above, so this call has to show it as well as make it key before hits
    // can land.
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), window.get());
    EXPECT_EQ(window->screenSafeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
}

} // namespace
