#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// The Tools tab's screen (root of tab 2).
class ToolsViewController : public PlaceholderViewController {
public:
    ToolsViewController() : PlaceholderViewController("工具") {}
};
