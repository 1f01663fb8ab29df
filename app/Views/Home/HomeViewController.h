#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// The Home tab's screen (root of tab 0).
class HomeViewController : public PlaceholderViewController {
public:
    HomeViewController() : PlaceholderViewController("首页") {}
};
