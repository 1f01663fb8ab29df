/*
 * Table-driven tests for the community calls on NetworkService: team-up posts, wallpapers, orders,
 * badge applications, messages and reports. Each row names the request that must be sent, supplies
 * a reply, starts the call and, where the decoding has a subtle point, examines the result. Two
 * tests split the successful calls by area, and a third collects replies that must be refused. The
 * sample records are constants used across tests; a failing variant is made by copying one and
 * removing a key, so the original stays whole for the other rows.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/CommunityEndpoints.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;
using Flags = std::map<std::string, bool>;

namespace {

// Carries no state of its own; the three tests below share the namespace constants and the
// inherited table runner, and can run in any order.
class CommunityEndpointsTest : public testsupport::OperationTable {};

// A complete team-up post, used for the list, detail and update replies. It has no game_id, so a
// post without a game must decode. like_count is required: the failure test removes just that key
// and expects an error, so keep it here or the success rows fail as well.
const json kTeamPost = {{"id", 6},
                        {"user_id", 7},
                        {"title", "五排上分"},
                        {"content", "缺一名辅助"},
                        {"max_members", 5},
                        {"current_members", 4},
                        {"status", 0},
                        {"like_count", 2},
                        {"created_at", "2024-05-01 20:00:00"}};
// Written the way the server may spell things, not the way the client does: auth_type is
// capitalised and status is a bare number. The badge-centre check turns both into enum values, so
// "Gold" must match AuthType::gold and 3 must match rejected.
const json kApplication = {{"id", 11},
                           {"user_id", 7},
                           {"auth_type", "Gold"},
                           {"status", 3},
                           {"review_note", "材料不清晰"},
                           {"created_at", "2024-05-01"},
                           {"updated_at", "2024-05-02"}};
// Takes the object by value, so the caller's constant is copied and stays intact for the other
// rows. It lets a failing reply differ from a good one in exactly one key, which ties the expected
// error to that key.
json without(json object, const char* key) {
    // Erasing a key that is not there removes nothing and raises no error. A misspelt key would
    // therefore return a complete record, and the row expecting a decoding error would fail. On a
    // value that is not an object, erase throws.
    object.erase(key);
    return object;
}

// Serves as a message in its own right and as the last_message inside a conversation, so both
// places have to read the same shape. It has no time or read mark, which a message must be able to
// do without.
const json kChatMessage = {{"id", 100}, {"conversation_id", 11}, {"sender_id", 7}, {"content", "在吗"}};

// Optional arguments decide which keys are sent. Without a game, the post list has no game_id in
// its query and a new post has none in its body; with int64_t{4} both carry it. Orders treat their
// status the same way. The paged calls here ask for page 1 with 20 entries unless told otherwise,
// as the 2 and 10 in the second row show.
TEST_F(CommunityEndpointsTest, TeamUpWallpapersAndOrders) {
    // The member limit behaves differently in the two writing calls. createTeamPost sends
    // max_members 5 when none is given and passes an explicit 0 on unchanged, while updateTeamPost
    // omits the key for std::nullopt and sends 3 when given 3. Creating yields just the new id,
    // read from a plain number, either wrapped (88) or bare (89).
    runCases({
        expectValue<std::vector<TeamPostItem>>(
            "team-up posts", noBody("GET", "/team/list", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kTeamPost})),
            [](auto done) { NetworkService::getTeamPosts(std::nullopt, done); },
            [](const std::vector<TeamPostItem>& posts) {
                // Guards the index on the next line: an empty list ends this check instead of
                // reading past the end.
                ASSERT_EQ(posts.size(), 1u);
                // 4 of 5 places are taken in the sample, so mixing up current_members and
                // max_members would give 5 here.
                EXPECT_EQ(posts[0].currentMembers, 4);
            }),
        expectValue<std::vector<TeamPostItem>>(
            "team-up posts of a game",
            noBody("GET", "/team/list", {{"page", "2"}, {"page_size", "10"}, {"game_id", "4"}}),
            MockReply::json(json::array()), [](auto done) { NetworkService::getTeamPosts(int64_t{4}, 2, 10, done); }),
        expectValue<TeamPostItem>("team-up detail", noBody("GET", "/team/6"), MockReply::envelope(kTeamPost),
                                  [](auto done) { NetworkService::getTeamPostDetail(6, done); }),
        expectValue<int64_t>(
            "create with the default places and no game",
            withBody("POST", "/team/create", R"({"title":"t","content":"c","max_members":5})"), MockReply::envelope(88),
            [](auto done) { NetworkService::createTeamPost("t", "c", std::nullopt, done); },
            [](const int64_t& id) { EXPECT_EQ(id, 88); }),
        expectValue<int64_t>(
            "create for a game",
            withBody("POST", "/team/create", R"({"title":"t","content":"c","max_members":0,"game_id":4})"),
            MockReply::json(89), [](auto done) { NetworkService::createTeamPost("t", "c", int64_t{4}, 0, done); },
            [](const int64_t& id) { EXPECT_EQ(id, 89); }),
        expectValue<TeamPostItem>("update without a member limit",
                                  withBody("PUT", "/team/6", R"({"title":"t","content":"c"})"),
                                  MockReply::envelope(kTeamPost),
                                  [](auto done) { NetworkService::updateTeamPost(6, "t", "c", std::nullopt, done); }),
        expectValue<TeamPostItem>(
            "update with a member limit", withBody("PUT", "/team/6", R"({"title":"t","content":"c","max_members":3})"),
            MockReply::envelope(kTeamPost), [](auto done) { NetworkService::updateTeamPost(6, "t", "c", 3, done); }),
        expectValue<bool>("join", noBody("POST", "/team/6/join"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::joinTeamPost(6, done); }),
        expectValue<bool>("leave is a DELETE on its own path", noBody("DELETE", "/team/6/leave"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::leaveTeamPost(6, done); }),
        expectValue<bool>("delete", noBody("DELETE", "/team/6"), MockReply::empty(204),
                          [](auto done) { NetworkService::deleteTeamPost(6, done); }),
        expectValue<std::vector<WallpaperItem>>(
            "wallpapers of a category",
            noBody("GET", "/wallpaper/list", {{"page", "1"}, {"page_size", "20"}, {"category", "动漫"}}),
            MockReply::envelope(json::array({{{"id", 1}, {"like_count", 12}, {"is_liked", 1}}})),
            [](auto done) { NetworkService::getWallpapers("动漫", done); },
            [](const std::vector<WallpaperItem>& list) {
                // The entry holds three keys, and the detail row below gets by with the id alone,
                // so the remaining wallpaper fields must be optional.
                ASSERT_EQ(list.size(), 1u);
                // The count is read through a method and not a plain field; with like_count set to
                // 12 it has to return 12.
                EXPECT_EQ(list[0].likesCount(), 12);
                // is_liked was sent as the number 1, which must count as true.
                EXPECT_TRUE(list[0].isLiked);
            }),
        expectValue<WallpaperItem>("wallpaper detail", noBody("GET", "/wallpaper/1"), MockReply::envelope({{"id", 1}}),
                                   [](auto done) { NetworkService::getWallpaperDetail(1, done); }),
        expectValue<Flags>(
            "wallpaper like keeps the reply's keys", noBody("POST", "/wallpaper/1/like"),
            MockReply::envelope({{"is_liked", true}, {"liked", true}}),
            [](auto done) { NetworkService::toggleWallpaperLike(1, done); },
            [](const Flags& flags) { EXPECT_EQ(flags.size(), 2u); }),
        expectValue<bool>("wallpaper download", noBody("POST", "/wallpaper/1/download"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::downloadWallpaper(1, done); }),
        expectValue<std::vector<OrderItem>>(
            "orders without a status", noBody("GET", "/order/list", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({{{"id", 1}, {"amount", 88.5}}})),
            [](auto done) { NetworkService::getOrders(std::nullopt, done); },
            [](const std::vector<OrderItem>& orders) {
                // Needed before orders[0] is touched; size 1 also shows that an order with just an
                // id and an amount is accepted.
                ASSERT_EQ(orders.size(), 1u);
                // Exact comparison is fine for this amount, because 88.5 has an exact binary form.
                // A figure such as 88.1 would need more care if the type changed.
                EXPECT_EQ(orders[0].amount, 88.5);
            }),
        expectValue<std::vector<OrderItem>>(
            "orders of a status", noBody("GET", "/order/list", {{"page", "1"}, {"page_size", "20"}, {"status", "2"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getOrders(2, done); }),
        expectValue<OrderItem>("order detail", noBody("GET", "/order/1"), MockReply::envelope({{"id", 1}}),
                               [](auto done) { NetworkService::getOrderDetail(1, done); }),
        expectValue<bool>("cancel an order", noBody("POST", "/order/1/cancel"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::cancelOrder(1, done); }),
    });
}

// Watches for paths and defaults that are easy to get wrong by analogy. The application list uses
// the plural path and its detail the singular one, messages take the conversation id in the query
// and not in the path, and they page by 50 where the other paged calls here use 20. Reports put
// the target's kind and id in the path and the reason in the body, and an empty reason is still
// sent.
TEST_F(CommunityEndpointsTest, BadgeCentreMessagesAndReports) {
    // The replies are deliberately sparse, for example a notification with two keys, so the checks
    // below also show which fields get a fallback and which may be absent.
    runCases({
        expectValue<std::vector<AuthLevelItem>>(
            "badge levels", noBody("GET", "/auth-center/levels"),
            MockReply::envelope(json::array({{{"id", 1}, {"name", "金色认证"}, {"level", 2}, {"description", "…"}}})),
            [](auto done) { NetworkService::getAuthLevels(done); }),
        expectValue<std::vector<AuthApplicationItem>>(
            "my applications", noBody("GET", "/auth-center/applications"),
            MockReply::envelope(json::array({kApplication})),
            [](auto done) { NetworkService::getMyAuthApplications(done); },
            [](const std::vector<AuthApplicationItem>& list) {
                // Stops here if the list is empty, since both following checks use its first
                // element.
                ASSERT_EQ(list.size(), 1u);
                // The raw status 3 is translated by a method, so renumbering the enum or its
                // mapping shows up in this line.
                EXPECT_EQ(list[0].authStatus(), AuthApplicationStatus::rejected);
                // The reply said "Gold" with a capital, while applyAuth sends "gold" in lower
                // case; the reading side has to cope with the capitalised form.
                EXPECT_EQ(list[0].authTypeValue(), AuthType::gold);
            }),
        expectValue<AuthApplicationItem>(
            "apply with materials sends one flat object",
            withBody("POST", "/auth-center/apply", R"({"auth_type":"gold","id_front":"a.png","id_back":"b.png"})"),
            MockReply::envelope(kApplication),
            [](auto done) {
                // The materials are merged into the same object as auth_type and not nested under
                // a key of their own, so two materials give a body of three keys.
                NetworkService::applyAuth("gold", {{"id_front", "a.png"}, {"id_back", "b.png"}}, done);
            }),
        expectValue<AuthApplicationItem>(
            "apply without materials", withBody("POST", "/auth-center/apply", R"({"auth_type":"yellow"})"),
            MockReply::envelope(kApplication), [](auto done) { NetworkService::applyAuth("yellow", {}, done); }),
        expectValue<AuthApplicationItem>(
            "a material named auth_type replaces the type",
            withBody("POST", "/auth-center/apply", R"({"auth_type":"red","note":"x"})"),
            MockReply::envelope(kApplication),
            [](auto done) {
                // Fixes what happens when the two sources collide. The type is "gold" and a
                // material is also called auth_type, with "red"; the body must carry "red" once,
                // next to note. The materials therefore take precedence, and writing the type
                // after them would reverse the result.
                NetworkService::applyAuth("gold", {{"auth_type", "red"}, {"note", "x"}}, done);
            }),
        expectValue<AuthApplicationItem>("application detail is singular", noBody("GET", "/auth-center/application/11"),
                                         MockReply::envelope(kApplication),
                                         [](auto done) { NetworkService::getAuthApplicationDetail(11, done); }),
        expectValue<std::vector<ConversationItem>>(
            "conversations", noBody("GET", "/message/conversations"),
            MockReply::envelope(json::array({{{"id", 11}, {"last_message", kChatMessage}, {"unread_count", nullptr}}})),
            [](auto done) { NetworkService::getConversations(done); },
            [](const std::vector<ConversationItem>& list) {
                // The next two checks index the first conversation, so a wrong size must end the
                // check here.
                ASSERT_EQ(list.size(), 1u);
                // Reads through the nested message, which shows that last_message was decoded as a
                // full record and not merely noticed.
                EXPECT_EQ(list[0].lastMessage->content, "在吗");
                // unread_count was sent as null, and that has to read as no value without failing
                // the conversation.
                EXPECT_FALSE(list[0].unreadCount);
            }),
        expectValue<std::vector<MessageItem>>(
            "messages page by 50 with the conversation in the query",
            noBody("GET", "/message/messages", {{"conversation_id", "11"}, {"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope(json::array({kChatMessage})), [](auto done) { NetworkService::getMessages(11, done); }),
        expectValue<MessageItem>(
            "send a message", withBody("POST", "/message/send", R"({"conversation_id":11,"content":"在吗"})"),
            MockReply::envelope(kChatMessage), [](auto done) { NetworkService::sendMessage(11, "在吗", done); },
            [](const MessageItem& message) { EXPECT_EQ(message.id, 100); }),
        expectValue<ConversationItem>("open a conversation",
                                      withBody("POST", "/message/conversation", R"({"partner_id":7})"),
                                      MockReply::envelope({{"id", 11}, {"partner_id", 7}}),
                                      [](auto done) { NetworkService::createOrGetConversation(7, done); }),
        expectValue<std::vector<MessageNotificationItem>>(
            "message-centre notifications", noBody("GET", "/message/notifications"),
            MockReply::envelope(json::array({{{"id", 1}, {"is_read", true}}})),
            [](auto done) { NetworkService::getMessageNotifications(done); },
            [](const std::vector<MessageNotificationItem>& list) {
                // Protects the element access below when nothing was decoded.
                ASSERT_EQ(list.size(), 1u);
                // The reply has no type key, so "system" can come only from the record's own
                // default; changing that default breaks this line.
                EXPECT_EQ(list[0].type, "system");
                // Sent as a JSON true. The default type above must not hide whether the given keys
                // were read at all.
                EXPECT_TRUE(list[0].isRead);
            }),
        expectValue<bool>("report a post", withBody("POST", "/report/post/5", R"({"reason":"广告"})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::reportPost(5, "广告", done); }),
        expectValue<bool>("report a user", withBody("POST", "/report/user/7", R"({"reason":""})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::reportUser(7, "", done); }),
        expectValue<bool>("report a comment", withBody("POST", "/report/comment/15", R"({"reason":"spam"})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::reportComment(15, "spam", done); }),
    });
}

// The lists are refused as a whole. The team-up reply holds a good post followed by one without
// its like count, and the caller must get decodingError instead of a list of one.
TEST_F(CommunityEndpointsTest, RepliesThatDoNotReadAsTheirRecordFail) {
    // The other two rows test depth and type. The id "88" is refused though the number 88 is
    // accepted when creating a post, so text is not converted. In the last row the conversation
    // itself has an id, yet its nested message does not, and that inner gap has to fail the outer
    // list, although the message is just a part of the conversation.
    runCases({
        expectError<std::vector<TeamPostItem>>(
            "a team-up post without its like count", noBody("GET", "/team/list", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kTeamPost, without(kTeamPost, "like_count")})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getTeamPosts(std::nullopt, done); }),
        expectError<int64_t>("a new team-up id sent as text",
                             withBody("POST", "/team/create", R"({"title":"t","content":"c","max_members":5})"),
                             MockReply::envelope("88"), NetworkError::Kind::decodingError,
                             [](auto done) { NetworkService::createTeamPost("t", "c", std::nullopt, done); }),
        expectError<std::vector<ConversationItem>>(
            "a conversation whose last message lacks its id", noBody("GET", "/message/conversations"),
            MockReply::envelope(json::array({{{"id", 11}, {"last_message", {{"content", "x"}}}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getConversations(done); }),
    });
}

} // namespace
