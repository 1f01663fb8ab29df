#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// Settings and help, reached from the Me tab; each made with nothing to open.
namespace Screens {

std::shared_ptr<ui::ViewController> makeSettings();
// The feedback form the settings list opens.
std::shared_ptr<ui::ViewController> makeFeedback();
std::shared_ptr<ui::ViewController> makeAccountSecurity();
std::shared_ptr<ui::ViewController> makePrivacySettings();
std::shared_ptr<ui::ViewController> makeNotificationSettings();
std::shared_ptr<ui::ViewController> makeAbout();
std::shared_ptr<ui::ViewController> makeCustomerService();

} // namespace Screens
