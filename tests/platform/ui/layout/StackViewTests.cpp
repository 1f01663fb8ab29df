/*
 * Lays out small view trees around a stack view and compares the resulting frames with numbers
 * worked out by hand. The fixture builds a root, a stack and three views of known size. A test
 * then sets options on the stack, pins it with constraints, calls layoutIfNeeded on the root and
 * reads the frames. Views inside the stack are measured in the stack's own coordinates, so pinning
 * the stack elsewhere does not shift their numbers. After a change, the tests lay out again before
 * they read a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

// Reports whatever size it was given as its intrinsic size, so the expected frames depend on plain
// numbers and not on fonts or content.
class FixedSizeView : public View {
public:
    explicit FixedSizeView(Size size) : size_(size) {}
    Size intrinsicContentSize() const override { return size_; }

private:
    Size size_;
};

// A view with text baselines at fixed distances from its top and bottom.
class BaselineView : public FixedSizeView {
public:
    // Either baseline may be empty, meaning the view has none. The last baseline counts up from
    // the bottom edge: with height 40 and last 6 it lies 40 - 6 = 34 below the top.
    BaselineView(Size size, std::optional<double> first, std::optional<double> last)
        : FixedSizeView(size),
          first_(first),
          last_(last) {}
    std::optional<double> firstBaselineOffsetFromTop() const override { return first_; }
    std::optional<double> lastBaselineOffsetFromBottom() const override { return last_; }

private:
    std::optional<double> first_, last_;
};

// The members are rebuilt by SetUp, and some tests replace root or stack with their own. The axis
// is not set here, so the row tests rely on a new stack being horizontal.
class StackViewTest : public testsupport::ManualClockTest {
protected:
    // The table-driven tests call this again for each case, so it has to rebuild the whole tree.
    // Reusing the old views would carry priorities, frames and constraints from one case into the
    // next.
    void SetUp() override {
        ManualClockTest::SetUp();
        root = std::make_shared<View>(Rect{0, 0, 400, 800});
        a = std::make_shared<FixedSizeView>(Size{40, 20});
        b = std::make_shared<FixedSizeView>(Size{60, 30});
        c = std::make_shared<FixedSizeView>(Size{50, 10});
        stack = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{a, b, c});
        // With the translation left on, the stack's current frame would become constraints too and
        // compete with the ones the tests activate.
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Two gaps of 10 between three views: a row 300 wide leaves 280 for the views themselves.
        stack->setSpacing(10);
        root->addSubview(stack);
    }
    // A 300 x 50 row at the root's top-left corner.
    void pinRow() {
        LayoutConstraint::activate({stack->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                    stack->topAnchor().constraintEqualTo(root->topAnchor()),
                                    stack->widthAnchor().constraintEqualToConstant(300),
                                    stack->heightAnchor().constraintEqualToConstant(50)});
    }
    // Compares with a tolerance because some expected values, such as 280 / 3, have no exact
    // double. A failure is reported at a line in this helper, so looping callers add a
    // SCOPED_TRACE to tell which case it was.
    static void expectFrame(const View& view, Rect expected) {
        const Rect frame = view.frame();
        EXPECT_NEAR(frame.origin.x, expected.origin.x, 1e-3);
        EXPECT_NEAR(frame.origin.y, expected.origin.y, 1e-3);
        EXPECT_NEAR(frame.size.width, expected.size.width, 1e-3);
        EXPECT_NEAR(frame.size.height, expected.size.height, 1e-3);
    }

    std::shared_ptr<View> root;
    std::shared_ptr<FixedSizeView> a, b, c;
    std::shared_ptr<StackView> stack;
};

// The views want 40 + 60 + 50 = 150 of the 300. Fill keeps a and c at their sizes and gives b 280
// - 90 = 190. Filling proportionally scales each by 280 / 150, so b gets 112. Equal spacing splits
// the spare 150 into two gaps of 75, which puts b at 40 + 75 = 115. Equal centering puts b's
// centre midway between those of a (20) and c (275), at 147.5, so b starts at 117.5.
TEST_F(StackViewTest, EachDistributionAlongTheAxis) {
    using D = StackView::Distribution;
    struct Case {
        std::string name;
        D distribution;
        // The x position and width of a, b and c. The y and height are the same in each case, so
        // they are written into the checks below.
        double ax, aw, bx, bw, cx, cw;
    };
    const std::vector<Case> cases{
        {"fill: the lowest hugging takes the rest", D::Fill, 0, 40, 50, 190, 250, 50},
        {"fill equally", D::FillEqually, 0, 280.0 / 3, 280.0 / 3 + 10, 280.0 / 3, 560.0 / 3 + 20, 280.0 / 3},
        {"fill proportionally", D::FillProportionally, 0, 280 * 40.0 / 150, 280 * 40.0 / 150 + 10, 280 * 60.0 / 150,
         280 * 100.0 / 150 + 20, 280 * 50.0 / 150},
        {"equal spacing", D::EqualSpacing, 0, 40, 115, 60, 250, 50},
        {"equal centering", D::EqualCentering, 0, 40, 117.5, 60, 250, 50},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // Raising a and c leaves b with the lowest hugging priority, which makes it the one that
        // stretches under Fill. Without a difference the Fill case would have no definite answer.
        a->setContentHuggingPriority(251, LayoutAxis::Horizontal);
        c->setContentHuggingPriority(251, LayoutAxis::Horizontal);
        stack->setDistribution(k.distribution);
        pinRow();
        root->layoutIfNeeded();
        // Each view is 50 high, the height of the row and not its own, because the default
        // alignment stretches views across the axis.
        expectFrame(*a, {k.ax, 0, k.aw, 50});
        expectFrame(*b, {k.bx, 0, k.bw, 50});
        expectFrame(*c, {k.cx, 0, k.cw, 50});
    }
}

// b wants 30 of the 50. Centred, it has (50 - 30) / 2 = 10 above it; at the bottom, 50 - 30 = 20.
// Only Fill overrides its height.
TEST_F(StackViewTest, AlignmentAcrossTheAxis) {
    using A = StackView::Alignment;
    struct Case {
        A alignment;
        double y, height; // of b (30 high) in the 50-high row
    };
    const Case cases[] = {{A::Fill, 0, 50}, {A::Top, 0, 30}, {A::Center, 10, 30}, {A::Bottom, 20, 30}};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.alignment));
        SetUp();
        stack->setAlignment(k.alignment);
        pinRow();
        root->layoutIfNeeded();
        EXPECT_EQ(b->frame().origin.y, k.y);
        EXPECT_EQ(b->frame().size.height, k.height);
    }
}

// One stack goes through hiding, custom spacing and showing again, so each step also checks that
// nothing of the previous arrangement remains. The order of the steps matters, since each expected
// frame builds on the one before.
TEST_F(StackViewTest, HiddenViewsTakeNoRoomAndTheirSpacingGoes) {
    a->setContentHuggingPriority(251, LayoutAxis::Horizontal);
    b->setContentHuggingPriority(251, LayoutAxis::Horizontal);
    pinRow();
    root->layoutIfNeeded();
    // c has the lowest hugging priority and takes what is left: 300 - 40 - 60 - 2 * 10 = 180,
    // starting at 40 + 10 + 60 + 10 = 120.
    expectFrame(*c, {120, 0, 180, 50});

    b->setHidden(true);
    // The capture encloses just the second layout, so anything the layout logs to stderr while
    // constraints are swapped makes the check fail. Each capture has to be ended with
    // GetCapturedStderr before another can start.
    testing::internal::CaptureStderr();
    root->layoutIfNeeded();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "rebuilt constraints replace the old ones quietly";
    expectFrame(*a, {0, 0, 40, 50});
    // With b gone, one gap remains: c starts at 40 + 10 = 50 and gets 250. Had b's spacing stayed,
    // c would start at 60.
    expectFrame(*c, {50, 0, 250, 50});
    EXPECT_EQ(b->frame().size.width, 0);

    // This replaces the general spacing of 10 after a. While b is hidden the gap runs from a to c,
    // the next view shown, so c moves to 40 + 20 = 60.
    stack->setCustomSpacing(20, *a);
    root->layoutIfNeeded();
    EXPECT_EQ(c->frame().origin.x, 60);

    b->setHidden(false);
    root->layoutIfNeeded();
    // The custom gap belongs to a and now separates it from b, while the gap after b is still 10:
    // c starts at 60 + 60 + 10 = 130.
    expectFrame(*b, {60, 0, 60, 50});
    EXPECT_EQ(c->frame().origin.x, 130);
}

TEST_F(StackViewTest, AStackWithNothingToShowTakesNoRoomEitherWayUnlessSizedFirmly) {
    // A page that scrolls: a card whose height its content gives, an empty row at its bottom.
    auto scroll = std::make_shared<ScrollView>();
    auto page = std::make_shared<View>();
    auto card = std::make_shared<View>();
    auto above = std::make_shared<FixedSizeView>(Size{40, 20});
    auto empty = std::make_shared<StackView>();
    // In a row the height is the size across the axis, and it is the height that this test
    // watches.
    empty->setAxis(LayoutAxis::Horizontal);
    // The list holds one element type, so the pointers to derived classes are converted to View
    // pointers first.
    for (const std::shared_ptr<View>& v :
         {std::shared_ptr<View>(scroll), page, card, std::shared_ptr<View>(above), std::shared_ptr<View>(empty)})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(scroll);
    scroll->addSubview(page);
    page->addSubview(card);
    card->addSubview(above);
    card->addSubview(empty);
    // The vertical chain runs from the page's top through card, above and empty to the card's
    // bottom. None of these constraints gives empty a height, and the card's bottom may lie
    // anywhere down to the page's bottom. The zero height therefore has to come from the stack
    // view itself. The page's width is tied to the scroll view's, which gives the card its 400.
    LayoutConstraint::activate({scroll->topAnchor().constraintEqualTo(root->topAnchor()),
                                scroll->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
                                scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                scroll->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                page->topAnchor().constraintEqualTo(scroll->topAnchor()),
                                page->bottomAnchor().constraintEqualTo(scroll->bottomAnchor()),
                                page->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
                                page->trailingAnchor().constraintEqualTo(scroll->trailingAnchor()),
                                page->widthAnchor().constraintEqualTo(scroll->widthAnchor()),
                                card->topAnchor().constraintEqualTo(page->topAnchor(), 100),
                                card->leadingAnchor().constraintEqualTo(page->leadingAnchor()),
                                card->trailingAnchor().constraintEqualTo(page->trailingAnchor()),
                                card->bottomAnchor().constraintLessThanOrEqualTo(page->bottomAnchor()),
                                above->topAnchor().constraintEqualTo(card->topAnchor(), 16),
                                above->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
                                empty->topAnchor().constraintEqualTo(above->bottomAnchor(), 12),
                                empty->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
                                empty->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
                                empty->bottomAnchor().constraintEqualTo(card->bottomAnchor(), -16)});
    root->layoutIfNeeded();
    // The top is 16 + 20 + 12 = 48 and the width 400 - 2 * 16 = 368: an empty stack gives up its
    // height but still follows its pinned sides.
    expectFrame(*empty, {16, 48, 368, 0});
    expectFrame(*card, {0, 100, 400, 16 + 20 + 12 + 0 + 16});

    // A firm height holds over the empty stack's wish.
    empty->heightAnchor().constraintEqualToConstant(30)->setActive(true);
    // The new constraint makes the card 30 higher, 94 in place of 64. This shows that the zero
    // height was a weaker wish than an ordinary constraint.
    root->layoutIfNeeded();
    EXPECT_NEAR(empty->frame().size.height, 30, 1e-3);
    EXPECT_NEAR(card->frame().size.height, 16 + 20 + 12 + 30 + 16, 1e-3);
}

// The stack's sides and top are pinned but its height is not, so the height must add up from
// margins, views and gaps. The second half takes views out in both possible ways.
TEST_F(StackViewTest, ColumnSizesItselfFromItsViews) {
    stack->setAxis(LayoutAxis::Vertical);
    // Setting the margins is not enough: this switch makes the arrangement start inside them,
    // which puts a at (8, 8) and makes it 400 - 16 = 384 wide.
    stack->setLayoutMarginsRelativeArrangement(true);
    stack->setLayoutMargins({8, 8, 8, 8});
    LayoutConstraint::activate({stack->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                stack->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                stack->topAnchor().constraintEqualTo(root->topAnchor(), 100)});
    root->layoutIfNeeded();
    expectFrame(*stack, {0, 100, 400, 8 + 20 + 10 + 30 + 10 + 10 + 8});
    expectFrame(*a, {8, 8, 384, 20});
    // c comes after the top margin, a, b and two gaps: 8 + 20 + 10 + 30 + 10 = 78.
    expectFrame(*c, {8, 78, 384, 10});

    // Ending the arrangement and leaving the view tree are separate steps. b stays a subview until
    // it is removed below, while c is taken straight out of the tree and has to drop out of the
    // arrangement by itself.
    stack->removeArrangedSubview(*b);
    EXPECT_EQ(b->superview(), stack.get()) << "still a subview";
    b->removeFromSuperview();
    c->removeFromSuperview();
    EXPECT_EQ(stack->arrangedSubviews().size(), 1u) << "leaving the stack view ends the arrangement";
    root->layoutIfNeeded();
    // Only a is left, so no gap counts: 8 + 20 + 8 = 36.
    expectFrame(*stack, {0, 100, 400, 36});
}

TEST_F(StackViewTest, BaselineAlignmentLinesUpTheViewsTextBaselines) {
    using A = StackView::Alignment;
    // Baselines: x from the top (first) and y from the bottom (last); the one without text stands
    // on its bottom edge.
    auto x = std::make_shared<BaselineView>(Size{40, 40}, 12, 6); // first at 12, last at 34
    auto y = std::make_shared<BaselineView>(Size{60, 30}, 24, 4); // first at 24, last at 26
    auto z = std::make_shared<FixedSizeView>(Size{50, 10});
    // For first baselines the deepest is y's, at 24. x moves down by 24 - 12 = 12, z sits at 24 -
    // 10 = 14, and x's bottom at 12 + 40 makes the stack 52 high. For last baselines the deepest
    // is x's, at 34, so y moves to 34 - 26 = 8 and z to 34 - 10 = 24, and 40 is enough.
    struct Case {
        const char* name;
        A alignment;
        LayoutAxis axis;
        std::optional<double> height; // of the stack; none: it sizes itself
        double xTop, yTop, zTop, stackHeight;
    } cases[] = {
        {"first baselines", A::FirstBaseline, LayoutAxis::Horizontal, {}, 12, 0, 14, 52},
        {"last baselines", A::LastBaseline, LayoutAxis::Horizontal, {}, 0, 8, 24, 40},
        {"last baselines in a taller row sit at its top", A::LastBaseline, LayoutAxis::Horizontal, 80, 0, 8, 24, 80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Root and stack are new for each case, while x, y and z are shared and move into the new
        // stack. Their sizes and baselines never change, so sharing them does not affect the
        // numbers.
        root = std::make_shared<View>(Rect{0, 0, 400, 800});
        stack = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{x, y, z});
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack->setSpacing(10);
        stack->setAxis(k.axis);
        stack->setAlignment(k.alignment);
        root->addSubview(stack);
        LayoutConstraint::activate({stack->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                    stack->topAnchor().constraintEqualTo(root->topAnchor())});
        if (k.height) LayoutConstraint::activate({stack->heightAnchor().constraintEqualToConstant(*k.height)});
        testing::internal::CaptureStderr();
        root->layoutIfNeeded();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing conflicts";
        EXPECT_NEAR(x->frame().origin.y, k.xTop, 1e-3);
        EXPECT_NEAR(y->frame().origin.y, k.yTop, 1e-3);
        EXPECT_NEAR(z->frame().origin.y, k.zTop, 1e-3);
        EXPECT_NEAR(stack->frame().size.height, k.stackHeight, 1e-3);
        // x is 40 wide and the gap is 10, so y starts at 50 under each alignment.
        EXPECT_NEAR(y->frame().origin.x, 50, 1e-3) << "along the axis nothing changes";
        stack->removeFromSuperview();
    }

    // A column cannot line baselines up: it fills across instead.
    root = std::make_shared<View>(Rect{0, 0, 400, 800});
    auto column = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{x, y});
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    column->setAxis(LayoutAxis::Vertical);
    column->setAlignment(A::FirstBaseline);
    root->addSubview(column);
    LayoutConstraint::activate({column->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                column->topAnchor().constraintEqualTo(root->topAnchor()),
                                column->widthAnchor().constraintEqualToConstant(200)});
    root->layoutIfNeeded();
    // Both views take the full 200 and keep their own heights. y starts right at 40 because this
    // column sets no spacing.
    expectFrame(*x, {0, 0, 200, 40});
    expectFrame(*y, {0, 40, 200, 30});
}

// Takes the baseline offsets from the labels themselves, so the test holds whatever metrics the
// fonts have. The smaller label comes first in the row, so the result cannot come from simply
// following the first view.
TEST_F(StackViewTest, LabelsOfDifferentSizesShareTheirFirstBaseline) {
    auto big = std::make_shared<Label>();
    big->setText("Big 大");
    big->setFont(Font::systemFont(30));
    auto small = std::make_shared<Label>();
    small->setText("small 小");
    small->setFont(Font::systemFont(12));
    stack = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{small, big});
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->setSpacing(8);
    stack->setAlignment(StackView::Alignment::FirstBaseline);
    root->addSubview(stack);
    LayoutConstraint::activate({stack->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                stack->topAnchor().constraintEqualTo(root->topAnchor(), 20)});
    root->layoutIfNeeded();
    // Both labels lie in the same stack, so top plus offset gives comparable positions. The
    // optionals are read without a check, so a label with text must report a baseline.
    const double smallBaseline = small->frame().origin.y + *small->firstBaselineOffsetFromTop();
    const double bigBaseline = big->frame().origin.y + *big->firstBaselineOffsetFromTop();
    EXPECT_NEAR(smallBaseline, bigBaseline, 1e-3);
    EXPECT_GT(small->frame().origin.y, big->frame().origin.y) << "the smaller text sits lower";
    EXPECT_NEAR(big->frame().origin.y, 0, 1e-3) << "the tallest text touches the stack's top";
    EXPECT_NEAR(stack->frame().size.height, big->frame().size.height, 1e-3);
}

} // namespace
