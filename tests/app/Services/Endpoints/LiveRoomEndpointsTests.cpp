/*
 * Checks the live-room calls of NetworkService from both ends: the HTTP request each one sends and
 * the value or error it hands to its callback. A case pairs a label, an expected request, a canned
 * reply and a lambda that starts the call with the supplied done callback; some add a check on the
 * decoded value. The fixture's runCases takes these cases as one table per test. Two sample
 * records at the top feed several cases, so a changed field there can break checks further down.
 * Success cases and failure cases sit in separate tests.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/LiveRoomEndpoints.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// Adds nothing to the base, which supplies runCases. The separate type gives these tests their own
// suite name, and TEST_F needs it as its first argument.
class LiveRoomEndpointsTest : public testsupport::OperationTable {};

// Shared by the room list, both create cases, start and the followed list. Checks depend on id 4,
// status 0, the rtmp_url text and is_followed being the number 1, so edit these values only
// together with the checks that read them.
const json kLiveRoom = {{"id", 4},         {"title", "开黑"},   {"user_id", 7},    {"username", "主播"},
                        {"status", 0},     {"viewer_count", 0}, {"like_count", 0}, {"rtmp_url", "rtmp://x/live/4"},
                        {"is_followed", 1}};
// The created_at text has a T between date and time and an offset without a colon (+0800). The
// list case expects this form to decode, so it covers a different date format from the
// space-separated one in the stream tests.
const json kDanmaku = {{"id", 1},         {"user_id", 7},   {"username", "a"},
                       {"content", "hi"}, {"type", "text"}, {"created_at", "2024-05-01T08:30:00+0800"}};

// Successful replies come in several shapes: data in an envelope, a bare JSON array, an envelope
// around null, and an empty 204. The bool operations must report success for the last two, where
// there is no data to decode. A case without a final check lambda still fixes the request and
// requires the reply to be accepted as the named type.
TEST_F(LiveRoomEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Optional arguments that are not given must leave their key out instead of sending null. With
    // no category the room query is page=1 and page_size=20; getLiveRooms(2, 3, 6) takes category,
    // page, size in that order and gives page=3, page_size=6, category_id=2. In the same way color
    // appears in the danmaku body only when passed, and since only when a point is given. A gift
    // without a count is different: it still sends count 1.
    runCases({
        expectValue<std::vector<LiveRoomItem>>(
            "rooms of every category", noBody("GET", "/live/rooms", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kLiveRoom})),
            [](auto done) { NetworkService::getLiveRooms(std::nullopt, done); },
            [](const std::vector<LiveRoomItem>& rooms) {
                // ASSERT leaves the lambda on a wrong size, so the lines below never index an
                // empty vector.
                ASSERT_EQ(rooms.size(), 1u);
                // The sample holds is_followed as the number 1, not a JSON true, so this proves
                // that a numeric flag is read as a bool.
                EXPECT_TRUE(rooms[0].isFollowed);
                // Status 0 counts as not live. The stream tests hold the opposite case, a room
                // with status 1 that must be live.
                EXPECT_FALSE(rooms[0].isLive());
            }),
        expectValue<std::vector<LiveRoomItem>>(
            "rooms of one category",
            noBody("GET", "/live/rooms", {{"page", "3"}, {"page_size", "6"}, {"category_id", "2"}}),
            MockReply::json(json::array()), [](auto done) { NetworkService::getLiveRooms(int64_t{2}, 3, 6, done); }),
        expectValue<bool>("enter", noBody("POST", "/live/rooms/4/enter"), MockReply::empty(204),
                          [](auto done) { NetworkService::enterLiveRoom(4, done); }),
        expectValue<bool>("leave", noBody("POST", "/live/rooms/4/leave"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::leaveLiveRoom(4, done); }),
        expectValue<bool>("danmaku without a colour", withBody("POST", "/live/rooms/4/danmaku", R"({"content":"hi"})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::sendDanmaku(4, "hi", std::nullopt, done); }),
        expectValue<bool>(
            "danmaku with a colour", withBody("POST", "/live/rooms/4/danmaku", R"({"content":"hi","color":"#FF0000"})"),
            MockReply::envelope(nullptr), [](auto done) { NetworkService::sendDanmaku(4, "hi", "#FF0000", done); }),
        expectValue<std::vector<LiveDanmakuItem>>(
            "danmaku list sends a size and no page", noBody("GET", "/live/rooms/8/danmakus", {{"page_size", "50"}}),
            MockReply::envelope(json::array({kDanmaku})),
            [](auto done) { NetworkService::getDanmakus(8, std::nullopt, done); },
            [](const std::vector<LiveDanmakuItem>& list) { ASSERT_EQ(list.size(), 1u); }),
        expectValue<std::vector<LiveDanmakuItem>>(
            "danmaku list after a point",
            noBody("GET", "/live/rooms/8/danmakus", {{"page_size", "50"}, {"since", "120"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getDanmakus(8, int64_t{120}, done); }),
        expectValue<bool>("like", noBody("POST", "/live/rooms/4/like"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::likeLiveRoom(4, done); }),
        expectValue<bool>("one gift by default", withBody("POST", "/live/rooms/4/gift", R"({"gift_id":2,"count":1})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::sendGift(4, 2, done); }),
        expectValue<bool>("ten gifts", withBody("POST", "/live/rooms/4/gift", R"({"gift_id":2,"count":10})"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::sendGift(4, 2, 10, done); }),
        expectValue<LiveRoomItem>(
            "create with a title alone", withBody("POST", "/live/rooms", R"({"title":"开黑"})"),
            MockReply::envelope(kLiveRoom),
            [](auto done) { NetworkService::createLiveRoom("开黑", std::nullopt, std::nullopt, done); },
            [](const LiveRoomItem& room) { EXPECT_EQ(room.id, 4); }),
        expectValue<LiveRoomItem>(
            "create with cover and category",
            withBody("POST", "/live/rooms", R"({"title":"t","cover_url":"c.png","category_id":3})"),
            MockReply::envelope(kLiveRoom),
            [](auto done) { NetworkService::createLiveRoom("t", "c.png", int64_t{3}, done); }),
        expectValue<LiveRoomItem>(
            "start replies with the room", noBody("POST", "/live/rooms/4/start"), MockReply::envelope(kLiveRoom),
            [](auto done) { NetworkService::startLive(4, done); },
            [](const LiveRoomItem& room) { EXPECT_EQ(room.rtmpUrl, "rtmp://x/live/4"); }),
        expectValue<bool>("stop", noBody("POST", "/live/rooms/4/stop"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::stopLive(4, done); }),
        expectValue<std::vector<LiveCategoryItem>>(
            "categories as records", noBody("GET", "/live/categories"),
            MockReply::envelope(json::array({{{"id", 1}, {"name", "MOBA"}, {"sort_order", 2}, {"live_count", 9}}})),
            [](auto done) { NetworkService::getLiveCategories(done); },
            [](const std::vector<LiveCategoryItem>& list) {
                // Guards the index on the next line: an empty list ends the check here instead of
                // reading past the end.
                ASSERT_EQ(list.size(), 1u);
                // The records come from GET /live/categories, the same path getLiveCategoryNames
                // reads as plain names. This call must keep the whole record, including the count.
                EXPECT_EQ(list[0].liveCount, 9);
            }),
        expectValue<std::vector<LiveRankingItem>>(
            "rankings with the defaults",
            noBody("GET", "/live/rankings", {{"type", "popularity"}, {"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array(
                {{{"id", 1}, {"user_id", 2}, {"username", "u"}, {"score", 99}, {"rank", 1}, {"type", "popularity"}}})),
            [](auto done) { NetworkService::getLiveRankings(done); },
            [](const std::vector<LiveRankingItem>& list) { EXPECT_EQ(list.at(0).score, 99.0); }),
        expectValue<std::vector<LiveReplayItem>>(
            "replays", noBody("GET", "/live/replays", {{"page", "2"}, {"page_size", "20"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getLiveReplays(2, 20, done); }),
        expectValue<std::vector<LiveRoomItem>>("followed lives", noBody("GET", "/live/following"),
                                               MockReply::envelope(json::array({kLiveRoom})),
                                               [](auto done) { NetworkService::getFollowingLives(done); }),
        expectValue<std::vector<LiveGiftItem>>(
            "gift catalogue", noBody("GET", "/live/gifts"),
            MockReply::envelope(json::array(
                {{{"id", 1}, {"name", "火箭"}, {"price", 100}, {"points_price", 1000}, {"effect_type", "full"}}})),
            [](auto done) { NetworkService::getGifts(done); },
            [](const std::vector<LiveGiftItem>& list) { EXPECT_EQ(list.at(0).price, 100.0); }),
        expectValue<std::vector<LiveGiftSendItem>>(
            "gifts sent in a room", noBody("GET", "/live/rooms/4/gifts", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getGiftSends(4, done); }),
    });
}

// Covers the two ways a call can end in an error here: the server refuses the request, or it
// answers with data that does not fit the item type. Each case also fixes the request, so a call
// that fails before sending the right one does not pass.
TEST_F(LiveRoomEndpointsTest, RefusalsAndBrokenRepliesReachTheCaller) {
    // The refused gift is a 400 reply whose body carries a code and a msg, and it must surface as
    // serverError, not as a decoding problem. The other two arrive in a normal envelope and fail
    // on content. A category must have a name. A points_price of 1.5 is rejected where the gift
    // catalogue case accepts 1000, so the value must be whole and is not rounded or cut to 1.
    runCases({
        expectError<bool>("a refused gift", withBody("POST", "/live/rooms/4/gift", R"({"gift_id":2,"count":1})"),
                          MockReply::json({{"code", 4001}, {"msg", "余额不足"}}, 400), NetworkError::Kind::serverError,
                          [](auto done) { NetworkService::sendGift(4, 2, done); }),
        expectError<std::vector<LiveCategoryItem>>("a category without its name", noBody("GET", "/live/categories"),
                                                   MockReply::envelope(json::array({{{"id", 1}, {"sort_order", 2}}})),
                                                   NetworkError::Kind::decodingError,
                                                   [](auto done) { NetworkService::getLiveCategories(done); }),
        expectError<std::vector<LiveGiftItem>>(
            "a gift whose points price has a fraction", noBody("GET", "/live/gifts"),
            MockReply::envelope(json::array(
                {{{"id", 1}, {"name", "x"}, {"price", 1}, {"points_price", 1.5}, {"effect_type", "full"}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getGifts(done); }),
    });
}

} // namespace
