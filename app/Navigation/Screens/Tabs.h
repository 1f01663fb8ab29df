#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// The roots of the five main tabs.
namespace Screens {

std::shared_ptr<ui::ViewController> makeHome();
std::shared_ptr<ui::ViewController> makeCommunity();
std::shared_ptr<ui::ViewController> makeTools();
std::shared_ptr<ui::ViewController> makeMessages();
std::shared_ptr<ui::ViewController> makeProfile();

} // namespace Screens
