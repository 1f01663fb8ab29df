/*
 * Reads a friend request from a JSON object and writes one under the same keys, so a new field
 * belongs in both functions.
 */
#include "Views/Social/FriendRequest.h"

#include <utility>

namespace FriendRequests {

Decoded<FriendRequest> readFriendRequest(JsonObjectReader& r) {
    FriendRequest request;
    r.required("id", request.id);
    r.required("userId", request.userId);
    r.required("username", request.username);
    r.optional("avatar", request.avatar);
    r.optional("rank", request.rank);
    r.optional("message", request.message);
    r.required("status", request.status);
    // No field call is checked on its own; the result comes from finish(), which therefore has to
    // follow them all.
    return r.finish(std::move(request));
}

void writeFriendRequest(JsonObjectWriter& w, const FriendRequest& request) {
    w.always("id", request.id);
    w.always("userId", request.userId);
    w.always("username", request.username);
    w.whenPresent("avatar", request.avatar);
    w.whenPresent("rank", request.rank);
    w.whenPresent("message", request.message);
    w.always("status", request.status);
}

} // namespace FriendRequests
