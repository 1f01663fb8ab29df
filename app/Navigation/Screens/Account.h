#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// Account: sign-in and the verification of a signed-in account.
namespace Screens {

std::shared_ptr<ui::ViewController> makeLogin();
std::shared_ptr<ui::ViewController> makeVerify();

} // namespace Screens
