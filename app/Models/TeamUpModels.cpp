/*
 * Carries a team-up post between JSON and TeamPostItem, and turns its recruiting code into a case
 * and a Chinese label. The code stays a plain integer through reading and writing; it is checked
 * only when postStatus() hands it to teamPostStatusFromRawValue(), and the case that comes back
 * can go to displayText().
 */
#include "Models/TeamUpModels.h"

#include <utility>

std::optional<TeamPostStatus> teamPostStatusFromRawValue(int64_t rawValue) {
    switch (rawValue) {
    case 0: return TeamPostStatus::recruiting;
    case 1: return TeamPostStatus::full;
    case 2: return TeamPostStatus::ended;
    // A code such as 3 gives no case, so the caller decides what to show for it.
    default: return std::nullopt;
    }
}

const char* displayText(TeamPostStatus status) {
    switch (status) {
    case TeamPostStatus::recruiting: return "招募中";
    case TeamPostStatus::full: return "已满员";
    case TeamPostStatus::ended: return "已结束";
    }
    // Reached only by a value cast from outside the enum.
    return "招募中";
}

Decoded<TeamPostItem> readTeamPostItem(JsonObjectReader& r) {
    TeamPostItem post;
    r.required("id", post.id);
    r.required("user_id", post.userId);
    r.optional("user_name", post.userName);
    r.optional("user_avatar", post.userAvatar);
    r.optional("game_id", post.gameId);
    r.optional("game_name", post.gameName);
    r.required("title", post.title);
    r.required("content", post.content);
    r.optional("team_type", post.teamType);
    r.required("max_members", post.maxMembers);
    r.required("current_members", post.currentMembers);
    // Read as a bare integer, so a post with an unknown code still decodes.
    r.required("status", post.status);
    r.required("like_count", post.likeCount);
    // A missing comment count stays unset, while a missing like count fails the post.
    r.optional("comment_count", post.commentCount);
    r.required("created_at", post.createdAt);
    return r.finish(std::move(post));
}

void writeTeamPostItem(JsonObjectWriter& w, const TeamPostItem& post) {
    w.always("id", post.id);
    w.always("user_id", post.userId);
    w.whenPresent("user_name", post.userName);
    w.whenPresent("user_avatar", post.userAvatar);
    w.whenPresent("game_id", post.gameId);
    w.whenPresent("game_name", post.gameName);
    w.always("title", post.title);
    w.always("content", post.content);
    w.whenPresent("team_type", post.teamType);
    w.always("max_members", post.maxMembers);
    w.always("current_members", post.currentMembers);
    w.always("status", post.status);
    w.always("like_count", post.likeCount);
    w.whenPresent("comment_count", post.commentCount);
    w.always("created_at", post.createdAt);
}
