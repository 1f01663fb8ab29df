#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// The sign-in screen. Its close button (a left "xmark" item) dismisses it. A successful sign-in
// ends with didSignIn(): the "登录成功" toast, then the screen leaves (see RootRouter::finishSignIn).
class LoginViewController : public PlaceholderViewController {
public:
    LoginViewController();
    ~LoginViewController() override;

    void viewDidLoad() override;

    // Called once the session holds the new user's tokens.
    void didSignIn();
};
