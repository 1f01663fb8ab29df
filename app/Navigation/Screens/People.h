#pragma once

#include <cstdint>
#include <memory>

namespace ui {
class ViewController;
}

// People and games.
namespace Screens {

// The profile page of one user, loaded by its id.
std::shared_ptr<ui::ViewController> makeUserProfile(int64_t userId);
std::shared_ptr<ui::ViewController> makeGameDetail(int64_t gameId);

} // namespace Screens
