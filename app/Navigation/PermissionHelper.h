#pragma once

#include <functional>

namespace ui {
class ViewController;
}

// Gates a feature behind the user's account level. The session store is read anew at every call.
// When the level is not met, the sign-in or real-name alert is shown on the asking screen, and
// accepting it presents the sign-in or verification screen in a navigation stack of its own; the
// gated action is dropped then (the user starts it again once signed in or verified).
class PermissionHelper {
public:
    enum class PermissionLevel { guest, loggedIn, verified };

    static PermissionHelper& shared();

    // Runs `completion` at once when the level is met; otherwise shows the matching alert on
    // `screen`. Main thread only.
    void checkPermission(PermissionLevel level, ui::ViewController& screen, const std::function<void()>& completion);
    // Whether the level is met; shows nothing.
    bool hasPermission(PermissionLevel level) const;
    // The sign-in screen in a navigation stack of its own, presented over `screen` (as accepting
    // the sign-in alert does).
    static void presentSignIn(ui::ViewController& screen);

private:
    PermissionHelper() = default;

    enum class Shortfall { none, signIn, verification };
    Shortfall shortfall(PermissionLevel level) const;
};
