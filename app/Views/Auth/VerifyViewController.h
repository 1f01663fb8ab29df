#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// The real-name verification screen, shown as the root of its own navigation stack; its close
// button (a left "xmark" item) dismisses it.
class VerifyViewController : public PlaceholderViewController {
public:
    VerifyViewController();
    ~VerifyViewController() override;

    void viewDidLoad() override;
};
