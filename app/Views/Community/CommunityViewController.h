#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// The Community tab's screen (root of tab 1).
class CommunityViewController : public PlaceholderViewController {
public:
    CommunityViewController() : PlaceholderViewController("社区") {}
};
