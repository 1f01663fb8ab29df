#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// Mall. The product list hides the tab bar when it is pushed.
namespace Screens {

std::shared_ptr<ui::ViewController> makeProductList();
std::shared_ptr<ui::ViewController> makeOrderList();
std::shared_ptr<ui::ViewController> makeAddressList();

} // namespace Screens
