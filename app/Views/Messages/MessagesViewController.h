#pragma once

#include "Views/Placeholder/PlaceholderViewController.h"

// The Messages tab's screen (root of tab 3).
class MessagesViewController : public PlaceholderViewController {
public:
    MessagesViewController() : PlaceholderViewController("消息") {}
};
