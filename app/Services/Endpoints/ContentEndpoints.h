#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/MessageModels.h"
#include "Models/PostModels.h"
#include "Services/NetworkService.h"

// Posts, the user's collected and own posts, the comments of a post and the system announcements,
// all under /content. Only the feed pages through the paged carrier; the collections and the own
// posts send the same paging keys but read a plain list.
namespace NetworkService {

namespace PostEndpoint {
inline constexpr const char* list = "/content/posts";
inline constexpr const char* create = "/content/posts";
// The decimal post id follows.
inline constexpr const char* detail = "/content/posts/";
// The decimal post id and "/like" follow.
inline constexpr const char* like = "/content/posts/";
} // namespace PostEndpoint

namespace Topic {
// Sent as it stands, trailing slash included.
inline constexpr const char* list = "/content/topics/";
inline constexpr const char* detail = "/content/topics/";
} // namespace Topic

namespace CommentEndpoint {
// The decimal post id and "/comments" follow.
inline constexpr const char* list = "/content/comments/";
inline constexpr const char* create = "/content/comments/";
} // namespace CommentEndpoint

void getPosts(int page, int pageSize, Completion<PagedResponse<Post>> completion);
// Page 1 of 20.
inline void getPosts(Completion<PagedResponse<Post>> completion) { getPosts(1, 20, std::move(completion)); }
// "title" and "content" always go out; images, topic and game only when given (an empty image
// list as an empty list).
void createPost(std::string title, std::string content, std::optional<std::vector<std::string>> images,
                std::optional<int64_t> topicId, std::optional<int64_t> gameId, Completion<Post> completion);
void getPostDetail(int64_t id, Completion<Post> completion);
void updatePost(int64_t id, std::string title, std::string content, Completion<bool> completion);
void deletePost(int64_t id, Completion<bool> completion);
// The post's new state under "liked".
void togglePostLike(int64_t id, Completion<std::map<std::string, bool>> completion);
// The post's new state under "collected".
void togglePostCollect(int64_t id, Completion<std::map<std::string, bool>> completion);
void getCollections(int page, int pageSize, Completion<std::vector<Post>> completion);
// Page 1 of 20.
inline void getCollections(Completion<std::vector<Post>> completion) { getCollections(1, 20, std::move(completion)); }
// The posts of the user `userId` (the query item "user_id"); without it, the signed-in user's own.
void getUserPosts(std::optional<int64_t> userId, int page, int pageSize, Completion<std::vector<Post>> completion);
// The signed-in user's own, page 1 of 20.
inline void getUserPosts(Completion<std::vector<Post>> completion) {
    getUserPosts(std::nullopt, 1, 20, std::move(completion));
}
void getComments(int64_t postId, Completion<std::vector<Comment>> completion);
void addComment(int64_t postId, std::string content, Completion<Comment> completion);
// `id` is the comment's own id.
void deleteComment(int64_t id, Completion<bool> completion);
void getAnnouncements(Completion<std::vector<AnnouncementItem>> completion);

} // namespace NetworkService
