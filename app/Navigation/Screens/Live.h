#pragma once

#include <cstdint>
#include <memory>

namespace ui {
class ViewController;
}

struct LiveRoomItem;

// Live: discovery and the rooms.
namespace Screens {

// The live home hides the navigation bar; push it with the bottom bar hidden.
std::shared_ptr<ui::ViewController> makeLiveHome();

// The socket-driven room is presented full screen; the room detail and the stream room are pushed;
// the going-live screen is the root of a navigation stack of its own, presented full screen.
std::shared_ptr<ui::ViewController> makeLiveRoomEnhanced(const LiveRoomItem& room);
std::shared_ptr<ui::ViewController> makeLiveRoomDetail(int64_t roomId);
std::shared_ptr<ui::ViewController> makeLiveRoom(int64_t streamId);
std::shared_ptr<ui::ViewController> makeLiveStart();

} // namespace Screens
