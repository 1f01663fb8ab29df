#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace ui {
class ViewController;
class Window;
} // namespace ui

// Which screen a window starts from after the splash, and the swaps of a window's root between
// the sign-in stack and the main tabs.
namespace RootRouter {

// Root swaps cross-dissolve over this many seconds.
inline constexpr double rootTransitionDuration = 0.35;

// Whether a window starts at the main tabs: the session store's answer (CacheService::isLoggedIn).
bool isSignedIn();

// A new main tab bar when signed in, else a new navigation stack starting at the sign-in screen;
// either set to present full screen with a cross-dissolve.
std::shared_ptr<ui::ViewController> makeRootForSession();

// Makes `target` the window's root with a 0.35 s cross-dissolve.
void replaceRoot(ui::Window& window, std::shared_ptr<ui::ViewController> target);

// Ends a successful sign-in on `signInScreen`: a sign-in presented over another screen is
// dismissed, back to that screen; a sign-in stack that is its window's root gives way to the
// main tabs. Either way `signedInNotification` is posted, for the pages that were waiting for it.
void finishSignIn(ui::ViewController& signInScreen);
inline constexpr std::string_view signedInNotification = "RootRouterSignedIn";

// When the back end refuses to renew the session while `window` shows the main tabs, the
// window's root becomes the sign-in screen in a navigation stack, as after signing out, showing
// the renewal's message; a window that is not at the tabs (already at sign-in, still starting)
// is left alone, so several refused requests swap it once. Returns the observation, for
// core::NotificationCenter::removeObserver.
std::uint64_t followSessionEnd(std::weak_ptr<ui::Window> window);

} // namespace RootRouter
