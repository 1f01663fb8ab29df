#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// Points and gift codes; each made with nothing to open. The points mall is opened from the Me
// tab, the points centre ("积分中心") from the creator dashboard, the user's gift codes ("我的礼包")
// from the membership centre.
namespace Screens {

std::shared_ptr<ui::ViewController> makePointsMall();
std::shared_ptr<ui::ViewController> makePoints();
std::shared_ptr<ui::ViewController> makeMyGifts();

} // namespace Screens
