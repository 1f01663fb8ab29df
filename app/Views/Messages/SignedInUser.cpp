/*
 * Asks the cache service for its current user's id, giving 0 when none exists.
 */
#include "Views/Messages/SignedInUser.h"

#include <optional>

#include "Models/UserModels.h"
#include "Services/CacheService.h"

namespace Chat {

int64_t signedInUserId() {
    const std::optional<UserItem> user = CacheService::shared().currentUser();
    return user ? user->id : 0;
}

} // namespace Chat
