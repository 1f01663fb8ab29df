/*
 * Builds one request per call for several separate areas of the back end and passes the caller's
 * completion on to it. The path usually carries the id of the thing acted on, while Params carries
 * filters, paging or the body. The template argument and its reader settle what the reply becomes:
 * lists wrap a one-item reader in listOf, and calls where only success counts use requestSimple.
 * Nothing is kept between calls, so the caller has to hold on to the ids it gets back.
 */
#include "Services/Endpoints/CommunityEndpoints.h"

#include <algorithm>
#include <utility>

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

namespace {

// Detail, update and delete use this path as it is and differ only in the HTTP method; join and
// leave append their own suffix. Id 7 gives "/team/7".
std::string teamPath(int64_t id) { return "/team/" + std::to_string(id); }

} // namespace

void getTeamPosts(std::optional<int64_t> gameId, int page, int pageSize,
                  Completion<std::vector<TeamPostItem>> completion) {
    Params params = pageParams(page, pageSize);
    // Added only when a game is given, so no filter and a filter of 0 are different requests.
    addIfPresent(params, "game_id", gameId);
    request<std::vector<TeamPostItem>>("/team/list", "GET", std::move(params), listOf(readTeamPostItem),
                                       std::move(completion));
}

void getTeamPostDetail(int64_t id, Completion<TeamPostItem> completion) {
    request<TeamPostItem>(teamPath(id), "GET", std::nullopt, readTeamPostItem, std::move(completion));
}

void createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId, int maxMembers,
                    Completion<int64_t> completion) {
    Params params{{"title", std::move(title)}, {"content", std::move(content)}, {"max_members", maxMembers}};
    addIfPresent(params, "game_id", gameId);
    // No reader is passed: the reply is a bare number, which the type int64_t alone is enough to
    // decode.
    request<int64_t>("/team/create", "POST", std::move(params), std::move(completion));
}

void updateTeamPost(int64_t id, std::string title, std::string content, std::optional<int> maxMembers,
                    Completion<TeamPostItem> completion) {
    // Title and content go out on every update, even when empty, so a caller changing one of them
    // has to pass the present text of the other as well.
    Params params{{"title", std::move(title)}, {"content", std::move(content)}};
    addIfPresent(params, "max_members", maxMembers);
    request<TeamPostItem>(teamPath(id), "PUT", std::move(params), readTeamPostItem, std::move(completion));
}

void joinTeamPost(int64_t id, Completion<bool> completion) {
    requestSimple(teamPath(id) + "/join", "POST", std::nullopt, std::move(completion));
}

void leaveTeamPost(int64_t id, Completion<bool> completion) {
    // The suffix matters here: DELETE on the bare team path with the same id is the request
    // deleteTeamPost sends.
    requestSimple(teamPath(id) + "/leave", "DELETE", std::nullopt, std::move(completion));
}

void deleteTeamPost(int64_t id, Completion<bool> completion) {
    requestSimple(teamPath(id), "DELETE", std::nullopt, std::move(completion));
}

void getWallpapers(std::optional<std::string> category, int page, int pageSize,
                   Completion<std::vector<WallpaperItem>> completion) {
    // The paging keys come first and the category joins them only when given; an empty string
    // still counts as given.
    Params params = pageParams(page, pageSize);
    addIfPresent(params, "category", std::move(category));
    request<std::vector<WallpaperItem>>("/wallpaper/list", "GET", std::move(params), listOf(readWallpaperItem),
                                        std::move(completion));
}

void getWallpaperDetail(int64_t id, Completion<WallpaperItem> completion) {
    request<WallpaperItem>("/wallpaper/" + std::to_string(id), "GET", std::nullopt, readWallpaperItem,
                           std::move(completion));
}

void toggleWallpaperLike(int64_t id, Completion<std::map<std::string, bool>> completion) {
    // The request does not say which state is wanted, so the caller learns the outcome only from
    // the map of flags in the reply. The map needs no reader of its own.
    request<std::map<std::string, bool>>("/wallpaper/" + std::to_string(id) + "/like", "POST", std::nullopt,
                                         std::move(completion));
}

void downloadWallpaper(int64_t id, Completion<bool> completion) {
    // The completion gets a bool, so no image data comes through this call.
    requestSimple("/wallpaper/" + std::to_string(id) + "/download", "POST", std::nullopt, std::move(completion));
}

void getOrders(int page, int pageSize, std::optional<int> status, Completion<std::vector<OrderItem>> completion) {
    Params params = pageParams(page, pageSize);
    // A status of 0 is sent like any other; only an empty optional leaves the orders unfiltered.
    addIfPresent(params, "status", status);
    request<std::vector<OrderItem>>("/order/list", "GET", std::move(params), listOf(readOrderItem),
                                    std::move(completion));
}

void getOrderDetail(int64_t id, Completion<OrderItem> completion) {
    request<OrderItem>("/order/" + std::to_string(id), "GET", std::nullopt, readOrderItem, std::move(completion));
}

void cancelOrder(int64_t id, Completion<bool> completion) {
    // Delivers only success; a caller that needs the order as it is afterwards has to ask
    // getOrderDetail.
    requestSimple("/order/" + std::to_string(id) + "/cancel", "POST", std::nullopt, std::move(completion));
}

void getAuthLevels(Completion<std::vector<AuthLevelItem>> completion) {
    request<std::vector<AuthLevelItem>>("/auth-center/levels", "GET", std::nullopt, listOf(readAuthLevelItem),
                                        std::move(completion));
}

void getMyAuthApplications(Completion<std::vector<AuthApplicationItem>> completion) {
    request<std::vector<AuthApplicationItem>>("/auth-center/applications", "GET", std::nullopt,
                                              listOf(readAuthApplicationItem), std::move(completion));
}

// Builds the body by merging the materials into a list of pairs that already holds the type.
// Params is a sequence, not a map, so it would accept the same key twice, and keeping the keys
// unique is up to this function.
void applyAuth(std::string authType, std::map<std::string, std::string> materials,
               Completion<AuthApplicationItem> completion) {
    Params params{{"auth_type", std::move(authType)}};
    // The map was taken by value, so its values can be moved out without touching the caller's
    // data. Its keys are const and have to be copied.
    for (auto& [key, value] : materials) {
        // The map holds each key once, so the only entry a material can meet here is "auth_type".
        // With the type "a" and the materials auth_type = "b" and note = "c", the body becomes
        // auth_type = "b", note = "c".
        auto existing =
            std::find_if(params.begin(), params.end(), [&](const auto& entry) { return entry.first == key; });
        // Overwriting in place keeps one entry per key; appending in both cases would put
        // "auth_type" in the body twice.
        if (existing != params.end()) existing->second = std::move(value);
        else params.emplace_back(key, std::move(value));
    }
    request<AuthApplicationItem>("/auth-center/apply", "POST", std::move(params), readAuthApplicationItem,
                                 std::move(completion));
}

void getAuthApplicationDetail(int64_t id, Completion<AuthApplicationItem> completion) {
    // The path says "application" in the singular, while the list in getMyAuthApplications is
    // under "applications", so the two cannot share one prefix.
    request<AuthApplicationItem>("/auth-center/application/" + std::to_string(id), "GET", std::nullopt,
                                 readAuthApplicationItem, std::move(completion));
}

void getConversations(Completion<std::vector<ConversationItem>> completion) {
    request<std::vector<ConversationItem>>("/message/conversations", "GET", std::nullopt, listOf(readConversationItem),
                                           std::move(completion));
}

void getMessages(int64_t conversationId, int page, int pageSize, Completion<std::vector<MessageItem>> completion) {
    request<std::vector<MessageItem>>(
        "/message/messages", "GET",
        Params{{"conversation_id", conversationId}, {"page", page}, {"page_size", pageSize}}, listOf(readMessageItem),
        std::move(completion));
}

void sendMessage(int64_t conversationId, std::string content, Completion<MessageItem> completion) {
    request<MessageItem>("/message/send", "POST",
                         Params{{"conversation_id", conversationId}, {"content", std::move(content)}}, readMessageItem,
                         std::move(completion));
}

void createOrGetConversation(int64_t partnerId, Completion<ConversationItem> completion) {
    // Takes the partner's user id, not a conversation id, so it can be called before any
    // conversation is known. getMessages and sendMessage need the conversation's id instead.
    request<ConversationItem>("/message/conversation", "POST", Params{{"partner_id", partnerId}}, readConversationItem,
                              std::move(completion));
}

void getMessageNotifications(Completion<std::vector<MessageNotificationItem>> completion) {
    request<std::vector<MessageNotificationItem>>("/message/notifications", "GET", std::nullopt,
                                                  listOf(readMessageNotificationItem), std::move(completion));
}

void reportPost(int64_t id, std::string reason, Completion<bool> completion) {
    // The three report calls differ only in the path segment before the id. An id of the wrong
    // kind therefore still forms a well-formed request, but about something else. The reason is
    // sent even when empty.
    requestSimple("/report/post/" + std::to_string(id), "POST", Params{{"reason", std::move(reason)}},
                  std::move(completion));
}

void reportUser(int64_t id, std::string reason, Completion<bool> completion) {
    requestSimple("/report/user/" + std::to_string(id), "POST", Params{{"reason", std::move(reason)}},
                  std::move(completion));
}

void reportComment(int64_t id, std::string reason, Completion<bool> completion) {
    requestSimple("/report/comment/" + std::to_string(id), "POST", Params{{"reason", std::move(reason)}},
                  std::move(completion));
}

} // namespace NetworkService
