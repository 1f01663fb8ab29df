#pragma once

#include "platform/ui/controls/Label.h"

// The centred title of the glass navigation bar: 18-pt bold in the accent blue.
class CyberNavigationTitle : public ui::Label {
public:
    CyberNavigationTitle();
    ~CyberNavigationTitle() override;

private:
    void setupUI();
};
