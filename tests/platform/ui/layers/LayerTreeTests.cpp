/*
 * Checks how layers form a tree and how a view uses the layer it carries: the order of sublayers
 * through inserts, moves and removals, who keeps a sublayer alive, frame geometry, point
 * conversion, and view properties stored on the layer. The tests build their own small trees, so
 * nothing passes from one to the next. Order is compared through raw pointers gathered by a
 * helper, while the tests' shared pointers keep the layers alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/View.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

std::vector<Layer*> order(const Layer& l) {
    std::vector<Layer*> out;
    for (const auto& s : l.sublayers()) out.push_back(s.get());
    return out;
}

class LayerTreeTest : public testsupport::ManualClockTest {};

TEST_F(LayerTreeTest, InsertAboveBelowReplaceAndRemove) {
    auto root = Layer::make();
    auto a = Layer::make(), b = Layer::make(), c = Layer::make(), d = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerBelow(c, a.get());
    EXPECT_EQ(order(*root), (std::vector<Layer*>{c.get(), a.get(), b.get()}));
    root->insertSublayerAbove(c, b.get()); // a move to the top
    EXPECT_EQ(order(*root), (std::vector<Layer*>{a.get(), b.get(), c.get()}));
    // The layer already sits at index 0, so it must leave that place as it enters the new one: [a,
    // b, c] becomes [b, a, c], with no duplicate.
    root->insertSublayerAbove(a, b.get());
    EXPECT_EQ(order(*root), (std::vector<Layer*>{b.get(), a.get(), c.get()}));
    root->replaceSublayer(a.get(), d);
    EXPECT_EQ(order(*root), (std::vector<Layer*>{b.get(), d.get(), c.get()}));
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_EQ(d->superlayer(), root.get());
    // The replacement above detached this layer, so this is a fresh insertion: [b, d, c] becomes
    // [b, a, d, c].
    root->insertSublayer(a, 1);
    EXPECT_EQ(order(*root), (std::vector<Layer*>{b.get(), a.get(), d.get(), c.get()}));
    b->removeFromSuperlayer();
    EXPECT_EQ(order(*root), (std::vector<Layer*>{a.get(), d.get(), c.get()}));
    a->addSublayer(root); // would be a cycle
    EXPECT_EQ(root->superlayer(), nullptr);
    EXPECT_TRUE(a->sublayers().empty());
}

TEST_F(LayerTreeTest, SublayerOnlyOwnedByItsParentSurvivesUntilRemoved) {
    auto root = Layer::make();
    std::weak_ptr<Layer> weak;
    {
        auto child = Layer::make();
        weak = child;
        root->addSublayer(child);
    }
    ASSERT_FALSE(weak.expired());
    // The pointer from lock() keeps the child alive through its own removal and goes at the end of
    // the statement.
    weak.lock()->removeFromSuperlayer();
    EXPECT_TRUE(weak.expired());
}

TEST_F(LayerTreeTest, FrameFollowsAnchorPointAndTransform) {
    auto layer = Layer::make();
    layer->setFrame({10, 10, 100, 40});
    // The anchor starts at the centre: 10 + 100 / 2 = 60 and 10 + 40 / 2 = 30.
    EXPECT_EQ(layer->position(), (Point{60, 30}));
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), (Rect{60, 30, 100, 40})) << "moving the anchor keeps the position";
    layer->setFrame({0, 0, 100, 40});
    // A quarter turn about (0, 0) takes the corner (100, 40) to (-40, 100), so the enclosing frame
    // starts at x = -40 and is 100 high.
    layer->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    const Rect f = layer->frame();
    EXPECT_NEAR(f.origin.x, -40, 1e-9) << "turned about its top-left anchor";
    EXPECT_NEAR(f.size.height, 100, 1e-9);
}

TEST_F(LayerTreeTest, ConvertsBetweenPlainLayersAndViewLayers) {
    auto view = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto badge = Layer::make();
    badge->setFrame({150, 10, 20, 20});
    view->layer().addSublayer(badge);
    auto inner = Layer::make();
    inner->setFrame({5, 5, 10, 10});
    badge->addSublayer(inner);
    EXPECT_EQ(inner->convertPointTo({0, 0}, &view->layer()), (Point{155, 15}));
    EXPECT_EQ(view->layer().convertPointTo({155, 15}, inner.get()), (Point{0, 0}));
    EXPECT_EQ(inner->convertRectTo({0, 0, 10, 10}, nullptr), (Rect{155, 15, 10, 10}));
    EXPECT_EQ(badge->delegateView(), nullptr);
    EXPECT_EQ(view->layer().delegateView(), view.get());
}

TEST_F(LayerTreeTest, NeedsDisplayIsRaisedByTheViewAndClearedByTheRenderer) {
    View view;
    // Clearing first means the flag seen below can come only from the call under test.
    view.layer().clearNeedsDisplay();
    view.setNeedsDisplay();
    EXPECT_TRUE(view.layer().needsDisplay());
    view.layer().clearNeedsDisplay();
    view.setTintColor(Color::systemPink()); // a tint change redraws what uses it
    EXPECT_TRUE(view.layer().needsDisplay());
}

TEST_F(LayerTreeTest, ViewPropertiesLiveOnTheLayer) {
    View view(Rect{0, 0, 10, 10});
    view.setAlpha(1.7);
    EXPECT_EQ(view.layer().opacity(), 1) << "alpha is clamped";
    view.setClipsToBounds(true);
    view.setBackgroundColor(Color::systemGray6());
    EXPECT_TRUE(view.layer().masksToBounds());
    EXPECT_EQ(view.layer().backgroundColor(), Color::systemGray6());
    view.setBackgroundColor(std::nullopt);
    EXPECT_FALSE(view.layer().backgroundColor());
}

} // namespace
