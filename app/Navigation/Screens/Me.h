#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// The Me tab's own entries: membership, certification, the Steam binding and the creator's
// dashboards; each made with nothing to open.
namespace Screens {

std::shared_ptr<ui::ViewController> makeVipCenter();
std::shared_ptr<ui::ViewController> makeCertification();
std::shared_ptr<ui::ViewController> makeSteamBind();
std::shared_ptr<ui::ViewController> makeCreatorDashboard();
std::shared_ptr<ui::ViewController> makeDataDashboard();

} // namespace Screens
