#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {

class GestureRecognizerDelegate;
class PanGestureRecognizer;
class View;

// One modal presentation: who presents whom, in which style, and the container the presented
// view lives in (a full-window view above everything else in the window). It runs the transition
// in, the transition out, and the page sheet's swipe down. Made by ViewController::present.
class PresentationController : public std::enable_shared_from_this<PresentationController> {
public:
    PresentationController(ViewController& presenting, std::shared_ptr<ViewController> presented);
    ~PresentationController();
    PresentationController(const PresentationController&) = delete;
    PresentationController& operator=(const PresentationController&) = delete;

    ViewController& presentingViewController() const { return *presenting_; }
    ViewController& presentedViewController() const { return *presented_; }
    const std::shared_ptr<ViewController>& presentedPtr() const { return presented_; }
    // Automatic resolved: a page sheet.
    ModalPresentationStyle presentationStyle() const { return style_; }
    // Whether the presenting view leaves the window while this presentation stands.
    bool removesPresentersView() const { return style_ == ModalPresentationStyle::FullScreen; }
    // Holds the presented view; null while the presenting controller is not in a window.
    const std::shared_ptr<View>& containerView() const { return container_; }
    // The presented view's frame in the window.
    Rect frameOfPresentedView() const;
    bool isTransitioning() const { return transitioning_; }

    // The page sheet's swipe down, as the user makes it with a pan on the sheet's top: refused
    // for other styles and while modal in presentation; otherwise a delegate may keep the sheet
    // (shouldDismiss), and is told willDismiss and, at the end, didDismiss. True when it went.
    bool swipeToDismiss();

    using Completion = std::function<void()>;
    // Runs the transition in: appearance callbacks of both sides, view into the window.
    void presentationTransition(bool animated, Completion completion);
    // Runs the transition out; ends the presentation on both sides, then runs `completion`.
    // `presenterReappears` false: the presenting side is going away too (its window's root is
    // being replaced) and gets no appearance callbacks.
    void dismissalTransition(bool animated, Completion completion, bool presenterReappears = true);
    // Ends a running transition at once.
    void finishTransition();
    // The delegate of the presented controller, else of the first of its descendants that has one.
    std::shared_ptr<AdaptivePresentationControllerDelegate> delegate() const;

private:
    void installContainer();
    void finishPresentation();
    void finishDismissal();
    void handlePan(PanGestureRecognizer& pan);
    std::shared_ptr<View> presentersSubtree() const;

    ViewController* presenting_;
    std::shared_ptr<ViewController> presented_;
    ModalPresentationStyle style_;
    std::shared_ptr<View> container_;
    std::shared_ptr<View> dimmingView_;
    std::shared_ptr<PanGestureRecognizer> sheetPan_;
    bool transitioning_ = false;
    std::uint64_t transitionId_ = 0;
    Completion presentCompletion_;
    bool swiped_ = false;
    bool presenterWasShown_ = false;
    bool presenterReappears_ = false;
    std::shared_ptr<GestureRecognizerDelegate> grabArea_;
    Completion dismissCompletion_;
};

} // namespace ui
