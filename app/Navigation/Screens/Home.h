#pragma once

#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// Entries of the Home tab.
namespace Screens {

std::shared_ptr<ui::ViewController> makeSearch(const std::string& query);
std::shared_ptr<ui::ViewController> makeQRCodeScanner();
std::shared_ptr<ui::ViewController> makeCheckIn();

} // namespace Screens
