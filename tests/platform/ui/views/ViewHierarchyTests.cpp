/*
 * Checks the view tree as it is edited: order, ownership, links to superview and window, and what
 * flows down from parent to child. Every view carries a layer, and the layer tree has to follow
 * the view tree through each edit. LoggingView writes the hooks it hears into a log shared by
 * several views, so one list shows the order of calls across parent and child. The closing tests
 * cover values looked up through ancestors, such as tint and interface style.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

// Records the hooks a view hears, by name, into a shared log.
class LoggingView : public View {
public:
    // The log is held by reference, so it must outlive the view. The tests declare it before their
    // views, which makes it the last to be destroyed.
    LoggingView(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void willMoveToSuperview(View* s) override {
        log_.push_back(name_ + ".willMoveToSuperview(" + (s ? "view" : "null") + ")");
    }
    void didMoveToSuperview() override { log_.push_back(name_ + ".didMoveToSuperview"); }
    void willMoveToWindow(Window* w) override {
        log_.push_back(name_ + ".willMoveToWindow(" + (w ? "window" : "null") + ")");
    }
    void didMoveToWindow() override {
        // Reads the link instead of an argument, so the entry shows whether the window was already
        // updated when the hook ran.
        log_.push_back(name_ + ".didMoveToWindow(" + (window() ? "window" : "null") + ")");
    }
    void didAddSubview(View*) override { log_.push_back(name_ + ".didAddSubview"); }
    void willRemoveSubview(View*) override { log_.push_back(name_ + ".willRemoveSubview"); }
    void tintColorDidChange() override { log_.push_back(name_ + ".tintColorDidChange"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Returns borrowed pointers, back to front, so that a whole order can be compared in one
// expectation. They stay valid only while the views live.
std::vector<View*> order(const View& v) {
    std::vector<View*> out;
    for (const auto& s : v.subviews()) out.push_back(s.get());
    return out;
}

std::vector<Layer*> layerOrder(const View& v) {
    std::vector<Layer*> out;
    for (const auto& l : v.layer().sublayers()) out.push_back(l.get());
    return out;
}

class ViewHierarchyTest : public testsupport::ManualClockTest {};

TEST_F(ViewHierarchyTest, SubviewOrderAndLayerOrderFollowEveryEdit) {
    auto parent = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>(),
         d = std::make_shared<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    // Index 0 is the back, so c goes behind the two views already there.
    parent->insertSubview(c, 0);
    EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), a.get(), b.get()}));
    parent->insertSubviewAbove(d, c.get());
    EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), d.get(), a.get(), b.get()}));
    // b is already a child, so it is taken out and put back below d. It must not appear twice.
    parent->insertSubviewBelow(b, d.get()); // a move inside the same parent
    EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), b.get(), d.get(), a.get()}));
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(order(*parent), (std::vector<View*>{b.get(), d.get(), a.get(), c.get()}));
    parent->sendSubviewToBack(a.get());
    EXPECT_EQ(order(*parent), (std::vector<View*>{a.get(), b.get(), d.get(), c.get()}));
    parent->exchangeSubview(0, 3);
    EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), b.get(), d.get(), a.get()}));
    // Another move inside the parent: b leaves index 1, and the oversized index puts it last
    // instead of failing.
    parent->insertSubview(b, 99); // clamped to the end
    EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), d.get(), a.get(), b.get()}));
    d->removeFromSuperview();
    EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), a.get(), b.get()}));
    EXPECT_EQ(d->superview(), nullptr);
    EXPECT_EQ(d->layer().superlayer(), nullptr);
    // Checked after the whole series, so a single edit that missed the layers would show up here.
    EXPECT_EQ(layerOrder(*parent), (std::vector<Layer*>{&c->layer(), &a->layer(), &b->layer()}));
}

TEST_F(ViewHierarchyTest, SublayerInsertedAtZeroStaysBehindSubviewsAddedLater) {
    auto view = std::make_shared<View>();
    auto early = std::make_shared<View>();
    view->addSubview(early);
    auto gradient = Layer::make();
    // This layer belongs to no subview, so from here on positions in the subview list and the
    // sublayer list no longer match.
    view->layer().insertSublayer(gradient, 0);
    auto late = std::make_shared<View>();
    view->addSubview(late);
    auto back = std::make_shared<View>();
    // Index 0 counts subviews, not layers. Used directly as a layer index it would put back behind
    // the gradient and hide it.
    view->insertSubview(back, 0);
    EXPECT_EQ(layerOrder(*view),
              (std::vector<Layer*>{gradient.get(), &back->layer(), &early->layer(), &late->layer()}));
}

TEST_F(ViewHierarchyTest, MovingAViewToAnotherParentTakesItOutOfTheFirst) {
    auto p1 = std::make_shared<View>(), p2 = std::make_shared<View>(), child = std::make_shared<View>();
    p1->addSubview(child);
    // There is no explicit removal: adding to p2 must first detach the view and its layer from p1.
    p2->addSubview(child);
    EXPECT_TRUE(p1->subviews().empty());
    EXPECT_TRUE(p1->layer().sublayers().empty());
    EXPECT_EQ(child->superview(), p2.get());
    EXPECT_EQ(child->layer().superlayer(), &p2->layer());
}

TEST_F(ViewHierarchyTest, CyclesAreRefused) {
    auto a = std::make_shared<View>(), b = std::make_shared<View>();
    a->addSubview(b);
    // a already contains b, so accepting this would close a loop that walks up or down the tree
    // could not leave. Both calls are ignored and the first link stays.
    b->addSubview(a);
    a->addSubview(a);
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(b->subviews().size(), 0u);
    EXPECT_TRUE(b->isDescendant(a.get()));
    EXPECT_FALSE(a->isDescendant(b.get()));
}

TEST_F(ViewHierarchyTest, RemovingTheOnlyOwnerReferenceIsSafeAndTheSuperviewOwnsItsSubviews) {
    auto parent = std::make_shared<View>();
    std::weak_ptr<View> weakChild;
    {
        auto child = std::make_shared<View>();
        weakChild = child;
        parent->addSubview(child);
    }
    ASSERT_FALSE(weakChild.expired()) << "the superview keeps its subview alive";
    // The temporary from lock() holds the view until the statement ends. Removal drops the
    // superview's reference, and the view is destroyed just afterwards, not in the middle of its
    // own method.
    weakChild.lock()->removeFromSuperview();
    EXPECT_TRUE(weakChild.expired());
    EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(ViewHierarchyTest, WindowLinkReachesTheWholeSubtreeAndIsClearedOnRemoval) {
    auto window = std::make_shared<Window>();
    auto branch = std::make_shared<View>(), leaf = std::make_shared<View>();
    // The branch is built before it meets the window, so attaching it has to pass the link on to
    // views added earlier.
    branch->addSubview(leaf);
    EXPECT_EQ(leaf->window(), nullptr);
    window->addSubview(branch);
    EXPECT_EQ(branch->window(), window.get());
    EXPECT_EQ(leaf->window(), window.get());
    branch->removeFromSuperview();
    EXPECT_EQ(branch->window(), nullptr);
    EXPECT_EQ(leaf->window(), nullptr);
}

TEST_F(ViewHierarchyTest, HooksRunInThePlatformsOrder) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>();
    auto parent = std::make_shared<LoggingView>("parent", log);
    auto child = std::make_shared<LoggingView>("child", log);
    window->addSubview(parent);
    // Drops the entries from attaching the parent, leaving just those of the child's move.
    log.clear();
    parent->addSubview(child);
    // The window hooks nest inside the superview hooks, and the parent hears last. On removal the
    // parent hears first, while the child is still in place.
    EXPECT_EQ(log, (std::vector<std::string>{"child.willMoveToSuperview(view)", "child.willMoveToWindow(window)",
                                             "child.didMoveToWindow(window)", "child.didMoveToSuperview",
                                             "parent.didAddSubview"}));
    log.clear();
    child->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"parent.willRemoveSubview", "child.willMoveToSuperview(null)",
                                             "child.willMoveToWindow(null)", "child.didMoveToWindow(null)",
                                             "child.didMoveToSuperview"}));
    log.clear();
    parent->addSubview(child);
    parent->bringSubviewToFront(child.get());
    // addSubview accounts for the one entry, and bringing the view to the front must add none.
    EXPECT_EQ(std::count(log.begin(), log.end(), "child.didMoveToSuperview"), 1) << "a reorder is not a move";
}

TEST_F(ViewHierarchyTest, WindowOutlivedBySubviewsLeavesThemWithoutAWindow) {
    auto child = std::make_shared<View>();
    {
        auto window = std::make_shared<Window>();
        window->addSubview(child);
    }
    // The child outlives its window here. Its back links must be cleared as the window goes, or
    // they would point at a destroyed object.
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->layer().superlayer(), nullptr);
}

TEST_F(ViewHierarchyTest, ViewWithTagSearchesDepthFirstIncludingItself) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), a1 = std::make_shared<View>(), b = std::make_shared<View>();
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    a1->setTag(7);
    b->setTag(7);
    root->setTag(1);
    EXPECT_EQ(root->viewWithTag(1), root.get());
    // a1 and b share the tag. a1 wins although it lies deeper, because the whole branch under a is
    // searched before b.
    EXPECT_EQ(root->viewWithTag(7), a1.get());
    EXPECT_EQ(b->viewWithTag(7), b.get());
    EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(ViewHierarchyTest, TintIsInheritedUntilSetAndChangesAreAnnounced) {
    std::vector<std::string> log;
    auto root = std::make_shared<LoggingView>("root", log);
    auto mid = std::make_shared<LoggingView>("mid", log);
    auto leaf = std::make_shared<LoggingView>("leaf", log);
    root->addSubview(mid);
    mid->addSubview(leaf);
    // With no tint set on any of the three views, the lookup ends at system blue.
    EXPECT_EQ(leaf->tintColor(), Color::systemBlue());
    log.clear();
    root->setTintColor(Color::systemRed());
    EXPECT_EQ(leaf->tintColor(), Color::systemRed());
    // The change is announced from the top down, and also to views that merely inherit the colour.
    EXPECT_EQ(log, (std::vector<std::string>{"root.tintColorDidChange", "mid.tintColorDidChange",
                                             "leaf.tintColorDidChange"}));

    log.clear();
    mid->setTintColor(Color::systemGreen());
    root->setTintColor(Color::systemOrange());
    EXPECT_EQ(leaf->tintColor(), Color::systemGreen()) << "the nearest own tint wins";
    // Once mid has its own tint, a change at the root no longer affects its subtree, so only the
    // root is told.
    EXPECT_EQ(log, (std::vector<std::string>{"mid.tintColorDidChange", "leaf.tintColorDidChange",
                                             "root.tintColorDidChange"}));

    log.clear();
    root->addSubview(leaf); // moving under a differently tinted parent
    EXPECT_EQ(leaf->tintColor(), Color::systemOrange());
    // The move changes leaf from green to orange, which counts as one change although nobody set a
    // tint on it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "leaf.tintColorDidChange"), 1);
    // Clearing mid's own tint returns it to the inherited colour, which is orange by now.
    mid->setTintColor(std::nullopt);
    EXPECT_EQ(mid->tintColor(), Color::systemOrange());
}

TEST_F(ViewHierarchyTest, InterfaceStyleResolvesFromOverridesThenScreen) {
    auto window = std::make_shared<Window>();
    auto panel = std::make_shared<View>(), label = std::make_shared<View>();
    window->addSubview(panel);
    panel->addSubview(label);
    EXPECT_EQ(label->effectiveUserInterfaceStyle(), UserInterfaceStyle::Dark) << "the system appearance";
    panel->setOverrideUserInterfaceStyle(UserInterfaceStyle::Light);
    EXPECT_EQ(label->effectiveUserInterfaceStyle(), UserInterfaceStyle::Light);
    // The layer must agree with its view, since it resolves a style of its own.
    EXPECT_EQ(label->layer().effectiveUserInterfaceStyle(), UserInterfaceStyle::Light);
    EXPECT_EQ(Color::label().resolved(label->effectiveUserInterfaceStyle()), Color(0, 0, 0));
    // An override works downwards only: the window above the panel keeps the system style.
    EXPECT_EQ(window->effectiveUserInterfaceStyle(), UserInterfaceStyle::Dark);
}

} // namespace
