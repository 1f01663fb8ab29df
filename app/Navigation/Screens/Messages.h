#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// Messages and people.
namespace Screens {

// The chat of a conversation known by its id, titled with the partner's name. Another user's page
// opens it with conversation id 0.
std::shared_ptr<ui::ViewController> makeChat(int64_t conversationId, std::string partnerName);
std::shared_ptr<ui::ViewController> makeFriendRequests();
std::shared_ptr<ui::ViewController> makeOtherUserProfile(int64_t userId);

} // namespace Screens
