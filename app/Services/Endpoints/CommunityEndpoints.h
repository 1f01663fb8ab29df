#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/CertificationModels.h"
#include "Models/MessageModels.h"
#include "Models/OrderModels.h"
#include "Models/TeamUpModels.h"
#include "Models/WallpaperModels.h"
#include "Services/NetworkService.h"

// Team-up posts, wallpapers, the profile's order list under /order, the badge-verification centre,
// private messages and the message centre's notifications, and reports of posts, users and
// comments. The paged lists send "page" and "page_size" but read a plain list.
namespace NetworkService {

void getTeamPosts(std::optional<int64_t> gameId, int page, int pageSize,
                  Completion<std::vector<TeamPostItem>> completion);
// Page 1 of 20.
inline void getTeamPosts(std::optional<int64_t> gameId, Completion<std::vector<TeamPostItem>> completion) {
    getTeamPosts(gameId, 1, 20, std::move(completion));
}
void getTeamPostDetail(int64_t id, Completion<TeamPostItem> completion);
// Delivers only the new post's id. "max_members" always goes out, "game_id" only when given.
void createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId, int maxMembers,
                    Completion<int64_t> completion);
// Five places.
inline void createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId,
                           Completion<int64_t> completion) {
    createTeamPost(std::move(title), std::move(content), gameId, 5, std::move(completion));
}
// "max_members" only when given.
void updateTeamPost(int64_t id, std::string title, std::string content, std::optional<int> maxMembers,
                    Completion<TeamPostItem> completion);
void joinTeamPost(int64_t id, Completion<bool> completion);
void leaveTeamPost(int64_t id, Completion<bool> completion);
void deleteTeamPost(int64_t id, Completion<bool> completion);

void getWallpapers(std::optional<std::string> category, int page, int pageSize,
                   Completion<std::vector<WallpaperItem>> completion);
// Page 1 of 20.
inline void getWallpapers(std::optional<std::string> category, Completion<std::vector<WallpaperItem>> completion) {
    getWallpapers(std::move(category), 1, 20, std::move(completion));
}
void getWallpaperDetail(int64_t id, Completion<WallpaperItem> completion);
void toggleWallpaperLike(int64_t id, Completion<std::map<std::string, bool>> completion);
// Reports that the wallpaper was downloaded.
void downloadWallpaper(int64_t id, Completion<bool> completion);

// The profile's orders; the mall's trade orders have operations of their own.
void getOrders(int page, int pageSize, std::optional<int> status, Completion<std::vector<OrderItem>> completion);
// Page 1 of 20.
inline void getOrders(std::optional<int> status, Completion<std::vector<OrderItem>> completion) {
    getOrders(1, 20, status, std::move(completion));
}
void getOrderDetail(int64_t id, Completion<OrderItem> completion);
void cancelOrder(int64_t id, Completion<bool> completion);

void getAuthLevels(Completion<std::vector<AuthLevelItem>> completion);
void getMyAuthApplications(Completion<std::vector<AuthApplicationItem>> completion);
// One flat body: "auth_type", then every material as a key of its own (a material named
// "auth_type" replaces the type).
void applyAuth(std::string authType, std::map<std::string, std::string> materials,
               Completion<AuthApplicationItem> completion);
void getAuthApplicationDetail(int64_t id, Completion<AuthApplicationItem> completion);

void getConversations(Completion<std::vector<ConversationItem>> completion);
// The conversation goes out as "conversation_id" in the query, not in the path.
void getMessages(int64_t conversationId, int page, int pageSize, Completion<std::vector<MessageItem>> completion);
// Page 1 of 50.
inline void getMessages(int64_t conversationId, Completion<std::vector<MessageItem>> completion) {
    getMessages(conversationId, 1, 50, std::move(completion));
}
void sendMessage(int64_t conversationId, std::string content, Completion<MessageItem> completion);
void createOrGetConversation(int64_t partnerId, Completion<ConversationItem> completion);
void getMessageNotifications(Completion<std::vector<MessageNotificationItem>> completion);

void reportPost(int64_t id, std::string reason, Completion<bool> completion);
void reportUser(int64_t id, std::string reason, Completion<bool> completion);
void reportComment(int64_t id, std::string reason, Completion<bool> completion);

} // namespace NetworkService
