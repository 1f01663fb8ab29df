#pragma once

#include <functional>

#include "platform/ui/views/View.h"

namespace ui {

// The root view of the system sheets (alerts, share sheet, image picker): their controllers
// place the parts by hand on every layout pass, so the sheets look the same whatever the screen.
class SheetContainerView : public View {
public:
    using View::View;
    ~SheetContainerView() override;

    void setLayoutHandler(std::function<void()> handler) { layoutHandler_ = std::move(handler); }
    void layoutSubviews() override;

private:
    std::function<void()> layoutHandler_;
};

} // namespace ui
