/*
 * Picks a window's root from the stored session and changes it when a sign-in succeeds or the
 * session ends. finishSignIn posts its notification first and then either dismisses the sign-in or
 * swaps the root; followSessionEnd waits for the renewal's notification and swaps the other way.
 * Both swaps are between MainTabBarController and a navigation stack that starts at the sign-in
 * screen.
 */
#include "Navigation/RootRouter.h"

#include "Navigation/MainTabBarController.h"
#include "Navigation/Screens/Account.h"
#include "Services/CacheService.h"
#include "Services/Network/TokenRenewal.h"
#include "Views/Common/Toast.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"

namespace RootRouter {

bool isSignedIn() { return CacheService::shared().isLoggedIn(); }

std::shared_ptr<ui::ViewController> makeRootForSession() {
    std::shared_ptr<ui::ViewController> target;
    if (isSignedIn()) target = std::make_shared<MainTabBarController>();
    else target = std::make_shared<ui::NavigationController>(Screens::makeLogin());
    target->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    target->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    return target;
}

void replaceRoot(ui::Window& window, std::shared_ptr<ui::ViewController> target) {
    window.transitionToRootViewController(std::move(target), rootTransitionDuration);
}

void finishSignIn(ui::ViewController& signInScreen) {
    core::NotificationCenter::defaultCenter().post(signedInNotification);
    // Containers are climbed first, because a sign-in inside a navigation stack is not itself the
    // window's root or the presented controller.
    ui::ViewController* outermost = &signInScreen;
    while (outermost->parent()) outermost = outermost->parent();

    if (!outermost->presentingViewController()) {
        const std::shared_ptr<ui::View>& view = outermost->viewIfLoaded();
        ui::Window* window = view ? view->window() : nullptr;
        if (window && window->rootViewController().get() == outermost) {
            replaceRoot(*window, std::make_shared<MainTabBarController>());
            return;
        }
    }
    signInScreen.dismiss(true);
}

std::uint64_t followSessionEnd(std::weak_ptr<ui::Window> window) {
    return core::NotificationCenter::defaultCenter().addObserver(
        TokenRenewal::sessionEndedNotification, nullptr, [window](const core::Notification& notification) {
            std::shared_ptr<ui::Window> shown = window.lock();
            // After the first swap the root is no longer the tabs, so a repeated notification
            // stops here; isSignedIn() also stops one that arrives once a session is back.
            if (!shown || isSignedIn() || !dynamic_cast<MainTabBarController*>(shown->rootViewController().get()))
                return;
            std::shared_ptr<ui::ViewController> signIn = makeRootForSession();
            const std::string message =
                notification.value<std::string>(TokenRenewal::sessionEndedMessageKey).value_or("");
            // The callback holds signIn itself, so its view can still be reached when the message
            // is shown after the transition.
            shown->transitionToRootViewController(signIn, rootTransitionDuration, [signIn, message](bool) {
                if (!message.empty()) Toast::showError(message, *signIn->view());
            });
        });
}

} // namespace RootRouter
