#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// The Me tab's screen (root of tab 4).
class ProfileViewController : public PlaceholderViewController {
public:
    ProfileViewController() : PlaceholderViewController("我的") {}
};
