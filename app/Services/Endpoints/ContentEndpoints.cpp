/*
 * Builds the requests for posts, comments and announcements and picks the reader by the shape of
 * the reply: readPost for one post, listOf around it for plain lists, and requestPaged for the
 * feed. Updating and deleting deliver only a bool. Some paths come from the constants in
 * PostEndpoint and CommentEndpoint and others are written out in place, so a changed prefix has to
 * be followed up in both.
 */
#include "Services/Endpoints/ContentEndpoints.h"

#include <utility>

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

void getPosts(int page, int pageSize, Completion<PagedResponse<Post>> completion) {
    // The same path as in createPost; GET lists and POST creates.
    requestPaged<Post>(PostEndpoint::list, "GET", Params{{"page", page}, {"page_size", pageSize}}, readPost,
                       std::move(completion));
}

void createPost(std::string title, std::string content, std::optional<std::vector<std::string>> images,
                std::optional<int64_t> topicId, std::optional<int64_t> gameId, Completion<Post> completion) {
    Params params{{"title", std::move(title)}, {"content", std::move(content)}};
    addIfPresent(params, "images", std::move(images));
    // Topic and game go by presence, so an id of 0 would be sent rather than left out.
    addIfPresent(params, "topic_id", topicId);
    addIfPresent(params, "game_id", gameId);
    request<Post>(PostEndpoint::create, "POST", std::move(params), readPost, std::move(completion));
}

void getPostDetail(int64_t id, Completion<Post> completion) {
    // The constant is a plain char pointer ending in a slash, so the id has to become a
    // std::string before the addition; adding the bare number would move the pointer instead. Id 7
    // gives "/content/posts/7".
    request<Post>(PostEndpoint::detail + std::to_string(id), "GET", std::nullopt, readPost, std::move(completion));
}

void updatePost(int64_t id, std::string title, std::string content, Completion<bool> completion) {
    // Both texts are sent each time, and only success comes back; getPostDetail fetches the post
    // as it then stands.
    requestSimple(PostEndpoint::detail + std::to_string(id), "PUT",
                  Params{{"title", std::move(title)}, {"content", std::move(content)}}, std::move(completion));
}

void deletePost(int64_t id, Completion<bool> completion) {
    requestSimple(PostEndpoint::detail + std::to_string(id), "DELETE", std::nullopt, std::move(completion));
}

void togglePostLike(int64_t id, Completion<std::map<std::string, bool>> completion) {
    // The constant has the same value as the detail prefix, so only the "/like" suffix keeps this
    // apart from the post's own path: id 7 gives "/content/posts/7/like".
    request<std::map<std::string, bool>>(PostEndpoint::like + std::to_string(id) + "/like", "POST", std::nullopt,
                                         std::move(completion));
}

void togglePostCollect(int64_t id, Completion<std::map<std::string, bool>> completion) {
    request<std::map<std::string, bool>>("/content/posts/" + std::to_string(id) + "/collect", "POST", std::nullopt,
                                         std::move(completion));
}

void getCollections(int page, int pageSize, Completion<std::vector<Post>> completion) {
    // Read as a plain list, so no total reaches the caller to tell which page is the last.
    request<std::vector<Post>>("/content/collections", "GET", Params{{"page", page}, {"page_size", pageSize}},
                               listOf(readPost), std::move(completion));
}

void getUserPosts(std::optional<int64_t> userId, int page, int pageSize, Completion<std::vector<Post>> completion) {
    Params params = pageParams(page, pageSize);
    addIfPresent(params, "user_id", userId);
    request<std::vector<Post>>("/content/user/posts", "GET", std::move(params), listOf(readPost),
                               std::move(completion));
}

void getComments(int64_t postId, Completion<std::vector<Comment>> completion) {
    // The number in this path is the post's id: post 7 gives "/content/comments/7/comments".
    request<std::vector<Comment>>(CommentEndpoint::list + std::to_string(postId) + "/comments", "GET", std::nullopt,
                                  listOf(readComment), std::move(completion));
}

void addComment(int64_t postId, std::string content, Completion<Comment> completion) {
    request<Comment>(CommentEndpoint::create + std::to_string(postId) + "/comments", "POST",
                     Params{{"content", std::move(content)}}, readComment, std::move(completion));
}

void deleteComment(int64_t id, Completion<bool> completion) {
    // Here the comment's own id follows the prefix after which getComments and addComment put the
    // post's id, so passing a post id would address an unrelated comment.
    requestSimple("/content/comments/" + std::to_string(id), "DELETE", std::nullopt, std::move(completion));
}

void getAnnouncements(Completion<std::vector<AnnouncementItem>> completion) {
    request<std::vector<AnnouncementItem>>("/content/announcements", "GET", std::nullopt, listOf(readAnnouncementItem),
                                           std::move(completion));
}

} // namespace NetworkService
