/*
 * Drives modal presentation through a window: presenting, stacking, swiping, dragging, dismissing
 * and tearing down, then checks the links between presenter and presented, the view tree and the
 * order of callbacks. Controllers built by make() log their appearance callbacks under their own
 * name, and take() hands over that log and empties it, so a call with its result ignored drops the
 * noise of the setup. Animations move on when a test calls advance(), which lets it stop in the
 * middle of a transition. Calls without animation are checked as soon as they return.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ViewControllerTestSupport.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PresentationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace {

using testsupport::ControllerTestFixture;
using Log = std::vector<std::string>;
using Style = ui::ModalPresentationStyle;
// Taken from the controllers themselves, so advance(duration) runs one whole transition and
// fractions of it land inside one, whatever the value is.
constexpr double duration = ui::ViewController::transitionDuration;

class PresentationTests : public ControllerTestFixture {
protected:
    // Installs a new controller A as the window's root and empties the log, so A's own loading and
    // appearing do not show up in later comparisons. The table tests call it once per case; the
    // new root replaces the last one and each case starts with nothing presented.
    std::shared_ptr<testsupport::RecordingController> showRoot() {
        auto root = make("A");
        window->setRootViewController(root);
        take();
        return root;
    }
};

// Records what a page sheet's swipe asks and tells.
class SheetDelegate : public ui::AdaptivePresentationControllerDelegate {
public:
    // The log is shared with the test, which reads it after the swipe, and allow is the fixed
    // answer given to shouldDismiss.
    explicit SheetDelegate(std::shared_ptr<Log> log, bool allow) : log_(std::move(log)), allow_(allow) {}
    // Logs before it answers, so a refusal leaves a trace too. The answer decides what follows:
    // willDismiss and didDismiss after true, didAttemptToDismiss after false.
    bool presentationControllerShouldDismiss(ui::PresentationController&) override {
        log_->push_back("shouldDismiss");
        return allow_;
    }
    void presentationControllerWillDismiss(ui::PresentationController&) override { log_->push_back("willDismiss"); }
    void presentationControllerDidDismiss(ui::PresentationController&) override { log_->push_back("didDismiss"); }
    void presentationControllerDidAttemptToDismiss(ui::PresentationController&) override {
        log_->push_back("didAttemptToDismiss");
    }

private:
    std::shared_ptr<Log> log_;
    bool allow_;
};

TEST_F(PresentationTests, PresentedViewCoversTheWindow) {
    struct Case {
        Style style;
        // A sheet leaves a gap at the top of the window; the other styles fill it completely.
        bool sheet;
        // Whether the presenter's view is still in the window once the transition is over.
        bool presenterStays;
    };
    // FullScreen is the one style here that takes the presenter's view out of the window.
    // Automatic has to give the same result as PageSheet.
    const Case cases[] = {
        {Style::FullScreen, false, false},        {Style::OverFullScreen, false, true},
        {Style::OverCurrentContext, false, true}, {Style::PageSheet, true, true},
        {Style::Automatic, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto root = showRoot();
        auto b = make("B");
        b->setModalPresentationStyle(c.style);
        root->present(b, true);
        // Runs the transition to its end, because the frames below are those of the view at rest.
        advance(duration);
        ui::PresentationController* presentation = b->presentationController();
        // The lines below dereference this pointer, so the test has to stop here if it is null.
        ASSERT_NE(presentation, nullptr);
        ASSERT_TRUE(presentation->containerView());
        EXPECT_EQ(presentation->containerView()->frame(), window->bounds());
        EXPECT_EQ(presentation->containerView()->superview(), window.get());
        EXPECT_EQ(window->subviews().back(), presentation->containerView()) << "above everything else";
        // A sheet starts 10 below the top safe area. With an inset of 47 and a window 844 high,
        // say, it would start at 57 and be 787 high, still reaching the bottom edge.
        const double top = c.sheet ? window->screenSafeAreaInsets().top + 10 : 0;
        // Converts to window coordinates, so the offsets of the views in between count. The bounds
        // alone would not show where the view sits.
        EXPECT_EQ(b->view()->convertRectTo(b->view()->bounds(), nullptr),
                  (ui::Rect{0, top, window->bounds().size.width, window->bounds().size.height - top}));
        EXPECT_EQ(root->view()->window() != nullptr, c.presenterStays);
        EXPECT_EQ(window->topmostViewController(), b.get());

        // Without animation everything has to be undone before the call returns: the root's view
        // is back in the window, also after FullScreen removed it, and both ends of the link are
        // cleared.
        root->dismiss(false);
        EXPECT_EQ(root->view()->window(), window.get());
        EXPECT_FALSE(b->view()->window());
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(b->presentingViewController(), nullptr);
    }
}

TEST_F(PresentationTests, CompletionsRunWhenTheTransitionEnds) {
    auto root = showRoot();
    auto b = make("B");
    // A dissolve works on the view's alpha, which is why the test checks below that it ends at 1.
    b->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    bool presented = false;
    root->present(b, true, [&] { presented = true; });
    EXPECT_TRUE(b->isBeingPresented());
    // Stops halfway: the completion must not have run yet. The second half then ends the
    // transition exactly.
    advance(duration / 2);
    EXPECT_FALSE(presented);
    advance(duration / 2);
    EXPECT_TRUE(presented);
    EXPECT_FALSE(b->isBeingPresented());
    EXPECT_EQ(b->view()->alpha(), 1);

    bool dismissed = false;
    // Asked of the presented controller, not of its presenter; it still ends the root's
    // presentation.
    b->dismiss(true, [&] {
        dismissed = true;
        EXPECT_EQ(root->presentedViewController(), nullptr) << "the presentation has ended when the completion runs";
    });
    EXPECT_TRUE(b->isBeingDismissed());
    // The link lasts as long as the dismissal animates, so code that runs in between still finds
    // B.
    EXPECT_EQ(root->presentedViewController(), b.get());
    advance(duration);
    EXPECT_TRUE(dismissed);

    // Without animation both run before the call returns.
    bool quick = false;
    // No advance() comes before the check, so a completion put off to a later frame would fail
    // here.
    root->present(b, false, [&] { quick = true; });
    EXPECT_TRUE(quick);
    quick = false;
    root->dismiss(false, [&] { quick = true; });
    EXPECT_TRUE(quick);
}

// A dismissal asked for while the presentation still runs ends the presentation first.
TEST_F(PresentationTests, DismissDuringThePresentation) {
    auto root = showRoot();
    auto b = make("B");
    // FullScreen makes A disappear and come back as well. Under a sheet A would stay in place and
    // log nothing.
    b->setModalPresentationStyle(Style::FullScreen);
    Log order;
    root->present(b, true, [&] { order.push_back("presented"); });
    // Leaves three quarters of the presentation still to run when the dismissal is asked for.
    advance(duration / 4);
    b->dismiss(true, [&] { order.push_back("dismissed"); });
    // One duration is enough for the dismissal, as the rest of the presentation is cut short and
    // not played out first.
    advance(duration);
    // The first completion is neither dropped nor overtaken by the second.
    EXPECT_EQ(order, (Log{"presented", "dismissed"}));
    // B finishes appearing before it starts to disappear, so will and did callbacks stay paired
    // for both controllers even though the transition was interrupted.
    EXPECT_EQ(take(),
              (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear",
                   "B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewDidAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), window.get());
}

TEST_F(PresentationTests, RefusedPresentationsLogAndLeaveThingsAlone) {
    auto root = showRoot();
    auto b = make("B");
    auto c = make("C");
    root->present(b, false);
    // The refusal is reported on stdout. The capture surrounds just these three calls and ends
    // before the checks, which may print themselves.
    testing::internal::CaptureStdout();
    root->present(c, true);        // already presenting
    b->present(b, false);          // itself
    root->present(nullptr, false); // nothing
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("already presenting"), std::string::npos) << output;
    EXPECT_EQ(root->presentedViewController(), b.get());
    // C was turned down before its view was needed, so a refused controller is not loaded as a
    // side effect.
    EXPECT_FALSE(c->isViewLoaded());
    EXPECT_EQ(b->presentedViewController(), nullptr);

    // The presented one can present in turn; the new one stacks above it.
    b->present(c, false);
    EXPECT_EQ(b->presentedViewController(), c.get());
    EXPECT_EQ(c->presentingViewController(), b.get());
    EXPECT_EQ(window->topmostViewController(), c.get());
}

// Root presents B and B presents C, then the root is asked to dismiss. C has to go too, although
// the root did not present it itself.
TEST_F(PresentationTests, DismissingALowerControllerTakesAllAbove) {
    auto root = showRoot();
    auto b = make("B");
    auto c = make("C");
    // With both FullScreen, root and B are out of the window when the dismissal starts, so the
    // test also covers the root's return.
    b->setModalPresentationStyle(Style::FullScreen);
    c->setModalPresentationStyle(Style::FullScreen);
    root->present(b, false);
    b->present(c, false);
    take();
    bool done = false;
    root->dismiss(true, [&] { done = true; });
    // One duration takes both levels away; they do not leave one after the other.
    advance(duration);
    EXPECT_TRUE(done);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_FALSE(c->view()->window());
    EXPECT_TRUE(root->isAppeared());
    EXPECT_EQ(c->appearanceState(), ui::ViewController::AppearanceState::Disappeared);
    // B was already hidden under C. It must end as Disappeared and not be left halfway through
    // appearing when C goes.
    EXPECT_EQ(b->appearanceState(), ui::ViewController::AppearanceState::Disappeared);
}

TEST_F(PresentationTests, ScreensInsideAPresentedStackDismissIt) {
    auto tabsRoot = make("A");
    auto tabs = std::make_shared<ui::TabBarController>();
    // Puts A two containers deep, inside a navigation stack inside a tab, so that presenter and
    // caller are different controllers.
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(tabsRoot)});
    window->setRootViewController(tabs);

    auto login = make("Login");
    auto stack = std::make_shared<ui::NavigationController>(login);
    stack->setModalPresentationStyle(Style::FullScreen);
    tabsRoot->present(stack, true);
    advance(duration);
    EXPECT_EQ(stack->presentingViewController(), tabs.get()) << "the outermost controller presents";
    // Login was not presented itself; the answer comes from the stack that holds it.
    EXPECT_EQ(login->presentingViewController(), tabs.get());
    // The same holds on the other side: A reports what the tab controller presents on its behalf.
    EXPECT_EQ(tabsRoot->presentedViewController(), stack.get());
    EXPECT_EQ(login->navigationController(), stack.get());

    // The request has to climb from login to its stack and on to the tab controller, which holds
    // the presentation.
    login->dismiss(true);
    advance(duration);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_TRUE(tabsRoot->isAppeared());
    EXPECT_EQ(login->appearanceState(), ui::ViewController::AppearanceState::Disappeared);
}

TEST_F(PresentationTests, PageSheetSwipe) {
    struct Case {
        const char* name;
        Style style;
        bool hasDelegate;
        bool allow;
        bool modal;
        // Expected both as the result of swipeToDismiss() and as whether the sheet is gone
        // afterwards.
        bool goes;
        // The exact delegate calls in order, so an extra call fails as well as a missing one.
        Log told;
    };
    // A sheet that is modal in presentation stays without shouldDismiss being asked, even though
    // this delegate would allow it, and the delegate still hears of the attempt. A full screen
    // controller refuses the swipe without telling the delegate anything.
    const Case cases[] = {
        {"no delegate: goes, nobody told", Style::PageSheet, false, true, false, true, {}},
        {"delegate lets it go",
         Style::PageSheet,
         true,
         true,
         false,
         true,
         {"shouldDismiss", "willDismiss", "didDismiss"}},
        {"delegate keeps it", Style::PageSheet, true, false, false, false, {"shouldDismiss", "didAttemptToDismiss"}},
        {"modal in presentation", Style::PageSheet, true, true, true, false, {"didAttemptToDismiss"}},
        {"full screen cannot be swiped", Style::FullScreen, true, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = showRoot();
        auto sheet = make("S");
        sheet->setModalPresentationStyle(c.style);
        sheet->setModalInPresentation(c.modal);
        auto told = std::make_shared<Log>();
        auto delegate = std::make_shared<SheetDelegate>(told, c.allow);
        if (c.hasDelegate) sheet->setPresentationDelegate(delegate);
        root->present(sheet, false);
        // Drops the callbacks of the presentation, leaving those of the swipe to be compared.
        take();
        // The result is checked before time moves on; the delegate's log and the link are checked
        // after the transition has had its time.
        EXPECT_EQ(sheet->presentationController()->swipeToDismiss(), c.goes);
        advance(duration);
        EXPECT_EQ(*told, c.told);
        EXPECT_EQ(root->presentedViewController() == nullptr, c.goes);
        // The presenter stays in the window under a page sheet, so A logs nothing when S leaves. A
        // refused swipe causes no appearance callbacks at all.
        const Log expected = c.goes ? Log{"S.viewWillDisappear", "S.viewDidDisappear"} : Log{};
        EXPECT_EQ(take(), expected);
    }
}

// No style is set on the sheet, so this also relies on the default style giving one that can be
// dragged.
TEST_F(PresentationTests, DraggingTheSheetDownDismissesIt) {
    auto root = showRoot();
    auto sheet = make("S");
    root->present(sheet, true);
    advance(duration);
    // Measured once the sheet is at rest, in window coordinates, so the drags below can be given
    // relative to its upper edge.
    const double top = sheet->view()->convertRectTo(sheet->view()->bounds(), nullptr).minY();

    // A drag inside the sheet's content is left to the content.
    dispatcher->drag({195, top + 300}, {195, top + 600}, 10, 0.3);
    // Leaves time for a dismissal or spring back to finish, so the check sees the final state.
    advance(1);
    EXPECT_EQ(root->presentedViewController(), sheet.get());

    // A short drag from the top springs back.
    dispatcher->drag({195, top + 20}, {195, top + 60}, 10, 0.5);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->view()->frame().minY(), top);

    // Starts at the same point as the short drag but travels 380 instead of 40, which is enough to
    // let the sheet go.
    dispatcher->drag({195, top + 20}, {195, top + 400}, 10, 0.5);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(sheet->view()->window());
}

TEST_F(PresentationTests, PresentingOutsideAWindowStillCompletes) {
    auto loose = make("L");
    auto b = make("B");
    bool done = false;
    // The presenter is in no window, so there is no container and nothing to animate. The
    // completion therefore runs inside the call, although animation was asked for.
    loose->present(b, true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(loose->presentedViewController(), b.get());
    EXPECT_FALSE(b->presentationController()->containerView());
    // The animated dismissal ends at once for the same reason; no time is advanced before the
    // check.
    loose->dismiss(true);
    EXPECT_EQ(loose->presentedViewController(), nullptr);
}

TEST_F(PresentationTests, DismissWithNothingPresentedDoesNothing) {
    auto root = showRoot();
    bool ran = false;
    root->dismiss(true, [&] { ran = true; });
    advance(duration);
    // With nothing to dismiss, the completion is not called, so callers cannot count on it to
    // carry on their work.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(take().empty());
}

TEST_F(PresentationTests, ADyingPresenterTakesItsPresentationAlong) {
    // A window of its own, so its root can be taken away without touching the fixture's window.
    auto window2 = std::make_shared<ui::Window>(ui::Rect{0, 0, 390, 844});
    auto root = make("R");
    auto b = make("B");
    window2->setRootViewController(root);
    root->present(b, true);
    // Removes the root while B is still on its way in, as no time has passed since present(). Both
    // ends of the link have to be cleared within this call.
    window2->setRootViewController(nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    // Lets go of the presenter before time moves on, so what is left of the transition has to cope
    // without it.
    root.reset();
    advance(duration);
    // Neither the root's view nor the container of the presentation may stay behind.
    EXPECT_EQ(window2->subviews().size(), 0u);
}

// A root swapped while a presented screen is still sliding out, and nobody else holds that screen.
TEST_F(PresentationTests, SwappingTheRootDuringADismissalIsSafe) {
    auto root = showRoot();
    // B is passed as a temporary, so the test keeps no reference that could hide a lifetime
    // mistake.
    root->present(make("B"), true);
    advance(duration);
    root->dismiss(true);
    advance(duration / 2);
    window->setRootViewController(make("C"));
    // The link is cut by the swap itself, without waiting for the second half of the dismissal.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Plays the time that was left, so anything still scheduled by the interrupted dismissal would
    // run here.
    advance(duration);
}

// A screen that appears again when its presented screen goes can present at once.
TEST_F(PresentationTests, PresentingAgainFromTheAppearanceCallbacks) {
    struct Screen : ui::ViewController {
        void viewDidAppear(bool) override {
            // Empties next before presenting, so appearing again later does not present the same
            // controller twice.
            if (next) present(std::exchange(next, nullptr), false);
        }
        std::shared_ptr<ui::ViewController> next;
    };
    auto screen = std::make_shared<Screen>();
    window->setRootViewController(screen);
    auto first = make("B");
    // FullScreen takes the screen's view away, so its viewDidAppear runs again when B goes. Under
    // a sheet it would not.
    first->setModalPresentationStyle(Style::FullScreen);
    screen->present(first, false);
    auto second = make("C");
    // Set after the first presentation, so the screen's first appearance finds next empty and
    // presents nothing.
    screen->next = second;
    first->dismiss(true);
    advance(duration);
    // This works only if B's link is already cleared when viewDidAppear runs; otherwise C would be
    // refused because the screen is already presenting.
    EXPECT_EQ(screen->presentedViewController(), second.get());
}

TEST_F(PresentationTests, ClosingAWindowWhilePresentingIsSafe) {
    auto closing = std::make_shared<ui::Window>(ui::Rect{0, 0, 390, 844});
    auto root = make("R");
    closing->setRootViewController(root);
    auto presented = make("B");
    // Weak references let the test watch both lifetimes without extending them.
    std::weak_ptr<ui::ViewController> presentedLeft = presented;
    std::weak_ptr<ui::ViewController> rootLeft = root;
    // Moving the pointer gives up the test's own hold on B; root and window follow below, while
    // the transition is still unfinished.
    root->present(std::move(presented), true);
    root.reset();
    closing.reset();
    advance(duration);
    // The unfinished presentation keeps neither screen alive once its window is gone.
    EXPECT_TRUE(rootLeft.expired());
    EXPECT_TRUE(presentedLeft.expired());
}

TEST_F(PresentationTests, StatusBarFollowsTheTopmostController) {
    struct Dark : ui::ViewController {
        ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    };
    // The controller presented later on; the window's root is the tab controller.
    auto root = make("A");
    auto tabs = std::make_shared<ui::TabBarController>();
    auto dark = std::make_shared<Dark>();
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(dark)});
    window->setRootViewController(tabs);
    EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent) << "through the tab and the stack";
    tabs->present(root, false);
    // The style now comes from the presented controller and no longer from the dark one beneath
    // it.
    EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::Default);
}

} // namespace
