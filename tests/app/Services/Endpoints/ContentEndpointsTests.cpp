/*
 * Pairs calls to the content operations of NetworkService with the HTTP request they must send and
 * the canned reply they must decode. A table row holds a label, the expected request, the mock
 * reply and a lambda that starts the call with a completion; many success rows add a check on the
 * decoded value, and error rows name the expected error kind. One test covers replies that decode,
 * the other replies that must end in an error. Both build on one sample post, so changing a field
 * there can shift expectations in several rows.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/ContentEndpoints.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;
using Flags = std::map<std::string, bool>;

namespace {

// Adds no state of its own: runCases is inherited, and the subclass exists to give these tests
// their own suite name.
class ContentEndpointsTest : public testsupport::OperationTable {};

// Braced pairs that start with a string become a JSON object, so this is one post. Rows send it
// bare, in an envelope or inside lists. Its id, like count, pinned mark and author nickname are
// asserted below, so change them together with those checks.
const json kPost = {
    {"id", 42},    {"title", "新赛季上分心得"},           {"like_count", 12},
    {"is_top", 1}, {"created_at", "2024-05-01 08:30:00"}, {"user", {{"id", 7}, {"nickname", "夜行者"}}}};

// Replies arrive both through MockReply::envelope and as bare JSON, so reading has to cope with
// either form. Rows without a check lambda state no expectation about the decoded fields.
TEST_F(ContentEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Absent and empty arguments differ throughout. A nullopt leaves its key out, as user_id in
    // the own-posts row, while an empty content string is still sent as "". Comment paths also
    // take two kinds of id: listing and adding use the post id 42, deleting uses the comment's own
    // id 7 with no post in the path.
    runCases({
        expectValue<PagedResponse<Post>>(
            "feed with its defaults", noBody("GET", "/content/posts", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope({{"list", json::array({kPost, {{"id", 43}}})}, {"total", 41}}),
            [](auto done) { NetworkService::getPosts(done); },
            [](const PagedResponse<Post>& page) {
                // Must stop the check on failure, because the lines below index into the list. The
                // second post carries nothing but an id, so this also shows that an id is enough
                // to decode one.
                ASSERT_EQ(page.list.size(), 2u);
                EXPECT_EQ(page.list[0].id, 42);
                // The reply has the number 1 here, not a JSON boolean, and it must count as true.
                EXPECT_EQ(page.list[0].isTop, true);
                // Dereferences the author directly, so kPost has to keep its user object.
                EXPECT_EQ(page.list[0].user->nickname, "夜行者");
                // Comes from the reply's total field, not from counting: 41 posts exist while this
                // page lists two.
                EXPECT_EQ(page.total, 41);
            }),
        expectValue<PagedResponse<Post>>(
            "feed page 3 of 10", noBody("GET", "/content/posts", {{"page", "3"}, {"page_size", "10"}}),
            MockReply::envelope({{"list", json::array()}, {"total", 0}}),
            [](auto done) { NetworkService::getPosts(3, 10, done); },
            [](const PagedResponse<Post>& page) { EXPECT_TRUE(page.list.empty()); }),
        expectValue<Post>(
            "create with title and content only",
            withBody("POST", "/content/posts", R"({"title":"标题","content":""})"), MockReply::envelope(kPost),
            [](auto done) { NetworkService::createPost("标题", "", std::nullopt, std::nullopt, std::nullopt, done); },
            [](const Post& post) { EXPECT_EQ(post.id, 42); }),
        expectValue<Post>(
            "create with an empty image list, a topic and a game",
            withBody("POST", "/content/posts", R"({"title":"t","content":"c","images":[],"topic_id":3,"game_id":4})"),
            MockReply::json(kPost),
            [](auto done) {
                // An empty vector is a present value and goes out as "images":[], unlike the
                // nullopt in the row above. The differing ids 3 and 4 would expose swapped topic
                // and game arguments.
                NetworkService::createPost("t", "c", std::vector<std::string>{}, int64_t{3}, int64_t{4}, done);
            }),
        expectValue<Post>(
            "create with images",
            withBody("POST", "/content/posts", R"({"title":"t","content":"c","images":["a.png","b.png"]})"),
            MockReply::json(kPost),
            [](auto done) {
                // The two trailing nullopts keep topic_id and game_id out of the body.
                NetworkService::createPost("t", "c", std::vector<std::string>{"a.png", "b.png"}, std::nullopt,
                                           std::nullopt, done);
            }),
        expectValue<Post>(
            "detail", noBody("GET", "/content/posts/42"), MockReply::envelope(kPost),
            [](auto done) { NetworkService::getPostDetail(42, done); },
            [](const Post& post) { EXPECT_EQ(post.likeCount, 12); }),
        expectValue<bool>(
            "update sends both texts", withBody("PUT", "/content/posts/5", R"({"title":"新标题","content":""})"),
            MockReply::envelope(nullptr), [](auto done) { NetworkService::updatePost(5, "新标题", "", done); }),
        expectValue<bool>("delete", noBody("DELETE", "/content/posts/5"), MockReply::empty(204),
                          [](auto done) { NetworkService::deletePost(5, done); }),
        expectValue<Flags>(
            "like", noBody("POST", "/content/posts/5/like"), MockReply::envelope({{"liked", true}}),
            [](auto done) { NetworkService::togglePostLike(5, done); },
            [](const Flags& flags) {
                // Compares the whole map, so an extra key fails too. The inner parentheses are
                // needed because the preprocessor would otherwise split the macro arguments at the
                // comma inside the braces.
                EXPECT_EQ(flags, (Flags{{"liked", true}}));
            }),
        expectValue<Flags>(
            "collect", noBody("POST", "/content/posts/5/collect"), MockReply::envelope({{"collected", false}}),
            [](auto done) { NetworkService::togglePostCollect(5, done); },
            [](const Flags& flags) {
                // A false flag must stay in the map as an entry; dropping it would leave an empty
                // map and fail here.
                EXPECT_EQ(flags, (Flags{{"collected", false}}));
            }),
        expectValue<std::vector<Post>>(
            "collections read a plain list",
            noBody("GET", "/content/collections", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::json(json::array({kPost})), [](auto done) { NetworkService::getCollections(done); },
            [](const std::vector<Post>& posts) { ASSERT_EQ(posts.size(), 1u); }),
        expectValue<std::vector<Post>>(
            "own posts", noBody("GET", "/content/user/posts", {{"page", "2"}, {"page_size", "10"}}),
            MockReply::envelope(json::array({kPost, kPost})),
            [](auto done) { NetworkService::getUserPosts(std::nullopt, 2, 10, done); },
            [](const std::vector<Post>& posts) { EXPECT_EQ(posts.size(), 2u); }),
        expectValue<std::vector<Post>>(
            "another user's posts",
            noBody("GET", "/content/user/posts", {{"page", "1"}, {"page_size", "20"}, {"user_id", "42"}}),
            MockReply::envelope(json::array({kPost})), [](auto done) { NetworkService::getUserPosts(42, 1, 20, done); },
            [](const std::vector<Post>& posts) { EXPECT_EQ(posts.size(), 1u); }),
        expectValue<std::vector<Comment>>(
            "comments of a post", noBody("GET", "/content/comments/42/comments"),
            MockReply::envelope(json::array({{{"id", 1}, {"post_id", 42}, {"user_id", 7}, {"parent_id", nullptr}},
                                             {{"id", 2}, {"post_id", 42}, {"user_id", 8}, {"parent_id", 1}}})),
            [](auto done) { NetworkService::getComments(42, done); },
            [](const std::vector<Comment>& comments) {
                ASSERT_EQ(comments.size(), 2u);
                // A null parent_id must read as no parent instead of failing the decode.
                EXPECT_FALSE(comments[0].parentId);
                EXPECT_EQ(comments[1].parentId, 1);
            }),
        expectValue<Comment>(
            "add a comment", withBody("POST", "/content/comments/42/comments", R"({"content":"写得好"})"),
            MockReply::envelope({{"id", 3}, {"post_id", 42}, {"user_id", 7}, {"content", "写得好"}}),
            [](auto done) { NetworkService::addComment(42, "写得好", done); },
            [](const Comment& comment) { EXPECT_EQ(comment.content, "写得好"); }),
        expectValue<bool>("delete a comment by its own id", noBody("DELETE", "/content/comments/7"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::deleteComment(7, done); }),
        expectValue<std::vector<AnnouncementItem>>(
            "announcements", noBody("GET", "/content/announcements"),
            MockReply::envelope(json::array({{{"id", 1}, {"title", "维护公告"}, {"is_pinned", 1}}})),
            [](auto done) { NetworkService::getAnnouncements(done); },
            [](const std::vector<AnnouncementItem>& list) {
                ASSERT_EQ(list.size(), 1u);
                // The reply has no type, so this is the value the reader fills in by itself.
                EXPECT_EQ(list[0].type, "system");
                EXPECT_TRUE(list[0].isPinned);
            }),
    });
}

// Broken records are not skipped: one bad element or nested object turns the complete reply into
// an error.
TEST_F(ContentEndpointsTest, ABrokenPostFailsTheWholeReply) {
    // In the first row kPost is valid and the second post has just a title, yet the outcome is
    // decodingError, not a page of one. In the second row the post has its own id and an
    // author_name, but the nested user without an id still fails it. The refused delete has a
    // readable body, so it must surface as serverError and not as a decoding problem.
    runCases({
        expectError<PagedResponse<Post>>(
            "a feed page whose second post lacks its id",
            noBody("GET", "/content/posts", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope({{"list", json::array({kPost, {{"title", "no id"}}})}, {"total", 2}}),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getPosts(done); }),
        expectError<Post>("a post whose author lacks its id", noBody("GET", "/content/posts/42"),
                          MockReply::envelope({{"id", 42}, {"author_name", "夜行者"}, {"user", {{"nickname", "x"}}}}),
                          NetworkError::Kind::decodingError,
                          [](auto done) { NetworkService::getPostDetail(42, done); }),
        expectError<bool>("a refused delete", noBody("DELETE", "/content/posts/5"),
                          MockReply::json({{"code", 403}, {"msg", "无权删除"}}, 403), NetworkError::Kind::serverError,
                          [](auto done) { NetworkService::deletePost(5, done); }),
    });
}

} // namespace
