/*
 * Checks that a screen makes room for the keyboard and returns to rest once it hides. A small view
 * controller registers three helpers when its view loads: one moves a bar through its bottom
 * constraint, one insets a scroll view, one reports a height. The tests show and hide the shared
 * keyboard, advance the harness so the change can finish, and compare positions in window
 * coordinates on a window 844 points high.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Views/Common/KeyboardAvoidance.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;

// A bar at the bottom of the view or of its safe area, and a scroll view that stops 100 points
// above the window's bottom.
class KeyboardScreen : public ui::ViewController {
public:
    explicit KeyboardScreen(bool barOnSafeArea) : barOnSafeArea(barOnSafeArea) {}

    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        ui::View& root = *view();
        root.addSubview(scrollView);
        root.addSubview(bar);
        scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
        bar->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Kept in a member because the same constraint object is activated below and then handed
        // to keepAbove, which moves the bar through it.
        barBottom = barOnSafeArea ? bar->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor())
                                  : bar->bottomAnchor().constraintEqualTo(root.bottomAnchor());
        ui::LayoutConstraint::activate({
            scrollView->topAnchor().constraintEqualTo(root.topAnchor()),
            scrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
            scrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
            scrollView->bottomAnchor().constraintEqualTo(root.bottomAnchor(), -100),
            bar->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
            bar->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
            bar->heightAnchor().constraintEqualToConstant(50),
            barBottom,
        });
        KeyboardAvoidance::keepAbove(*this, barBottom);
        KeyboardAvoidance::insetContent(*this, scrollView);
        // Captures the bare pointer, so the handler does not own the screen. A shared pointer here
        // could keep the screen alive and break the test that expects it to be gone.
        KeyboardAvoidance::follow(*this, [this](double height) { followed = height; });
    }

    bool barOnSafeArea;
    std::shared_ptr<ui::View> bar = std::make_shared<ui::View>();
    std::shared_ptr<ui::ScrollView> scrollView = std::make_shared<ui::ScrollView>();
    std::shared_ptr<ui::LayoutConstraint> barBottom;
    // Starts at a value no keyboard height can have, so a handler that never ran differs from one
    // that reported 0 on hide.
    double followed = -1;
};

class KeyboardAvoidanceTest : public ::testing::Test {
protected:
    // The keyboard is shared by the whole process, so it is put away, and given time to leave,
    // while the harness still exists.
    void TearDown() override {
        ui::Keyboard::shared().hide();
        harness.advance(1);
    }
    ScreenHarness harness;
};

TEST_F(KeyboardAvoidanceTest, WhatTheUserTypesIntoStaysAboveTheKeyboardAndGoesBack) {
    for (bool onSafeArea : {false, true}) {
        SCOPED_TRACE(onSafeArea ? "bar on the safe area" : "bar on the view's bottom");
        auto screen = std::make_shared<KeyboardScreen>(onSafeArea);
        harness.setRoot(screen);
        harness.advance(0.1);
        const double restingBottom = ScreenHarness::frameInWindow(*screen->bar).maxY();
        const double safeBottom = screen->view()->safeAreaInsets().bottom;
        EXPECT_NEAR(restingBottom, 844 - (onSafeArea ? safeBottom : 0), 0.5);

        ui::Keyboard::shared().show(&harness.window());
        harness.advance(0.5);
        const double keyboardTop = ui::Keyboard::shared().frame().minY();
        EXPECT_NEAR(ScreenHarness::frameInWindow(*screen->bar).maxY(), keyboardTop, 0.5);
        // The scroll view ends at 844 - 100 = 744. A keyboard whose top is at 500 would cover 244
        // points of it.
        EXPECT_NEAR(screen->scrollView->contentInset().bottom, 744 - keyboardTop, 0.5)
            << "the part of the scroll view the keyboard covers";
        // The reported height leaves out the bottom safe area, wherever the bar is pinned. A
        // keyboard top at 500 with an inset of 34 would give 844 - 500 - 34 = 310.
        EXPECT_NEAR(screen->followed, 844 - keyboardTop - safeBottom, 0.5);

        ui::Keyboard::shared().hide();
        harness.advance(0.5);
        EXPECT_NEAR(ScreenHarness::frameInWindow(*screen->bar).maxY(), restingBottom, 0.5);
        EXPECT_EQ(screen->scrollView->contentInset().bottom, 0);
        EXPECT_EQ(screen->followed, 0);
    }
}

TEST_F(KeyboardAvoidanceTest, ANotificationWithoutAFrameChangesNothingAndAGoneScreenHearsNothing) {
    auto screen = std::make_shared<KeyboardScreen>(true);
    harness.setRoot(screen);
    harness.advance(0.1);
    const double restingBottom = ScreenHarness::frameInWindow(*screen->bar).maxY();
    // The empty last argument leaves the notification without a keyboard frame. The handler must
    // then not run at all, so the followed height stays at -1.
    core::NotificationCenter::defaultCenter().post(core::keyboardWillShowNotification, nullptr, {});
    harness.advance(0.5);
    EXPECT_NEAR(ScreenHarness::frameInWindow(*screen->bar).maxY(), restingBottom, 0.5);
    EXPECT_EQ(screen->followed, -1);

    std::weak_ptr<KeyboardScreen> gone = screen;
    // A new root makes the harness let go of the old screen, and the reset drops the test's own
    // reference.
    harness.setRoot(std::make_shared<ui::ViewController>());
    screen.reset();
    harness.advance(0.1);
    ASSERT_TRUE(gone.expired());
    // No expectation follows. A handler still registered for the destroyed screen would run here
    // and touch freed memory.
    ui::Keyboard::shared().show(&harness.window());
    harness.advance(0.5);
}

} // namespace
