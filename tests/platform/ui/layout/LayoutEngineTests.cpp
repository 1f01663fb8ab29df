/*
 * Drives constraint layout end to end: tests build small view trees, activate constraints, run a
 * pass and compare frames with numbers that can be worked out by hand. Activating a constraint,
 * changing its constant or invalidating a content size leaves frames alone until layoutIfNeeded
 * runs, so most checks follow such a call. Small view classes supply fixed content, wrapping
 * content and a layout counter. The fixture's root is the usual superview, and most table-driven
 * tests replace it for each case to start with a fresh tree. Later tests also look at console
 * output, at how often content sizes are read, and at the size of the solver itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/layout/cassowary/Solver.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/ViewLayoutState.h"
#include "platform/ui/layout/cassowary/Solver.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

// A view with a content size, as a label or an image view would have.
class SizedView : public View {
public:
    explicit SizedView(Size size) : size_(size) {}
    Size intrinsicContentSize() const override { return size_; }
    // The invalidation is what makes the next pass read the new size. A pass rereads content sizes
    // where it was told of a change, as the read-counting test below shows, so changing the field
    // alone could leave the old size in use.
    void setSize(Size size) {
        size_ = size;
        invalidateIntrinsicContentSize();
    }

private:
    Size size_;
};

// Text that wraps: `characters` glyphs of 10 points, 20 points a line.
class WrappingView : public View {
public:
    explicit WrappingView(int characters) : characters_(characters) {}
    void setCharacters(int characters) {
        characters_ = characters;
        invalidateIntrinsicContentSize();
    }
    // The size on a single line, used before a width is known: 25 characters give 250 x 20.
    Size intrinsicContentSize() const override { return {characters_ * 10.0, 20}; }
    Size intrinsicContentSizeForWidth(double width) const override {
        // At least one character counts as fitting, which keeps the division below away from zero
        // for widths under 10. For 25 characters at width 100, 10 fit a line, 2.5 rounds up to 3
        // lines and the height is 60. A partly fitting character does not count: 318 points hold
        // 31.
        const double perLine = std::max(1.0, std::floor(width / 10));
        return {characters_ * 10.0, std::ceil(characters_ / perLine) * 20};
    }

private:
    int characters_;
};

// Counts layoutSubviews calls and does not forward them to the base class. Its subviews are still
// placed by constraints in the tests below, so the count can be taken without disturbing the
// frames under test.
class CountingView : public View {
public:
    using View::View;
    void layoutSubviews() override { ++layouts; }
    int layouts = 0;
};

// Makes a view that is placed by constraints alone. With the flag left on, the view's empty frame
// would act as constraints of its own and win over the ones a test adds, as the frame-based test
// below shows for a width.
std::shared_ptr<View> constrained() {
    auto view = std::make_shared<View>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

class LayoutEngineTest : public testsupport::ManualClockTest {
protected:
    // The root has a fixed frame and no superview, so it is the top of the tree and the place
    // where most passes start. The base fixture is set up before it.
    void SetUp() override {
        ManualClockTest::SetUp();
        root = std::make_shared<View>(Rect{0, 0, 400, 800});
    }
    // Reads root at the time of the call, so a test that replaces root must do so before adding
    // views. The result has the base type: a test that needs a subclass's own members keeps its
    // own pointer and ignores the return value.
    std::shared_ptr<View> add(std::shared_ptr<View> view, View* parent = nullptr) {
        (parent ? parent : root.get())->addSubview(view);
        return view;
    }
    // Google Test allows one stderr capture at a time, so the work passed in must not call this
    // helper again. Whatever the work prints is returned and does not reach the test's own output.
    std::string captureStderr(const std::function<void()>& work) {
        testing::internal::CaptureStderr();
        work();
        return testing::internal::GetCapturedStderr();
    }
    std::shared_ptr<View> root;
};

TEST_F(LayoutEngineTest, AnchorsPlaceViews) {
    struct Case {
        std::string name;
        // Builds constraints for a and b (both children of the 400 x 800 root).
        std::function<std::vector<std::shared_ptr<LayoutConstraint>>(View& root, View& a, View& b)> build;
        // Expected frames. Both views are direct children of the root, so these are also root
        // coordinates.
        Rect a, b;
    };
    const std::vector<Case> cases{
        {"centred with a fixed size",
         [](View& r, View& a, View& b) {
             // The origin follows from the centre: (400 - 100) / 2 = 150 and (800 - 50) / 2 = 375.
             // The second view is pinned to the corner with no size, just so that it has one
             // definite frame.
             return std::vector{a.centerXAnchor().constraintEqualTo(r.centerXAnchor()),
                                a.centerYAnchor().constraintEqualTo(r.centerYAnchor()),
                                a.widthAnchor().constraintEqualToConstant(100),
                                a.heightAnchor().constraintEqualToConstant(50),
                                b.topAnchor().constraintEqualTo(r.topAnchor()),
                                b.leadingAnchor().constraintEqualTo(r.leadingAnchor()),
                                b.widthAnchor().constraintEqualToConstant(0),
                                b.heightAnchor().constraintEqualToConstant(0)};
         },
         {150, 375, 100, 50},
         {0, 0, 0, 0}},
        {"chained below and inset",
         [](View& r, View& a, View& b) {
             // A constant is added to the other anchor, so insets from the trailing and bottom
             // edges are negative. The first view runs from 16 to 400 - 16 = 384, 368 wide. The
             // second starts at 20 + 44 + 12 = 76 and ends at 800 - 100 = 700, which leaves a
             // height of 624 that no constraint states directly.
             return std::vector{a.topAnchor().constraintEqualTo(r.topAnchor(), 20),
                                a.leadingAnchor().constraintEqualTo(r.leadingAnchor(), 16),
                                a.trailingAnchor().constraintEqualTo(r.trailingAnchor(), -16),
                                a.heightAnchor().constraintEqualToConstant(44),
                                b.topAnchor().constraintEqualTo(a.bottomAnchor(), 12),
                                b.leadingAnchor().constraintEqualTo(a.leadingAnchor()),
                                b.trailingAnchor().constraintEqualTo(a.trailingAnchor()),
                                b.bottomAnchor().constraintEqualTo(r.bottomAnchor(), -100)};
         },
         {16, 20, 368, 44},
         {16, 76, 368, 624}},
        {"multiplier and aspect",
         [](View& r, View& a, View& b) {
             // For width and height anchors the second argument is a multiplier and the third a
             // constant, unlike the edge anchors above, where the second is the constant. The
             // first view is 400 * 0.5 = 200 wide and 200 * 0.75 = 150 high; the second is 200 *
             // 0.5 + 10 = 110 wide.
             return std::vector{a.leadingAnchor().constraintEqualTo(r.leadingAnchor()),
                                a.topAnchor().constraintEqualTo(r.topAnchor()),
                                a.widthAnchor().constraintEqualTo(r.widthAnchor(), 0.5),
                                a.heightAnchor().constraintEqualTo(a.widthAnchor(), 0.75),
                                b.leadingAnchor().constraintEqualTo(a.trailingAnchor()),
                                b.topAnchor().constraintEqualTo(a.topAnchor()),
                                b.widthAnchor().constraintEqualTo(a.widthAnchor(), 0.5, 10),
                                b.heightAnchor().constraintEqualTo(a.heightAnchor())};
         },
         {0, 0, 200, 150},
         {200, 0, 110, 150}},
        {"inequality beats an optional wish",
         [](View& r, View& a, View& b) {
             // The wish for 500 cannot be met: the required edges leave the space from 10 to 390.
             // An optional constraint is then satisfied as nearly as possible, so the width
             // becomes 380 and not some smaller value that would also fit.
             auto wish = a.widthAnchor().constraintEqualToConstant(500);
             wish->setPriority(750);
             // Two optional heights disagree, and the higher priority wins outright: the result is
             // 90, not a value between 10 and 90.
             auto low = b.heightAnchor().constraintEqualToConstant(10);
             low->setPriority(250);
             auto high = b.heightAnchor().constraintEqualToConstant(90);
             high->setPriority(999);
             // The inequalities settle on their bounds here: the height is 30, and the second
             // view's top is 30 + 8 = 38. The pair of at most 60 and at least 60 has to act like
             // an equality.
             return std::vector{a.leadingAnchor().constraintEqualTo(r.leadingAnchor(), 10),
                                a.topAnchor().constraintEqualTo(r.topAnchor()),
                                a.trailingAnchor().constraintLessThanOrEqualTo(r.trailingAnchor(), -10),
                                a.heightAnchor().constraintGreaterThanOrEqualToConstant(30),
                                wish,
                                b.leadingAnchor().constraintEqualTo(r.leadingAnchor()),
                                b.topAnchor().constraintGreaterThanOrEqualTo(a.bottomAnchor(), 8),
                                b.widthAnchor().constraintLessThanOrEqualToConstant(60),
                                b.widthAnchor().constraintGreaterThanOrEqualToConstant(60),
                                low,
                                high};
         },
         {10, 0, 380, 30},
         {0, 38, 60, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root drops the previous case's views and constraints, so a case cannot pass or
        // fail because of the one before it.
        root = std::make_shared<View>(Rect{0, 0, 400, 800});
        auto a = add(constrained());
        auto b = add(constrained());
        // Both views must be under the root by now, since activation looks for an ancestor that
        // the two ends of a constraint share.
        LayoutConstraint::activate(c.build(*root, *a, *b));
        root->layoutIfNeeded();
        EXPECT_EQ(a->frame(), c.a);
        EXPECT_EQ(b->frame(), c.b);
    }
}

TEST_F(LayoutEngineTest, ConstraintsAreOwnedByTheClosestCommonAncestorAndDroppedWithRemovedViews) {
    auto container = add(constrained());
    auto inner = add(constrained(), container.get());
    auto sibling = add(constrained());
    // Three constraints with three different owners. The siblings' branches meet at the root; a
    // constraint on one view alone belongs to that view; and where one end is an ancestor of the
    // other, that ancestor is the owner.
    auto toSibling = inner->topAnchor().constraintEqualTo(sibling->bottomAnchor());
    auto own = inner->widthAnchor().constraintEqualToConstant(20);
    auto insideContainer = inner->leadingAnchor().constraintEqualTo(container->leadingAnchor());
    LayoutConstraint::activate({toSibling, own, insideContainer});
    EXPECT_EQ(toSibling->owner(), root.get());
    EXPECT_EQ(own->owner(), inner.get());
    EXPECT_EQ(insideContainer->owner(), container.get());

    // Removal cuts the inner view off from the sibling, so the constraint between them is
    // deactivated. The other two have both ends inside the removed subtree and stay active, ready
    // for it to be added elsewhere.
    container->removeFromSuperview();
    EXPECT_FALSE(toSibling->isActive()) << "ties to the view's old surroundings go";
    EXPECT_TRUE(own->isActive());
    EXPECT_TRUE(insideContainer->isActive()) << "constraints within the removed subtree stay";
    // The constraint to the sibling was the only one the root owned, so its list must now be
    // empty.
    EXPECT_TRUE(root->constraints().empty());

    // This view has no superview, so no ancestor is shared with the sibling. Activation reports
    // that on the console and returns, and the test goes on.
    auto stranger = constrained();
    std::string log =
        captureStderr([&] { sibling->topAnchor().constraintEqualTo(stranger->topAnchor())->setActive(true); });
    EXPECT_NE(log.find("no common ancestor"), std::string::npos);
}

TEST_F(LayoutEngineTest, ConstantAndPriorityChangesApplyInTheNextPass) {
    auto view = add(constrained());
    auto top = view->topAnchor().constraintEqualTo(root->topAnchor(), 10);
    auto height = view->heightAnchor().constraintEqualToConstant(40);
    LayoutConstraint::activate({top, height, view->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                view->widthAnchor().constraintEqualToConstant(40)});
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame(), Rect(0, 10, 40, 40));

    // Setting the constant just records the change. The two checks that follow pin down that the
    // frame stays as it was until the pass and moves in it.
    top->setConstant(100);
    EXPECT_EQ(view->frame(), Rect(0, 10, 40, 40)) << "nothing moves before the pass";
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame(), Rect(0, 100, 40, 40));

    // Both heights are optional by the time the pass runs, so they compete by priority and 500
    // beats 250. The old one has to be lowered as well: left required, it would hold the height at
    // 40. Its priority changes while it is active, without being taken out first.
    auto taller = view->heightAnchor().constraintEqualToConstant(80);
    taller->setPriority(500);
    height->setPriority(250);
    taller->setActive(true);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame().size.height, 80);

    // With the stronger height gone, the weaker one has nothing against it and is met in full, so
    // the height returns to 40.
    taller->setActive(false);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame().size.height, 40);
}

TEST_F(LayoutEngineTest, ConflictingRequiredConstraintIsBrokenWithOneConsoleLine) {
    auto view = add(constrained());
    // The console line names a view by this identifier, which is what lets the checks below look
    // for box.width.
    view->setAccessibilityIdentifier("box");
    auto first = view->widthAnchor().constraintEqualToConstant(100);
    auto second = view->widthAnchor().constraintEqualToConstant(200);
    second->setIdentifier("later");
    // Order matters here: the two widths cannot both hold, and the one activated later is the one
    // given up. Swapping them in this list would swap the names in the message and the resulting
    // width.
    LayoutConstraint::activate({view->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                view->topAnchor().constraintEqualTo(root->topAnchor()),
                                view->heightAnchor().constraintEqualToConstant(10), first, second});
    // Activation is done before the capture starts, so the line counted here comes from the pass
    // that finds the conflict.
    const std::string log = captureStderr([&] { root->layoutIfNeeded(); });
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("breaking box.width == 200"), std::string::npos) << log;
    EXPECT_NE(log.find("\"later\""), std::string::npos) << log;
    EXPECT_NE(log.find("conflicts with box.width == 100"), std::string::npos) << log;
    EXPECT_EQ(view->frame().size.width, 100) << "the later constraint is the one dropped";

    EXPECT_EQ(captureStderr([&] { root->layoutIfNeeded(); }), "") << "reported once, not every pass";

    // The broken constraint is still active and was merely left out of the solution. Once the
    // width of 100 goes, the next pass can take it in without its being activated again.
    first->setActive(false);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame().size.width, 200) << "the broken one comes back once it fits";
}

TEST_F(LayoutEngineTest, AConstraintMovedInPlaceIsNamedWithItsNewConstant) {
    auto view = add(constrained());
    view->setAccessibilityIdentifier("box");
    auto width = view->widthAnchor().constraintEqualToConstant(100);
    LayoutConstraint::activate({view->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                view->topAnchor().constraintEqualTo(root->topAnchor()),
                                view->heightAnchor().constraintEqualToConstant(10), width});
    root->layoutIfNeeded();
    // Two changes, each with its own pass, take the width from 100 to 120 to 130. A message built
    // from a constant remembered earlier would show 100 or 120, and the check for 130 would fail.
    for (const double constant : {120.0, 130.0}) {
        width->setConstant(constant);
        root->layoutIfNeeded();
    }
    ASSERT_EQ(view->frame().size.width, 130);

    // Activated after the other width, so this is the one that breaks, and the one being tested
    // appears in the message as what it conflicts with.
    auto wider = view->widthAnchor().constraintEqualToConstant(200);
    wider->setActive(true);
    const std::string log = captureStderr([&] { root->layoutIfNeeded(); });
    EXPECT_NE(log.find("breaking box.width == 200"), std::string::npos) << log;
    EXPECT_NE(log.find("conflicts with box.width == 130"), std::string::npos) << log;
}

TEST_F(LayoutEngineTest, FrameBasedViewsKeepTheirFramesAndAutoresize) {
    auto frameBased = add(std::make_shared<View>(Rect{20, 30, 100, 50}));
    auto pinned = add(constrained());
    // The frame-based view takes part through its frame: its bottom is 30 + 50 = 80, so the pinned
    // view starts at 80 + 5 = 85 and copies its x of 20 and its width of 100.
    LayoutConstraint::activate({pinned->topAnchor().constraintEqualTo(frameBased->bottomAnchor(), 5),
                                pinned->leadingAnchor().constraintEqualTo(frameBased->leadingAnchor()),
                                pinned->widthAnchor().constraintEqualTo(frameBased->widthAnchor()),
                                pinned->heightAnchor().constraintEqualToConstant(10)});
    root->layoutIfNeeded();
    EXPECT_EQ(frameBased->frame(), Rect(20, 30, 100, 50));
    EXPECT_EQ(pinned->frame(), Rect(20, 85, 100, 10));

    // An anchor does not turn the flag off: the frame's own constraints win over a contradiction.
    auto contradiction = frameBased->widthAnchor().constraintEqualToConstant(300);
    // The conflict is expected here, and the capture keeps its message out of the test output. The
    // returned text is not examined.
    captureStderr([&] {
        contradiction->setActive(true);
        root->layoutIfNeeded();
    });
    EXPECT_EQ(frameBased->frame().size.width, 100);
    contradiction->setActive(false);

    struct Case {
        AutoresizingMask mask;
        Rect after; // root grows from 400 x 800 to 600 x 1000
    };
    // The root grows by 200 each way. A flexible size takes all the growth, 100 + 200 = 300 and 50
    // + 200 = 250; a flexible left margin alone moves x to 220. With both side margins flexible,
    // the growth is shared in proportion to them: the left is 20, the right 400 - 120 = 280, so
    // the left gains 200 * 20 / 300, about 13.3.
    const Case cases[] = {
        {AutoresizingMask::None, {20, 30, 100, 50}},
        {AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight, {20, 30, 300, 250}},
        {AutoresizingMask::FlexibleLeftMargin, {220, 30, 100, 50}},
        {AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin,
         {20 + 200 * 20.0 / 300, 30, 100, 50}},
    };
    for (const auto& c : cases) {
        root = std::make_shared<View>(Rect{0, 0, 400, 800});
        auto view = add(std::make_shared<View>(Rect{20, 30, 100, 50}));
        view->setAutoresizingMask(c.mask);
        // Ties the view into the constraint system, so its resized frame has to be known there
        // too. The follower sits at the view's bottom edge: 30 + 250 = 280 when the height is
        // flexible, 80 otherwise.
        auto follower = add(constrained());
        LayoutConstraint::activate({follower->topAnchor().constraintEqualTo(view->bottomAnchor()),
                                    follower->leadingAnchor().constraintEqualTo(view->leadingAnchor()),
                                    follower->widthAnchor().constraintEqualTo(view->widthAnchor()),
                                    follower->heightAnchor().constraintEqualToConstant(1)});
        // The same frame and mask without a constraint on it, so that both ways of resizing a view
        // must give the same result.
        auto loose = add(std::make_shared<View>(Rect{20, 30, 100, 50})); // not in any constraint
        loose->setAutoresizingMask(c.mask);
        // This pass settles the tree at 400 x 800 first, so that the next one sees a real change
        // of size.
        root->layoutIfNeeded();
        root->setFrame({0, 0, 600, 1000});
        root->layoutIfNeeded();
        EXPECT_NEAR(view->frame().origin.x, c.after.origin.x, 1e-6);
        EXPECT_EQ(view->frame().size, c.after.size);
        EXPECT_NEAR(loose->frame().origin.x, c.after.origin.x, 1e-6);
        EXPECT_EQ(loose->frame().size, c.after.size);
        EXPECT_EQ(follower->frame().origin.y, c.after.maxY());
    }
}

TEST_F(LayoutEngineTest, IntrinsicSizesHugAndResistByPriority) {
    // Two labels in a 300-point row: [a][b] with 8 between, pinned at both ends.
    struct Case {
        std::string name;
        Size a, b;
        float aHugging, bHugging, aCompression, bCompression;
        double aWidth, bWidth;
    };
    // The gap leaves 300 - 8 = 292 points for the two widths. In the first pair of cases the
    // contents need 150 and one view must stretch: 292 - 100 = 192 or 292 - 50 = 242. In the
    // second pair they need 400 and one must shrink: 292 - 200 = 92. Priorities differ by a single
    // point, which is enough to decide who gives way.
    const std::vector<Case> cases{
        {"the lower hugging stretches", {100, 20}, {50, 20}, 251, 250, 750, 750, 100, 192},
        {"...whichever it is", {100, 20}, {50, 20}, 250, 251, 750, 750, 242, 50},
        {"the lower compression resistance gives way", {200, 20}, {200, 20}, 250, 250, 749, 750, 92, 200},
        {"...whichever it is", {200, 20}, {200, 20}, 250, 250, 750, 749, 200, 92},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root = std::make_shared<View>(Rect{0, 0, 300, 100});
        auto a = std::make_shared<SizedView>(c.a);
        auto b = std::make_shared<SizedView>(c.b);
        for (auto& v : {a, b}) {
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
            add(v);
        }
        a->setContentHuggingPriority(c.aHugging, LayoutAxis::Horizontal);
        b->setContentHuggingPriority(c.bHugging, LayoutAxis::Horizontal);
        a->setContentCompressionResistancePriority(c.aCompression, LayoutAxis::Horizontal);
        b->setContentCompressionResistancePriority(c.bCompression, LayoutAxis::Horizontal);
        // No width or height is constrained directly. Both widths come out of the pinned ends and
        // the content sizes, and the heights come from the content alone.
        LayoutConstraint::activate({a->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                    b->leadingAnchor().constraintEqualTo(a->trailingAnchor(), 8),
                                    b->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                    a->topAnchor().constraintEqualTo(root->topAnchor()),
                                    b->topAnchor().constraintEqualTo(root->topAnchor())});
        root->layoutIfNeeded();
        EXPECT_EQ(a->frame().size.width, c.aWidth);
        EXPECT_EQ(b->frame().size.width, c.bWidth);
        EXPECT_EQ(a->frame().size.height, 20) << "intrinsic height with nothing against it";
    }

    // A new intrinsic size takes effect in the next pass.
    root = std::make_shared<View>(Rect{0, 0, 300, 100});
    // Centring shows the size change in the origin as well: (300 - 80) / 2 = 110 at first, then
    // (300 - 120) / 2 = 90.
    auto label = std::make_shared<SizedView>(Size{80, 20});
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    add(label);
    LayoutConstraint::activate({label->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
                                label->topAnchor().constraintEqualTo(root->topAnchor())});
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame(), Rect(110, 0, 80, 20));
    label->setSize({120, 30});
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame(), Rect(90, 0, 120, 30));
    // Without a content size the view has no size of its own, so explicit constraints supply one:
    // (300 - 10) / 2 = 145 for x.
    label->setSize({View::noIntrinsicMetric, View::noIntrinsicMetric});
    auto width = label->widthAnchor().constraintEqualToConstant(10);
    auto height = label->heightAnchor().constraintEqualToConstant(10);
    LayoutConstraint::activate({width, height});
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame(), Rect(145, 0, 10, 10));
}

TEST_F(LayoutEngineTest, RequiredHuggingAndCompressionResistanceHoldLikeRequiredConstraints) {
    // A 100 x 20 view whose width is also required to be 150 (or 50).
    struct Case {
        std::string name;
        float hugging, compression;
        double requiredWidth;
        double width;
        std::string broken; // the console line's subject; empty: no conflict
    };
    // Hugging resists growing beyond the content width of 100, and compression resistance resists
    // shrinking below it. At 1000 they count as required and the explicit width is the one broken;
    // at 999 they yield silently. Each conflict case therefore has a partner that differs in one
    // priority point.
    const std::vector<Case> cases{
        {"required hugging keeps the content width", 1000, 750, 150, 100, "box.width == 150"},
        {"optional hugging gives way", 999, 750, 150, 150, ""},
        {"required compression resistance keeps the content width", 250, 1000, 50, 100, "box.width == 50"},
        {"optional compression resistance gives way", 250, 999, 50, 50, ""},
        {"both required and no conflict", 1000, 1000, -1, 100, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root = std::make_shared<View>(Rect{0, 0, 400, 800});
        auto box = std::make_shared<SizedView>(Size{100, 20});
        box->setAccessibilityIdentifier("box");
        box->setTranslatesAutoresizingMaskIntoConstraints(false);
        add(box);
        box->setContentHuggingPriority(c.hugging, LayoutAxis::Horizontal);
        box->setContentCompressionResistancePriority(c.compression, LayoutAxis::Horizontal);
        LayoutConstraint::activate({box->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                    box->topAnchor().constraintEqualTo(root->topAnchor())});
        // A negative width stands for no explicit width, which leaves the view at its content size
        // even though both priorities are required.
        if (c.requiredWidth >= 0) box->widthAnchor().constraintEqualToConstant(c.requiredWidth)->setActive(true);
        const std::string log = captureStderr([&] { root->layoutIfNeeded(); });
        EXPECT_EQ(box->frame().size.width, c.width);
        if (c.broken.empty()) {
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("breaking " + c.broken), std::string::npos) << log;
        // The first and last occurrences differ only if box.width appears at least twice: once for
        // the broken constraint and once for the content constraint it ran into.
        EXPECT_NE(log.find("box.width"), log.rfind("box.width")) << "names the content constraint too: " << log;
        EXPECT_EQ(captureStderr([&] { root->layoutIfNeeded(); }), "") << "reported once";
    }

    // Required hugging follows a new content size, and a height that follows the width.
    root = std::make_shared<View>(Rect{0, 0, 132, 800});
    // The room is 132 - 16 - 16 = 100 points, so 25 characters need 3 lines and 60 points.
    auto text = std::make_shared<WrappingView>(25);
    text->setTranslatesAutoresizingMaskIntoConstraints(false);
    add(text);
    // Required vertical hugging makes the content height a hard upper limit. That limit has to be
    // the 60 points for the solved width and not the 20 of a single line, and the empty log checks
    // that no conflict was reported on the way there.
    text->setContentHuggingPriority(1000, LayoutAxis::Vertical);
    LayoutConstraint::activate({text->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16),
                                text->trailingAnchor().constraintLessThanOrEqualTo(root->trailingAnchor(), -16),
                                text->topAnchor().constraintEqualTo(root->topAnchor())});
    const std::string log = captureStderr([&] { root->layoutIfNeeded(); });
    EXPECT_EQ(text->frame(), Rect(16, 0, 100, 60)) << log;
    EXPECT_EQ(log, "");
}

TEST_F(LayoutEngineTest, ContentKeepsFittingAfterViewsComeAndGoAndSizesChange) {
    // A centred bubble within 40-point margins around an icon and content in a row with an
    // 18-point inset: its width is the content's plus 68, at most 310 in a 390-point root. Rounding left in the solver by
    // earlier views (removed since) once kept every later bubble at 310.
    // The bubbles' host is a frame-based view filling a window, as a screen's view would be.
    auto window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    window->makeKeyAndVisible();
    root = std::make_shared<View>(Rect{0, 0, 390, 844});
    window->addSubview(root);
    window->layoutIfNeeded();
    struct Bubble {
        std::shared_ptr<View> container;
        std::shared_ptr<Label> content;
    };
    // The numbers in the tables below are character counts, although they are called widths. They
    // become a string of that many letters, and the label decides how wide that is.
    auto text = [](double characters) { return std::string(static_cast<std::size_t>(characters), 'x'); };
    // Adds one more bubble to the root, beside any that are still there, and lays out the window
    // before returning. The caller can read the frame at once and is responsible for removing the
    // container.
    auto show = [&](double width) {
        Bubble bubble{constrained(), std::make_shared<Label>()};
        bubble.content->setNumberOfLines(0);
        bubble.content->setText(text(width));
        // The content size deliberately differs from the required 22 x 22. The size constraints
        // for the content stay unsatisfied by 1.7 and 2.7 points, so every bubble brings
        // fractional errors into the solver, the kind of value that could leave rounding behind.
        auto icon = std::make_shared<SizedView>(Size{23.7, 19.3}); // a symbol's glyph, held to 22 x 22
        icon->setTranslatesAutoresizingMaskIntoConstraints(false);
        auto stack = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{icon, bubble.content});
        stack->setAxis(LayoutAxis::Horizontal);
        stack->setSpacing(10);
        stack->setAlignment(StackView::Alignment::Center);
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        bubble.container->addSubview(stack);
        add(bubble.container);
        View& c = *bubble.container;
        View& t = *stack;
        // Required margins of 40 on both sides limit the container to 390 - 80 = 310, and centring
        // keeps it symmetrical between them. No width is given: it has to come from the stack
        // inside plus the insets.
        LayoutConstraint::activate({c.centerXAnchor().constraintEqualTo(root->centerXAnchor()),
                                    c.bottomAnchor().constraintEqualTo(root->safeAreaLayoutGuide().bottomAnchor(), -60),
                                    c.leadingAnchor().constraintGreaterThanOrEqualTo(root->leadingAnchor(), 40),
                                    c.trailingAnchor().constraintLessThanOrEqualTo(root->trailingAnchor(), -40),
                                    t.topAnchor().constraintEqualTo(c.topAnchor(), 14),
                                    t.bottomAnchor().constraintEqualTo(c.bottomAnchor(), -14),
                                    t.leadingAnchor().constraintEqualTo(c.leadingAnchor(), 18),
                                    t.trailingAnchor().constraintEqualTo(c.trailingAnchor(), -18),
                                    icon->widthAnchor().constraintEqualToConstant(22),
                                    icon->heightAnchor().constraintEqualToConstant(22)});
        window->layoutIfNeeded();
        return bubble;
    };
    // The 68 is 18 + 22 + 10 + 18: inset, icon, spacing, inset. A separate label outside the tree
    // measures the same text, so the expected value follows the font in use and cannot be affected
    // by the solver.
    auto expected = [&](double characters) {
        Label probe;
        probe.setText(text(characters));
        return std::min(probe.intrinsicContentSize().width + 68, 310.0);
    };

    struct Case {
        std::string name;
        std::vector<double> widths;
        bool keepPrevious; // the previous bubble stays while the next one shows
    };
    const std::vector<Case> cases{
        {"wide, then narrow", {80, 4}, false},
        {"narrow after narrow", {4, 4, 4}, false},
        {"wide, narrow, medium, narrow", {80, 4, 25, 4}, false},
        {"next to the previous one", {80, 4, 25}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with null pointers, which is why the removals below test the container: the first
        // bubble of a case has no predecessor.
        Bubble previous;
        for (const double width : c.widths) {
            Bubble bubble = show(width);
            EXPECT_NEAR(bubble.container->frame().size.width, expected(width), 1e-6) << width;
            // The previous bubble is still in the tree while the new one is first laid out,
            // whatever the flag says. The flag decides whether it leaves before the second pass or
            // after it, so the width is checked both with the neighbour gone and with it still
            // there.
            if (!c.keepPrevious && previous.container) previous.container->removeFromSuperview();
            root->layoutIfNeeded();
            EXPECT_NEAR(bubble.container->frame().size.width, expected(width), 1e-6)
                << width << ", once the other left";
            if (c.keepPrevious && previous.container) previous.container->removeFromSuperview();
            previous = bubble;
        }
        // Leaves the root without bubbles for the next case, while the solver goes on with
        // whatever history it has.
        previous.container->removeFromSuperview();
    }

    // One bubble whose content changes size again and again.
    Bubble bubble = show(600);
    for (const double width : {4, 80, 25, 4, 40, 1}) {
        bubble.content->setText(text(width));
        root->layoutIfNeeded();
        EXPECT_NEAR(bubble.container->frame().size.width, expected(width), 1e-6) << width;
    }
}

TEST_F(LayoutEngineTest, ALayoutAfterConstantOrContentChangesReadsOnlyThose) {
    // A column of 12 views with content sizes that count how often layout asks for them.
    class CountingContent : public SizedView {
    public:
        using SizedView::SizedView;
        // Counting happens in a const method, hence the mutable field. The value itself comes from
        // the base class unchanged, so counting has no effect on the layout.
        Size intrinsicContentSize() const override {
            ++asked;
            return SizedView::intrinsicContentSize();
        }
        mutable int asked = 0;
    };
    std::vector<std::shared_ptr<CountingContent>> rows;
    std::vector<std::shared_ptr<LayoutConstraint>> gaps;
    // Each row hangs from the one above it, so a change high in the column moves every row below.
    // A row takes 8 + 20 = 28 points, which puts the top of row i at 28 * i + 8. The gap
    // constraints are kept so that one can be changed later.
    for (int i = 0; i < 12; ++i) {
        auto row = std::make_shared<CountingContent>(Size{100.0 + i, 20});
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        add(row);
        gaps.push_back(i == 0 ? row->topAnchor().constraintEqualTo(root->topAnchor(), 8)
                              : row->topAnchor().constraintEqualTo(rows.back()->bottomAnchor(), 8));
        LayoutConstraint::activate({gaps.back(), row->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16)});
        rows.push_back(row);
    }
    root->layoutIfNeeded();
    // Reads the counters and resets them, so each call reports the reads since the call before. An
    // extra call between a change and its check would throw the counts away.
    auto askedOf = [&] {
        std::vector<int> asked;
        for (auto& row : rows) {
            asked.push_back(row->asked);
            row->asked = 0;
        }
        return asked;
    };
    const std::vector<int> first = askedOf();
    EXPECT_EQ(std::count(first.begin(), first.end(), 0), 0) << "the first pass reads everything";

    // Row 5 moves from 148 to 160, and the rows below it move by the same 12 points: row 11 goes
    // from 316 to 328. The content sizes have not changed, so the pass must get there without
    // asking for them.
    gaps[5]->setConstant(20);
    root->layoutIfNeeded();
    EXPECT_EQ(askedOf(), std::vector<int>(12, 0)) << "a constant change reads no content size";
    EXPECT_EQ(rows[5]->frame().origin.y, 5 * 28 + 20.0);
    EXPECT_EQ(rows[11]->frame().origin.y, 11 * 28 + 20.0);

    // Row 3 grows from 20 to 40 points. Together with the 12 from the wider gap, row 11 now starts
    // at 316 + 12 + 20 = 348, which is 11 * 28 + 40. Only the row that was invalidated may be
    // asked for its size.
    rows[3]->setSize({50, 40});
    root->layoutIfNeeded();
    const std::vector<int> asked = askedOf();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(asked[i] > 0, i == 3) << i;
    EXPECT_EQ(rows[3]->frame().size, (Size{50, 40}));
    EXPECT_EQ(rows[11]->frame().origin.y, 11 * 28 + 40.0);

    // A view joining the tree is a larger change than a new constant: here the pass is expected to
    // read every row again, even though the new view is not tied to any of them.
    auto extra = add(constrained());
    LayoutConstraint::activate({extra->topAnchor().constraintEqualTo(root->topAnchor()),
                                extra->leadingAnchor().constraintEqualTo(root->leadingAnchor())});
    root->layoutIfNeeded();
    const std::vector<int> afterTreeChange = askedOf();
    EXPECT_EQ(std::count(afterTreeChange.begin(), afterTreeChange.end(), 0), 0) << "a new view: everything again";
}

TEST_F(LayoutEngineTest, APassAfterAConstantChangeStillDoesWhatOthersAskedFor) {
    // A card with a label; beside it, frame-based views, one deep down that counts its layouts.
    auto card = add(constrained());
    auto label = std::make_shared<SizedView>(Size{100, 20});
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    add(label, card.get());
    auto labelTop = label->topAnchor().constraintEqualTo(card->topAnchor(), 10);
    auto cardTop = card->topAnchor().constraintEqualTo(root->topAnchor(), 8);
    // The card has no height of its own. It comes from the label and the gaps around it, 10 + 20 +
    // 10 = 40, and the width is 400 - 32 = 368.
    LayoutConstraint::activate({cardTop, card->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16),
                                card->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -16), labelTop,
                                label->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 12),
                                label->bottomAnchor().constraintEqualTo(card->bottomAnchor(), -10)});
    auto panel = add(std::make_shared<View>(Rect{0, 600, 400, 200}));
    auto deep = std::make_shared<CountingView>(Rect{10, 10, 50, 50});
    // The counting view sits three levels below the root, in a branch that no constraint touches,
    // so a pass that followed just the moved constraint would not come near it.
    add(std::make_shared<View>(Rect{0, 0, 200, 200}), panel.get())->addSubview(deep);
    root->layoutIfNeeded();
    ASSERT_EQ(label->frame(), (Rect{12, 10, 100, 20}));
    const int layouts = deep->layouts;

    // The request and the constant change are pending together, and one pass has to serve both.
    // Moving the card must not hide that the deep view asked for layout.
    deep->setNeedsLayout();
    cardTop->setConstant(40);
    root->layoutIfNeeded();
    EXPECT_EQ(card->frame(), (Rect{16, 40, 368, 40}));
    EXPECT_EQ(deep->layouts, layouts + 1) << "asked for, though nothing it holds moved";

    // The card sized on its own writes its own answer into its views' variables; the next pass
    // must not take those for its own.
    EXPECT_EQ(card->systemLayoutSizeFitting({200, 0}, 1000, 50), (Size{200, 40}));
    // Raises the gap above the label by 4, so the card must become 44 high. Had the pass kept the
    // values left by the fitting, the width would read 200 here instead of 368.
    labelTop->setConstant(14);
    root->layoutIfNeeded();
    EXPECT_EQ(card->frame(), (Rect{16, 40, 368, 44}));
    EXPECT_EQ(label->frame(), (Rect{12, 14, 100, 20}));
    // Nobody asked for another layout of the deep view, so its count stays where it was.
    EXPECT_EQ(deep->layouts, layouts + 1);
}

TEST_F(LayoutEngineTest, HeightFollowsTheSolvedWidth) {
    auto text = std::make_shared<WrappingView>(25); // 250 points on one line
    text->setTranslatesAutoresizingMaskIntoConstraints(false);
    add(text);
    auto below = add(constrained());
    // The trailing edge is an upper limit and not a pin, so the text may be narrower than its
    // room. With 400 - 32 = 368 points available it keeps its content width of 250.
    auto leading = text->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16);
    auto trailing = text->trailingAnchor().constraintLessThanOrEqualTo(root->trailingAnchor(), -16);
    LayoutConstraint::activate({leading, trailing, text->topAnchor().constraintEqualTo(root->topAnchor()),
                                below->topAnchor().constraintEqualTo(text->bottomAnchor()),
                                below->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                below->widthAnchor().constraintEqualToConstant(1),
                                below->heightAnchor().constraintEqualToConstant(1)});
    root->layoutIfNeeded();
    EXPECT_EQ(text->frame(), Rect(16, 0, 250, 20)) << "fits on one line";

    // The view below is what shows that the new height reached the constraints too: its top must
    // follow the text's bottom from 20 to 60.
    root->setFrame({0, 0, 132, 800}); // 100 points of room: 10 characters a line
    root->layoutIfNeeded();
    EXPECT_EQ(text->frame(), Rect(16, 0, 100, 60));
    EXPECT_EQ(below->frame().origin.y, 60);

    // Fitting does not use the width the text has in the root. The compressed size yields the
    // single line, 250 x 20. With 50 asked for at priority 1000, 5 characters fit a line, and 25
    // characters make 5 lines and 100 points; the target height of 0 at priority 50 gives way to
    // that.
    EXPECT_EQ(text->systemLayoutSizeFitting(View::layoutFittingCompressedSize), Size(250, 20));
    EXPECT_EQ(text->systemLayoutSizeFitting({50, 0}, 1000, 50), Size(50, 100));
}

TEST_F(LayoutEngineTest, HeightFollowsWidthsThatConstantsMove) {
    // Wrapping text whose length can change, and a view below it.
    auto text = std::make_shared<WrappingView>(25);
    // A second wrapping view with a fixed width of 20: 2 characters a line, 4 characters, 2 lines
    // and 40 points. Moving it must not disturb the first text, and its own height must last
    // through the other steps.
    auto other = std::make_shared<WrappingView>(4);
    auto below = add(constrained());
    for (const auto& view : {text, other}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        add(view);
    }
    auto leading = text->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16);
    auto trailing = text->trailingAnchor().constraintLessThanOrEqualTo(root->trailingAnchor(), -16);
    auto otherTop = other->topAnchor().constraintEqualTo(root->topAnchor(), 500);
    LayoutConstraint::activate({leading, trailing, text->topAnchor().constraintEqualTo(root->topAnchor()),
                                below->topAnchor().constraintEqualTo(text->bottomAnchor()),
                                below->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                below->widthAnchor().constraintEqualToConstant(1),
                                below->heightAnchor().constraintEqualToConstant(1), otherTop,
                                other->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                other->widthAnchor().constraintEqualToConstant(20)});
    root->layoutIfNeeded();
    ASSERT_EQ(text->frame(), Rect(16, 0, 250, 20));
    ASSERT_EQ(other->frame(), Rect(0, 500, 20, 40)) << "two characters a line";

    struct Step {
        const char* what;
        std::function<void()> change;
        Rect text;
    };
    // The steps build on each other and must run in this order. Widths go 116 - 16 = 100, 116 - 26
    // = 90, then 116 - 66 = 50, giving 3, 3 and 5 lines of 25 characters. Forty characters at 5 a
    // line make 8 lines. In the last step 384 - 66 = 318 points hold 31 characters, so 50 need 2
    // lines.
    const Step steps[] = {
        {"room for 10 characters a line", [&] { trailing->setConstant(-284); }, {16, 0, 100, 60}},
        {"9 a line: as many lines", [&] { leading->setConstant(26); }, {26, 0, 90, 60}},
        {"something else moved", [&] { otherTop->setConstant(400); }, {26, 0, 90, 60}},
        {"5 a line", [&] { leading->setConstant(66); }, {66, 0, 50, 100}},
        {"longer text", [&] { text->setCharacters(40); }, {66, 0, 50, 160}},
        {"longer text and room for it at once",
         [&] {
             text->setCharacters(50);
             trailing->setConstant(-16);
         },
         {66, 0, 318, 40}},
    };
    for (const Step& step : steps) {
        step.change();
        root->layoutIfNeeded();
        EXPECT_EQ(text->frame(), step.text) << step.what;
        // Checked at every step, because the text could have the right frame while the constraint
        // below it still used the old height.
        EXPECT_EQ(below->frame().origin.y, step.text.maxY()) << step.what;
    }
    EXPECT_EQ(other->frame(), Rect(0, 400, 20, 40));
}

TEST_F(LayoutEngineTest, FittingSizeComesFromTheSubviewsConstraints) {
    auto cell = std::make_shared<View>(Rect{0, 0, 320, 10});
    auto title = std::make_shared<SizedView>(Size{120, 20});
    auto body = std::make_shared<WrappingView>(40);
    // A braced list needs one element type, so both pointers are converted to the base class
    // explicitly.
    for (std::shared_ptr<View> v : {std::shared_ptr<View>(title), std::shared_ptr<View>(body)}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        cell->addSubview(v);
    }
    // The constraints form an unbroken chain from the cell's top to its bottom, which is what
    // gives the cell a fitting height: 12 + 20 + 4 + 40 + 12 = 88. Without the last one, nothing
    // would tie the bottom edge to the content.
    LayoutConstraint::activate({title->topAnchor().constraintEqualTo(cell->topAnchor(), 12),
                                title->leadingAnchor().constraintEqualTo(cell->leadingAnchor(), 16),
                                body->topAnchor().constraintEqualTo(title->bottomAnchor(), 4),
                                body->leadingAnchor().constraintEqualTo(title->leadingAnchor()),
                                body->trailingAnchor().constraintEqualTo(cell->trailingAnchor(), -16),
                                body->bottomAnchor().constraintEqualTo(cell->bottomAnchor(), -12)});
    // 288 points of text width: 28 characters a line, two lines.
    EXPECT_EQ(cell->systemLayoutSizeFitting({320, 0}, 1000, 50), Size(320, 12 + 20 + 4 + 40 + 12));
    EXPECT_EQ(cell->frame(), Rect(0, 0, 320, 10)) << "fitting places nothing";
}

TEST_F(LayoutEngineTest, LayoutSubviewsRunsWhereFramesChangedOrLayoutWasAsked) {
    auto parent = std::make_shared<CountingView>();
    parent->setTranslatesAutoresizingMaskIntoConstraints(false);
    add(parent);
    // A frame-based child inside a constrained parent. Its frame does not depend on the parent's
    // width, so resizing the parent gives it no reason to lay out.
    auto child = std::make_shared<CountingView>(Rect{0, 0, 10, 10});
    parent->addSubview(child);
    auto width = parent->widthAnchor().constraintEqualToConstant(100);
    LayoutConstraint::activate({width, parent->heightAnchor().constraintEqualToConstant(100),
                                parent->topAnchor().constraintEqualTo(root->topAnchor()),
                                parent->leadingAnchor().constraintEqualTo(root->leadingAnchor())});
    root->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1);
    EXPECT_EQ(child->layouts, 1);

    root->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1) << "nothing changed";

    // The parent's size changes, so its count rises, while the child keeps its 10 x 10 frame and
    // its count.
    width->setConstant(200);
    root->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 2);
    EXPECT_EQ(child->layouts, 1);

    // The pass starts at the child itself, so a request can be served without going through the
    // root.
    child->setNeedsLayout();
    child->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 2);
}

TEST_F(LayoutEngineTest, SubviewFramesFollowTheirSuperviewsMovesAndSizes) {
    // A card, and in it: a view pinned to its top left (with one of its own inside), one held to
    // the root (its place on screen stays where the card goes) and one pinned to its bottom.
    auto card = std::make_shared<CountingView>();
    auto inner = std::make_shared<CountingView>();
    auto grand = std::make_shared<CountingView>();
    auto held = std::make_shared<CountingView>();
    auto bottom = std::make_shared<CountingView>();
    for (const auto& view : {card, inner, grand, held, bottom})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    add(card);
    for (const auto& view : {inner, held, bottom}) add(view, card.get());
    add(grand, inner.get());
    auto cardTop = card->topAnchor().constraintEqualTo(root->topAnchor(), 8);
    auto cardLeading = card->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16);
    auto cardHeight = card->heightAnchor().constraintEqualToConstant(100);
    auto cardWidth = card->widthAnchor().constraintEqualToConstant(200);
    // The held view is a child of the card but pinned to the root, so its frame has to be worked
    // out relative to the card: at first (40 - 16, 300 - 8) = (24, 292). The bottom view's frame
    // depends on the card's size and not on its position: (200 - 10, 100 - 5 - 10) = (190, 85).
    LayoutConstraint::activate({cardTop,
                                cardLeading,
                                cardHeight,
                                cardWidth,
                                inner->topAnchor().constraintEqualTo(card->topAnchor(), 10),
                                inner->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 12),
                                inner->widthAnchor().constraintEqualToConstant(50),
                                inner->heightAnchor().constraintEqualToConstant(20),
                                grand->topAnchor().constraintEqualTo(inner->topAnchor(), 2),
                                grand->leadingAnchor().constraintEqualTo(inner->leadingAnchor(), 2),
                                grand->widthAnchor().constraintEqualToConstant(5),
                                grand->heightAnchor().constraintEqualToConstant(5),
                                held->topAnchor().constraintEqualTo(root->topAnchor(), 300),
                                held->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 40),
                                held->widthAnchor().constraintEqualToConstant(10),
                                held->heightAnchor().constraintEqualToConstant(10),
                                bottom->bottomAnchor().constraintEqualTo(card->bottomAnchor(), -5),
                                bottom->trailingAnchor().constraintEqualTo(card->trailingAnchor()),
                                bottom->widthAnchor().constraintEqualToConstant(10),
                                bottom->heightAnchor().constraintEqualToConstant(10)});
    root->layoutIfNeeded();
    auto layouts = [&] {
        std::vector<int> counts;
        for (const auto& view : {card, inner, grand, held, bottom}) counts.push_back(view->layouts);
        return counts;
    };
    const std::vector<int> first = layouts();
    // The first pass lays out each view once. The counts in the steps are totals that start from
    // here.
    ASSERT_EQ(first, std::vector<int>(5, 1));

    struct Step {
        const char* what;
        std::function<void()> change;
        Rect card, held, bottom;
        std::vector<int> layouts; // those of the card, inner, grand, held, bottom
    };
    // The steps are cumulative. Moving the card down to 40 changes the held view's y to 300 - 40 =
    // 260, and moving it to x = 30 changes its x to 10, in both cases without a layoutSubviews
    // call. That call follows a change of size, so the card's count rises when it grows or
    // shrinks, and by one in the last step although three constants changed.
    const Step steps[] = {
        {"the card moved down",
         [&] { cardTop->setConstant(40); },
         {16, 40, 200, 100},
         {24, 260, 10, 10},
         {190, 85, 10, 10},
         {1, 1, 1, 1, 1}},
        {"the card moved right",
         [&] { cardLeading->setConstant(30); },
         {30, 40, 200, 100},
         {10, 260, 10, 10},
         {190, 85, 10, 10},
         {1, 1, 1, 1, 1}},
        {"the card grew taller",
         [&] { cardHeight->setConstant(150); },
         {30, 40, 200, 150},
         {10, 260, 10, 10},
         {190, 135, 10, 10},
         {2, 1, 1, 1, 1}},
        {"the card grew wider",
         [&] { cardWidth->setConstant(250); },
         {30, 40, 250, 150},
         {10, 260, 10, 10},
         {240, 135, 10, 10},
         {3, 1, 1, 1, 1}},
        {"the card moved and shrank at once",
         [&] {
             cardTop->setConstant(0);
             cardLeading->setConstant(0);
             cardHeight->setConstant(60);
         },
         {0, 0, 250, 60},
         {40, 300, 10, 10},
         {240, 45, 10, 10},
         {4, 1, 1, 1, 1}},
    };
    for (const Step& step : steps) {
        step.change();
        root->layoutIfNeeded();
        EXPECT_EQ(card->frame(), step.card) << step.what;
        // A frame is relative to the superview, so these two must stay exactly the same wherever
        // the card goes.
        EXPECT_EQ(inner->frame(), Rect(12, 10, 50, 20)) << step.what;
        EXPECT_EQ(grand->frame(), Rect(2, 2, 5, 5)) << step.what;
        EXPECT_EQ(held->frame(), step.held) << step.what;
        EXPECT_EQ(bottom->frame(), step.bottom) << step.what;
        EXPECT_EQ(layouts(), step.layouts) << step.what;
    }
}

TEST_F(LayoutEngineTest, SafeAreaAndMarginGuidesFollowTheWindow) {
    auto window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    // The insets are given as top, left, bottom, right: 47 points at the top and 34 at the bottom.
    window->setScreenSafeAreaInsets({47, 0, 34, 0});
    auto screen = std::make_shared<View>(window->bounds());
    window->addSubview(screen);
    auto header = constrained();
    auto content = constrained();
    screen->addSubview(header);
    screen->addSubview(content);
    screen->setLayoutMargins({0, 16, 0, 16});
    // The header spans the margins, 390 - 32 = 358, and starts below the top inset. The content
    // begins at 47 + 44 = 91 and ends at 844 - 34 = 810, so its height is left over from the two
    // insets and the header.
    LayoutConstraint::activate(
        {header->topAnchor().constraintEqualTo(screen->safeAreaLayoutGuide().topAnchor()),
         header->leadingAnchor().constraintEqualTo(screen->layoutMarginsGuide().leadingAnchor()),
         header->trailingAnchor().constraintEqualTo(screen->layoutMarginsGuide().trailingAnchor()),
         header->heightAnchor().constraintEqualToConstant(44),
         content->topAnchor().constraintEqualTo(header->bottomAnchor()),
         content->leadingAnchor().constraintEqualTo(screen->leadingAnchor()),
         content->trailingAnchor().constraintEqualTo(screen->trailingAnchor()),
         content->bottomAnchor().constraintEqualTo(screen->safeAreaLayoutGuide().bottomAnchor())});
    window->layoutIfNeeded();
    EXPECT_EQ(header->frame(), Rect(16, 47, 358, 44));
    EXPECT_EQ(content->frame(), Rect(0, 91, 390, 844 - 34 - 91));
    EXPECT_EQ(screen->safeAreaLayoutGuide().layoutFrame(), Rect(0, 47, 390, 844 - 47 - 34));
    EXPECT_EQ(header->safeAreaInsets(), EdgeInsets{}) << "inside the safe area";
    EXPECT_EQ(content->safeAreaInsets(), EdgeInsets({0, 0, 0, 0}));

    // New insets must reach the views through the guides alone, as no constraint is touched. With
    // no bottom inset left, the content extends to the window's edge at 844.
    window->setScreenSafeAreaInsets({20, 0, 0, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(header->frame().origin.y, 20);
    EXPECT_EQ(content->frame().maxY(), 844);

    // A view under the status bar sees the part it overlaps as its own safe-area inset.
    auto overlapping = std::make_shared<View>(Rect{0, 10, 100, 100});
    screen->addSubview(overlapping);
    // The view starts at y = 10 and the inset reaches down to 20, so 10 points overlap. No pass
    // has run since the view was added, so the value has to be right when asked for.
    EXPECT_EQ(overlapping->safeAreaInsets(), EdgeInsets({10, 0, 0, 0}));
}

TEST_F(LayoutEngineTest, ScrollContentSizeComesFromConstraints) {
    // A plain view stands in for a scrolling view: content pinned to its content guide, a badge
    // pinned to its frame guide.
    auto scroll = add(constrained());
    // The two guides differ in what they follow: the first stands for the whole scrollable
    // content, the second for the visible part. A view pinned to the first scrolls along, and one
    // pinned to the second stays in sight.
    auto contentGuide = std::make_shared<LayoutGuide>(LayoutGuide::Kind::ScrollContent);
    auto frameGuide = std::make_shared<LayoutGuide>(LayoutGuide::Kind::ScrollFrame);
    scroll->addLayoutGuide(contentGuide);
    scroll->addLayoutGuide(frameGuide);
    auto first = constrained();
    auto second = constrained();
    auto badge = constrained();
    for (auto& v : {first, second, badge}) scroll->addSubview(v);
    // The content guide gets its size from the views inside. Vertically the chain adds up to 10 +
    // 400 + 20 + 600 + 10 = 1040. Horizontally the first view is pinned to both of its sides and
    // takes its width of 300 from the frame guide; without that width nothing would determine how
    // wide the content is.
    LayoutConstraint::activate({
        scroll->topAnchor().constraintEqualTo(root->topAnchor()),
        scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        scroll->widthAnchor().constraintEqualToConstant(300),
        scroll->heightAnchor().constraintEqualToConstant(500),
        first->topAnchor().constraintEqualTo(contentGuide->topAnchor(), 10),
        first->leadingAnchor().constraintEqualTo(contentGuide->leadingAnchor()),
        first->trailingAnchor().constraintEqualTo(contentGuide->trailingAnchor()),
        first->widthAnchor().constraintEqualTo(frameGuide->widthAnchor()),
        first->heightAnchor().constraintEqualToConstant(400),
        second->topAnchor().constraintEqualTo(first->bottomAnchor(), 20),
        second->leadingAnchor().constraintEqualTo(first->leadingAnchor()),
        second->widthAnchor().constraintEqualTo(first->widthAnchor()),
        second->heightAnchor().constraintEqualToConstant(600),
        second->bottomAnchor().constraintEqualTo(contentGuide->bottomAnchor(), -10),
        badge->topAnchor().constraintEqualTo(frameGuide->topAnchor(), 8),
        badge->trailingAnchor().constraintEqualTo(frameGuide->trailingAnchor(), -8),
        badge->widthAnchor().constraintEqualToConstant(20),
        badge->heightAnchor().constraintEqualToConstant(20),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(contentGuide->layoutFrame().size, Size(300, 10 + 400 + 20 + 600 + 10));
    EXPECT_EQ(second->frame(), Rect(0, 430, 300, 600));
    EXPECT_EQ(badge->frame(), Rect(272, 8, 20, 20));

    // Scrolled by 200: content keeps its frames, the badge follows the visible frame.
    scroll->setBounds({0, 200, 300, 500});
    scroll->layoutIfNeeded();
    EXPECT_EQ(second->frame(), Rect(0, 430, 300, 600));
    EXPECT_EQ(badge->frame(), Rect(272, 208, 20, 20));
}

// A page that comes and goes over the same window (a screen pushed and popped) leaves the
// window's solver as the first time did: its rows, their cells and the objective, however often
// the page comes back. The error terms of its optional constraints once stayed in the objective, a
// few more each time, and every later pivot carried them along: a long session grew slower and
// larger screen by screen.
TEST_F(LayoutEngineTest, PagesThatComeAndGoLeaveTheSolverAsItWas) {
    // Builds a full page and adds it to the root. The variant lengthens the texts, so successive
    // pages do not put the same numbers into the solver.
    const auto page = [&](int variant) {
        auto shown = add(constrained());
        auto column = std::make_shared<StackView>();
        column->setAxis(LayoutAxis::Vertical);
        column->setSpacing(8);
        column->setTranslatesAutoresizingMaskIntoConstraints(false);
        shown->addSubview(column);
        auto bottom = column->bottomAnchor().constraintLessThanOrEqualTo(shown->bottomAnchor(), -20);
        // Just below required, which makes this an optional constraint: it brings error terms into
        // the objective, and those must go when the page does.
        bottom->setPriority(999);
        std::vector<std::shared_ptr<LayoutConstraint>> constraints{
            shown->topAnchor().constraintEqualTo(root->topAnchor()),
            shown->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
            shown->widthAnchor().constraintEqualTo(root->widthAnchor()),
            shown->heightAnchor().constraintEqualTo(root->heightAnchor()),
            column->topAnchor().constraintEqualTo(shown->topAnchor(), 20),
            column->leadingAnchor().constraintEqualTo(shown->leadingAnchor(), 16),
            column->trailingAnchor().constraintEqualTo(shown->trailingAnchor(), -16),
            bottom,
        };
        for (int line = 0; line < 6; ++line) {
            column->addArrangedSubview(std::make_shared<WrappingView>(10 + line * 7 + variant));
            auto row = std::make_shared<StackView>();
            row->setSpacing(4);
            auto icon = std::make_shared<SizedView>(Size{40, 40});
            row->addArrangedSubview(icon);
            row->addArrangedSubview(std::make_shared<WrappingView>(5 + line));
            column->addArrangedSubview(row);
            // The wish for 44 disagrees with the icon's content width of 40 and is optional, so
            // each row adds a constraint whose error counts in the objective.
            auto width = icon->widthAnchor().constraintEqualToConstant(44);
            width->setPriority(750);
            constraints.push_back(width);
        }
        // The local pointers go when the function returns. Once active, the constraints live on
        // with the views that own them, which is also why removing the page is enough to get rid
        // of them.
        LayoutConstraint::activate(constraints);
        return shown;
    };
    // This page stays in the tree for the whole test and is hidden while another one shows.
    const std::shared_ptr<View> home = page(0);
    root->layoutIfNeeded();
    std::optional<cassowary::Solver::Size> first;
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        // One round: hide the home page, lay out with a new page, remove that page, show the home
        // page again and lay out once more. Both passes are needed: the first brings the new page
        // into the solver, the second must take it out again.
        home->setHidden(true);
        const std::shared_ptr<View> shown = page(round);
        root->layoutIfNeeded();
        shown->removeFromSuperview();
        home->setHidden(false);
        root->layoutIfNeeded();
        // Measured when the home page is the only one left, so the content behind the numbers is
        // the same in each round.
        const cassowary::Solver::Size size = root->layoutState().engine->solver().size();
        // The first round sets the baseline and compares with itself. The other five are the real
        // test, since anything left behind per page would add up from there.
        if (!first) first = size;
        EXPECT_EQ(size.rows, first->rows);
        // The number of rows alone would not be enough: leftover terms can make rows or the
        // objective longer without adding a row, so the cells of both are compared too.
        EXPECT_EQ(size.cells, first->cells);
        EXPECT_EQ(size.objectiveCells, first->objectiveCells);
    }
}

} // namespace
