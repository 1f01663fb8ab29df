#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// Coins: the wallet, the recharge centre and the full recharge records; each made with nothing to
// open.
namespace Screens {

std::shared_ptr<ui::ViewController> makeWallet();
std::shared_ptr<ui::ViewController> makeRecharge();
std::shared_ptr<ui::ViewController> makeRechargeRecords();

} // namespace Screens
