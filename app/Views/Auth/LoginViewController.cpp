#include "Views/Auth/LoginViewController.h"

#include "Views/Common/Toast.h"
#include "Views/Splash/RootRouter.h"

LoginViewController::LoginViewController() : PlaceholderViewController("登录") {}

LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad()
{
    PlaceholderViewController::viewDidLoad();
    addCloseButton();
}

void LoginViewController::didSignIn()
{
    Toast::showSuccess("登录成功", *view());
    RootRouter::finishSignIn(*this);
}
