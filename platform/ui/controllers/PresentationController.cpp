/*
 * Runs one modal presentation from start to end. presentationTransition puts a container with the
 * presented view into the presenter's window and animates it in, and dismissalTransition takes it
 * out again; finishPresentation and finishDismissal do the closing work, either from the
 * animation's callback, at once when nothing is animated, or early through finishTransition.
 * transitioning_ and transitionId_ tie a callback to the transition that started it. For page
 * sheets a pan on the container moves the sheet and may lead into a dismissal through
 * swipeToDismiss.
 */
#include "platform/ui/controllers/PresentationController.h"

#include <algorithm>

#include "platform/ui/input/Event.h"
#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// A page sheet leaves this much of the window above it (below the status bar).
constexpr double sheetTopGap = 10;
// Only a pan that starts this close to the sheet's top edge moves the sheet, so that lists and
// scroll views inside the sheet keep their own vertical drags.
constexpr double sheetGrabHeight = 64;
// A sheet dragged further down than this (or flicked faster) goes when let go.
constexpr double sheetDismissDistance = 120;
constexpr double sheetDismissVelocity = 800;
constexpr double dimmingAlpha = 0.4;

// Automatic is replaced before the style is stored, so the later checks need to compare with
// PageSheet alone.
ModalPresentationStyle resolved(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::Automatic ? ModalPresentationStyle::PageSheet : style;
}

// Lets the sheet's pan begin only near the top of the sheet.
class SheetGrabArea final : public GestureRecognizerDelegate {
public:
    explicit SheetGrabArea(std::weak_ptr<View> sheet) : sheet_(std::move(sheet)) {}
    bool shouldReceiveTouch(GestureRecognizer&, const Touch& touch) override {
        auto sheet = sheet_.lock();
        if (!sheet) return false;
        // Measured in the sheet's own coordinates, so the strip moves along with the sheet. A
        // touch at y 64 is accepted and one at 65 is not; a touch on the dimmed area above has a
        // negative y and is refused.
        const Point p = touch.locationIn(sheet.get());
        return p.y >= 0 && p.y <= sheetGrabHeight;
    }

private:
    std::weak_ptr<View> sheet_;
};

} // namespace

// The style is read through presented_, so the controller must not be null and presented_ must be
// declared before style_. It is fixed here: changing the controller's style later does not affect
// this presentation.
PresentationController::PresentationController(ViewController& presenting, std::shared_ptr<ViewController> presented)
    : presenting_(&presenting), presented_(std::move(presented)), style_(resolved(presented_->modalPresentationStyle())) {}

// Takes the dimming and the presented view off the window along with the container if this object
// goes without a finished dismissal.
PresentationController::~PresentationController() {
    if (container_) container_->removeFromSuperview();
}

Rect PresentationController::frameOfPresentedView() const {
    const Window* window = container_ ? container_->window() : nullptr;
    const Rect bounds = window ? window->bounds() : Screen::main().bounds;
    if (style_ != ModalPresentationStyle::PageSheet) return bounds;
    // With a top inset of 47 in a window 800 high, top is 57 and the sheet gets the remaining 743.
    // A window shorter than top gives height 0 instead of a negative one.
    const double top = (window ? window->screenSafeAreaInsets().top : 0) + sheetTopGap;
    return Rect(bounds.origin.x, bounds.origin.y + top, bounds.size.width, std::max(0.0, bounds.size.height - top));
}

std::shared_ptr<View> PresentationController::presentersSubtree() const {
    // A presenter that is itself presented has its view inside its own presentation's container,
    // so that whole container has to be removed and put back, not just the view.
    if (presenting_->presentedBy_) return presenting_->presentedBy_->containerView();
    return presenting_->viewIfLoaded();
}

// Searches breadth first from the presented controller down through its children, so the delegate
// nearest the top wins. A container controller without a delegate thus leaves the answer to the
// screens inside it.
std::shared_ptr<AdaptivePresentationControllerDelegate> PresentationController::delegate() const {
    std::vector<const ViewController*> pending{presented_.get()};
    while (!pending.empty()) {
        const ViewController* next = pending.front();
        pending.erase(pending.begin());
        if (auto delegate = next->presentationDelegate()) return delegate;
        for (const auto& child : next->children()) pending.push_back(child.get());
    }
    return nullptr;
}

void PresentationController::installContainer() {
    const auto& presenterView = presenting_->viewIfLoaded();
    Window* window = presenterView ? presenterView->window() : nullptr;
    // Without a window container_ stays null, and both transitions then finish at once without
    // animating.
    if (!window) return;
    container_ = std::make_shared<View>(window->bounds());
    container_->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    if (style_ == ModalPresentationStyle::PageSheet) {
        dimmingView_ = std::make_shared<View>(container_->bounds());
        dimmingView_->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        dimmingView_->setBackgroundColor(Color::black());
        dimmingView_->setAlpha(0);
        container_->addSubview(dimmingView_);
    }
    // The container must be in the window before the frame is computed, since frameOfPresentedView
    // takes bounds and insets from the container's window.
    window->addSubview(container_);
    const std::shared_ptr<View>& view = presented_->view();
    view->setFrame(frameOfPresentedView());
    if (style_ == ModalPresentationStyle::PageSheet) {
        view->layer().setCornerRadius(10);
        view->setClipsToBounds(true);
        // This object holds the recognizer, so a strong capture in its handler would be a cycle
        // that keeps both alive.
        std::weak_ptr<PresentationController> weak = weak_from_this();
        sheetPan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& recognizer) {
            if (auto self = weak.lock()) self->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
        });
        auto grab = std::make_shared<SheetGrabArea>(view);
        sheetPan_->setDelegate(grab);
        grabArea_ = grab;
        container_->addGestureRecognizer(sheetPan_);
    }
    container_->addSubview(view);
}

void PresentationController::presentationTransition(bool animated, Completion completion) {
    transitioning_ = true;
    presentCompletion_ = std::move(completion);
    presented_->beingPresented_ = true;
    // A new id makes the callbacks of earlier animations stale.
    const std::uint64_t id = ++transitionId_;

    presented_->loadViewIfNeeded();
    const bool presenterShown = presenting_->appearanceState() != ViewController::AppearanceState::Disappeared;
    // Remembered so that the closing steps end the presenter's appearance transition just when one
    // was begun.
    presenterWasShown_ = presenterShown;
    if (removesPresentersView() && presenterShown) presenting_->beginAppearanceTransition(false, animated);
    installContainer();
    if (presenterShown || container_) presented_->beginAppearanceTransition(true, animated);
    // Layout runs before the target frame is read and before the animation starts, so the
    // animation covers just the move or fade.
    if (container_) container_->window()->layoutIfNeeded();

    if (!animated || !container_) {
        finishPresentation();
        return;
    }
    View& view = *presented_->view();
    const Rect target = view.frame();
    std::weak_ptr<PresentationController> weak = weak_from_this();
    auto done = [weak, id](bool) {
        // Both checks matter. If finishTransition ends presentation 1 early and a dismissal starts
        // as 2, the late callback of 1 fails on the id; if nothing new has started, it fails on
        // transitioning_.
        if (auto self = weak.lock(); self && self->transitionId_ == id && self->transitioning_) self->finishPresentation();
    };
    if (presented_->modalTransitionStyle() == ModalTransitionStyle::CrossDissolve) {
        // Fades up to the view's own alpha, so a view set to 0.8 ends at 0.8 and not at 1.
        const double alpha = view.alpha();
        View::performWithoutAnimation([&] { view.setAlpha(0); });
        View::animate(ViewController::transitionDuration, [&] {
            view.setAlpha(alpha);
            if (dimmingView_) dimmingView_->setAlpha(dimmingAlpha);
        }, done);
    } else {
        // Starts one container height below the target: with a height of 800, a sheet resting at y
        // 57 starts at 857, out of sight.
        View::performWithoutAnimation([&] { view.setFrame(target.offsetBy(0, container_->bounds().size.height)); });
        View::animate(ViewController::transitionDuration, [&] {
            view.setFrame(target);
            if (dimmingView_) dimmingView_->setAlpha(dimmingAlpha);
        }, done);
    }
}

void PresentationController::finishPresentation() {
    transitioning_ = false;
    presented_->beingPresented_ = false;
    // The unanimated path arrives here with the dimming still at the 0 it was created with.
    if (dimmingView_) View::performWithoutAnimation([&] { dimmingView_->setAlpha(dimmingAlpha); });
    if (removesPresentersView() && presenterWasShown_) {
        presenting_->endAppearanceTransition();
        // The presenting view leaves the window while a full-screen presentation covers it.
        if (auto subtree = presentersSubtree(); subtree && container_ && subtree->window() == container_->window()) {
            subtree->removeFromSuperview();
        }
    }
    presented_->endAppearanceTransition();
    if (auto completion = std::move(presentCompletion_)) {
        // The member is cleared before the call, because a moved-from callback need not be empty
        // and the completion may start another transition that stores its own.
        presentCompletion_ = nullptr;
        completion();
    }
}

void PresentationController::dismissalTransition(bool animated, Completion completion, bool presenterReappears) {
    transitioning_ = true;
    dismissCompletion_ = std::move(completion);
    // The presenter gets appearance callbacks only if this presentation had made it disappear;
    // otherwise it never left and must not be told that it returns.
    presenterReappears_ = presenterReappears && removesPresentersView() && presenterWasShown_;
    presented_->beingDismissed_ = true;
    const std::uint64_t id = ++transitionId_;

    // The presenter's views go back below the container before the animation, so they are already
    // there as the presented view moves away.
    if (presenterReappears_ && container_ && container_->superview()) {
        if (auto subtree = presentersSubtree(); subtree && !subtree->superview()) {
            container_->superview()->insertSubviewBelow(subtree, container_.get());
        }
    }
    presented_->beginAppearanceTransition(false, animated);
    if (presenterReappears_) presenting_->beginAppearanceTransition(true, animated);
    if (container_ && container_->window()) container_->window()->layoutIfNeeded();

    if (!animated || !container_) {
        finishDismissal();
        return;
    }
    View& view = *presented_->view();
    std::weak_ptr<PresentationController> weak = weak_from_this();
    auto done = [weak, id](bool) {
        if (auto self = weak.lock(); self && self->transitionId_ == id && self->transitioning_) self->finishDismissal();
    };
    if (presented_->modalTransitionStyle() == ModalTransitionStyle::CrossDissolve) {
        View::animate(ViewController::transitionDuration, [&] {
            view.setAlpha(0);
            if (dimmingView_) dimmingView_->setAlpha(0);
        }, done);
    } else {
        // Starts from the current frame, not the resting one, so a sheet let go at y 207 continues
        // from there down to the container's height.
        const Rect frame = view.frame();
        View::animate(ViewController::transitionDuration, [&] {
            view.setFrame(Rect(frame.origin.x, container_->bounds().size.height, frame.size.width, frame.size.height));
            if (dimmingView_) dimmingView_->setAlpha(0);
        }, done);
    }
}

void PresentationController::finishDismissal() {
    // This object goes when the presenting side lets go of it below: keep it until the end.
    std::shared_ptr<PresentationController> keep = shared_from_this();
    transitioning_ = false;
    std::shared_ptr<ViewController> presented = presented_;
    presented->beingDismissed_ = false;
    if (container_) {
        container_->removeFromSuperview();
        presented->viewIfLoaded()->removeFromSuperview();
        View::performWithoutAnimation([&] {
            // Undoes the fade. presentationTransition takes the current alpha as the value to fade
            // up to, so a leftover 0 would keep the view invisible when it is presented again with
            // a cross dissolve.
            presented->viewIfLoaded()->setAlpha(1);
            presented->viewIfLoaded()->setFrame(frameOfPresentedView());
        });
    }
    // The presentation ends before the callbacks, so that they may present again.
    ViewController* presenting = presenting_;
    presenting->presenting_.reset();
    presented->presentedBy_ = nullptr;
    presented->endAppearanceTransition();
    if (presenterReappears_) presenting->endAppearanceTransition();
    const bool swiped = swiped_;
    auto completion = std::move(dismissCompletion_);
    dismissCompletion_ = nullptr;
    // The delegate hears of the end only after a swipe; a dismissal asked for by code reports
    // through its completion.
    if (swiped) {
        if (auto delegate = this->delegate()) delegate->presentationControllerDidDismiss(*this);
    }
    if (completion) completion();
}

void PresentationController::finishTransition() {
    if (!transitioning_) return;
    // beingDismissed_ tells the two directions apart, as transitioning_ is set for both.
    if (presented_->beingDismissed_) finishDismissal();
    else finishPresentation();
}

// Returns true once a dismissal has started. A false result leaves the sheet where the finger left
// it, and handlePan then moves it back.
bool PresentationController::swipeToDismiss() {
    if (style_ != ModalPresentationStyle::PageSheet || transitioning_) return false;
    auto delegate = this->delegate();
    // A controller that is modal in presentation refuses without the delegate being asked, but the
    // delegate still hears of the attempt.
    if (presented_->isModalInPresentation() || (delegate && !delegate->presentationControllerShouldDismiss(*this))) {
        if (delegate) delegate->presentationControllerDidAttemptToDismiss(*this);
        return false;
    }
    if (delegate) delegate->presentationControllerWillDismiss(*this);
    // Set before the dismissal starts, because that may finish within the call and finishDismissal
    // reads the flag.
    swiped_ = true;
    dismissalTransition(true, nullptr);
    return true;
}

void PresentationController::handlePan(PanGestureRecognizer& pan) {
    if (!container_ || transitioning_) return;
    View& view = *presented_->view();
    const Rect rest = frameOfPresentedView();
    // The translation is taken in the container, which stays still while the sheet moves. Upward
    // drags count as 0, so the sheet does not rise above its resting place.
    const double dy = std::max(0.0, pan.translationIn(container_.get()).y);
    switch (pan.state()) {
    case GestureRecognizerState::Began:
    case GestureRecognizerState::Changed:
        View::performWithoutAnimation([&] { view.setFrame(rest.offsetBy(0, dy)); });
        break;
    case GestureRecognizerState::Ended:
        // The thresholds come first, so the delegate is asked only about a drag that qualifies. A
        // slow drag of 130 or a drag of 40 at speed 900 does; a slow one of exactly 120 springs
        // back, as does a refused one.
        if ((dy > sheetDismissDistance || pan.velocityIn(container_.get()).y > sheetDismissVelocity) && swipeToDismiss()) break;
        View::animate(0.25, [&] { view.setFrame(rest); });
        break;
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        // An interrupted pan returns the sheet however far it was dragged.
        View::animate(0.25, [&] { view.setFrame(rest); });
        break;
    case GestureRecognizerState::Possible:
        break;
    }
}

} // namespace ui
