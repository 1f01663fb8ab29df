#pragma once

#include "platform/ui/views/View.h"

// A one-point separator line in the divider colour, as wide as its layout allows.
class TechDivider : public ui::View {
public:
    TechDivider();
    explicit TechDivider(const ui::Rect& frame);
    ~TechDivider() override;

    ui::Size intrinsicContentSize() const override;

private:
    void setupUI();
};
