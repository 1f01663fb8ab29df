#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// Creating an account; the sign-in screen pushes it.
class RegisterViewController : public PlaceholderViewController {
public:
    RegisterViewController() : PlaceholderViewController("注册") {}
};
