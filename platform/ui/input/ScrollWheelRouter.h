#pragma once

#include "platform/ui/input/InputSinks.h"

namespace ui {

class Window;

// Hands the host's wheel and touchpad scrolling to the scroll view under the pointer: the
// innermost one that can still move that way, else the next one out. The window host installs
// one per window with setScrollSink.
class ScrollWheelRouter final : public ScrollSink {
public:
    explicit ScrollWheelRouter(Window& window) : window_(window) {}

    void scroll(core::Point location, core::Size delta) override;

private:
    Window& window_;
};

} // namespace ui
