/*
 * Exercises the constraint helper behind `snp()` through real layout passes and compares the
 * resulting frames with hand-worked numbers. A fixture sets up a window, a root view, a fixed
 * header and the view under test. Each test states constraints in a block, lays the window out and
 * reads the view's frame. Where a message is expected, the work runs with stderr captured and the
 * text is searched for a phrase. Misuse has to be reported while the program carries on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

class LayoutHelperTest : public testsupport::ManualClockTest {
public:
    void SetUp() override {
        ManualClockTest::SetUp();
        window = std::make_shared<Window>(Rect{0, 0, 400, 800});
        // The insets run top, left, bottom, right, so the safe area spans y 40 to 780 of the 800
        // points.
        window->setScreenSafeAreaInsets({40, 0, 20, 0});
        root = std::make_shared<View>(Rect{0, 0, 400, 800});
        window->addSubview(root);
        header = std::make_shared<View>();
        view = std::make_shared<View>();
        root->addSubview(header);
        root->addSubview(view);
        // Pins the header to y 0 to 100 across the full width. `view` gets no constraints here, so
        // each test states its own.
        header->snp().makeConstraints([&](ConstraintMaker& make) {
            make.top.leading.trailing.equalToSuperview();
            make.height.equalTo(100);
        });
    }
    // gtest allows one stderr capture at a time, so `work` must not start another.
    std::string captureStderr(const std::function<void()>& work) {
        testing::internal::CaptureStderr();
        work();
        return testing::internal::GetCapturedStderr();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> root, header, view;
};

TEST_F(LayoutHelperTest, StatementsReadAsTheyPlace) {
    struct Case {
        std::string name;
        // The fixture is passed in because the capture-free lambdas in the table could not
        // otherwise reach `header` or `root`.
        std::function<void(ConstraintMaker&, LayoutHelperTest&)> block;
        Rect frame;
    };
    const std::vector<Case> cases{
        {"edges with insets",
         [](ConstraintMaker& make, LayoutHelperTest&) {
             // Insets come off each side: width 400 - 20 - 40 = 340, height 800 - 10 - 30 = 760.
             make.edges.equalToSuperview().inset(EdgeInsets{10, 20, 30, 40});
         },
         {20, 10, 340, 760}},
        {"below another view, inset on both sides",
         [](ConstraintMaker& make, LayoutHelperTest& t) {
             make.top.equalTo(t.header->snp().bottom).offset(12);
             // One inset moves the two edges in opposite directions, leading to 16 and trailing to
             // 384, which leaves 368.
             make.leading.trailing.equalToSuperview().inset(16);
             make.height.equalTo(44);
         },
         {16, 112, 368, 44}},
        {"centred with a size",
         [](ConstraintMaker& make, LayoutHelperTest&) {
             make.center.equalToSuperview();
             make.size.equalTo(Size{100, 60});
         },
         {150, 370, 100, 60}},
        {"centre offset by a point, width as a share of another view",
         [](ConstraintMaker& make, LayoutHelperTest& t) {
             // The point is an offset from the superview's centre, so the centre is (210, 380).
             // Taking off half of the 200 by 25 size gives 110 and 367.5.
             make.center.equalTo(Point{10, -20});
             make.width.equalTo(t.header).multipliedBy(0.5);
             make.height.equalTo(t.header).dividedBy(4);
         },
         {110, 367.5, 200, 25}},
        {"numbers relate positions to the superview",
         [](ConstraintMaker& make, LayoutHelperTest&) {
             make.top.equalTo(30);
             make.left.equalTo(5);
             make.width.height.equalTo(10);
         },
         {5, 30, 10, 10}},
        {"safe-area guide and an anchor as targets",
         [](ConstraintMaker& make, LayoutHelperTest& t) {
             make.top.equalTo(t.root->safeAreaLayoutGuide().snp().top);
             make.bottom.equalTo(t.root->safeAreaLayoutGuide().snp().bottom);
             make.leading.equalTo(t.header->centerXAnchor());
             make.trailing.equalToSuperview();
         },
         {200, 40, 200, 740}},
        {"an optional upper bound gives way to a required height",
         [](ConstraintMaker& make, LayoutHelperTest& t) {
             make.top.equalTo(t.header->snp().bottom);
             make.leading.trailing.equalToSuperview();
             make.height.equalTo(900);
             // The bound wants the bottom at 800 or less, but the required 100 + 900 puts it at
             // 1000, so the weaker bound is broken.
             make.bottom.lessThanOrEqualTo(t.root->snp().bottom).priority(ConstraintPriority::high);
         },
         {0, 100, 400, 900}},
        {"a required upper bound wins over an optional height",
         [](ConstraintMaker& make, LayoutHelperTest& t) {
             make.top.equalTo(t.header->snp().bottom);
             make.leading.trailing.equalToSuperview();
             make.height.equalTo(900).priority(750);
             // The bottom must stay at or above 800 - 50 = 750, so the optional height shrinks
             // from 900 to 650, the closest it can get.
             make.bottom.lessThanOrEqualToSuperview().offset(-50);
         },
         {0, 100, 400, 650}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Remaking drops the previous case's constraints, which would otherwise pile up on the
        // shared view and conflict.
        view->snp().remakeConstraints([&](ConstraintMaker& make) { c.block(make, *this); });
        window->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.frame);
        EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints()) << "the helper turns it off";
    }
}

TEST_F(LayoutHelperTest, UpdateChangesConstantsAndRemakeStartsOver) {
    view->snp().makeConstraints([&](ConstraintMaker& make) {
        make.top.equalTo(header->snp().bottom).offset(10);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(44);
    });
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame(), Rect(16, 110, 368, 44));
    // Both lists are summed because a constraint may be held by the view itself or by the root it
    // is related to.
    const std::size_t installed = root->constraints().size() + view->constraints().size();

    // Statements are matched by what they relate, not by their order: height comes first here but
    // was stated last before. Leading and trailing are not mentioned and keep their inset.
    view->snp().updateConstraints([&](ConstraintMaker& make) {
        make.height.equalTo(80);
        make.top.equalTo(header->snp().bottom).offset(30);
    });
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame(), Rect(16, 130, 368, 80));
    EXPECT_EQ(root->constraints().size() + view->constraints().size(), installed) << "changed, not added";

    // A statement with no earlier match is added (and said so), never a crash.
    const std::string log = captureStderr([&] {
        view->snp().updateConstraints([&](ConstraintMaker& make) { make.width.lessThanOrEqualTo(100).priority(1000); });
    });
    EXPECT_NE(log.find("updateConstraints found no earlier"), std::string::npos) << log;
    captureStderr([&] { window->layoutIfNeeded(); }); // the new bound conflicts with the insets
    // The insets demand 368 and the new bound at most 100, both required; the earlier insets are
    // expected to hold.
    EXPECT_EQ(view->frame().size.width, 368);

    view->snp().remakeConstraints([&](ConstraintMaker& make) {
        make.bottom.equalToSuperview();
        make.leading.equalToSuperview();
        make.size.equalTo(Size{50, 50});
    });
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame(), Rect(0, 750, 50, 50));
    EXPECT_EQ(root->constraints().size() + view->constraints().size(), installed)
        << "four new ones in place of the earlier five (four plus the added bound)";
}

TEST_F(LayoutHelperTest, KeptConstraintMovesWhenItsOffsetIsUpdated) {
    std::shared_ptr<Constraint> bottom;
    view->snp().makeConstraints([&](ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(50);
        bottom = make.bottom.equalTo(root->safeAreaLayoutGuide().snp().bottom).constraint();
    });
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame().maxY(), 780);

    // The keyboard comes up: 300 points, less the bottom safe-area inset.
    bottom->updateOffset(-300 + root->safeAreaInsets().bottom);
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame().maxY(), 500);

    // The bottom has to be released first, since top 0, height 50 and bottom 500 cannot hold
    // together. The leading, trailing and height constraints stay in force.
    bottom->deactivate();
    view->snp().makeConstraints([&](ConstraintMaker& make) { make.top.equalToSuperview(); });
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame().origin.y, 0);
    EXPECT_FALSE(bottom->isActive());
}

TEST_F(LayoutHelperTest, MisuseIsReportedNotFatal) {
    auto orphan = std::make_shared<View>();
    std::string log = captureStderr([&] {
        orphan->snp().makeConstraints([&](ConstraintMaker& make) {
            make.edges.equalToSuperview();
            make.width.equalTo(10);
        });
    });
    EXPECT_NE(log.find("has nothing to relate to"), std::string::npos) << log;
    EXPECT_EQ(orphan->constraints().size(), 1u) << "the width of its own still holds";

    log = captureStderr([&] { view->snp().top.equalTo(10); });
    EXPECT_NE(log.find("outside makeConstraints"), std::string::npos) << log;

    // A target view that is gone relates to nothing.
    std::weak_ptr<View> gone;
    {
        auto temporary = std::make_shared<View>();
        gone = temporary;
        root->addSubview(temporary);
        view->snp().makeConstraints([&](ConstraintMaker& make) { make.top.equalTo(temporary->snp().bottom); });
        // This drops the root's reference and the end of the scope drops the local one, so `gone`
        // expires only if the constraint does not own its target.
        temporary->removeFromSuperview();
    }
    EXPECT_TRUE(gone.expired());
    window->layoutIfNeeded();
}

} // namespace
