/*
 * Exercises the live-stream calls of NetworkService, along with the room detail, danmaku and
 * category-name calls that go with them, by matching each outgoing request and the decoded reply.
 * One table holds the successful calls and a second the replies that must fail to decode. Together
 * they mark out how tolerant decoding is: some absent stream fields fall back to defaults, while a
 * field of the wrong type, or a missing required one, fails the whole call. The sample records are
 * shared between both tables.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;
using Flags = std::map<std::string, bool>;

namespace {

// An empty subclass, so these tests report under their own suite name while using the base's
// runCases.
class LiveStreamEndpointsTest : public testsupport::OperationTable {};

// Used in an envelope for the list, bare for the detail case, and as the valid first element in
// the failing list. It must therefore stay decodable, or the failing case would no longer show
// that the second element is to blame.
const json kStream = {{"id", 3}, {"title", "深夜排位"}, {"streamer", "夜行者"}, {"is_live", 1}, {"viewer_count", 88}};
// Here created_at has a space between date and time and no offset. Both the list call and the send
// call must accept this form.
const json kStreamDanmaku = {{"id", 1},          {"user_id", 7},   {"username", "a"},
                             {"content", "666"}, {"type", "text"}, {"created_at", "2024-05-01 08:30:00"}};
// Unlike the sample in the live-room tests, this room has an hls_url, no rtmp_url and no
// is_followed, and it still has to decode, so those two keys are optional. Status 1 is what makes
// isLive() true.
const json kStreamRoom = {{"id", 8},     {"title", "房间"},   {"user_id", 7},    {"username", "主播"},
                          {"status", 1}, {"viewer_count", 5}, {"like_count", 2}, {"hls_url", "http://x/8.m3u8"}};

// The same operation may be answered with or without an envelope: the stream list arrives both
// ways and both must decode. The like and follow calls return a map of named flags instead of a
// plain bool.
TEST_F(LiveStreamEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Mind the argument order of getLiveStreams. The short call takes only the game id, but the
    // full call takes page, size, then game id, so (2, 10, 5) gives page=2, page_size=10,
    // game_id=5. The danmaku calls differ in path too: reading uses /danmakus with a page and a
    // size of 50, sending uses /danmaku. An empty text is still sent as content "".
    runCases({
        expectValue<std::vector<LiveStreamItem>>(
            "streams with the defaults", noBody("GET", "/live/streams", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kStream, {{"id", 4}}})),
            [](auto done) { NetworkService::getLiveStreams(std::nullopt, done); },
            [](const std::vector<LiveStreamItem>& streams) {
                // The reply has the full sample and a second element with nothing but an id. Both
                // must survive decoding, and both are indexed below.
                ASSERT_EQ(streams.size(), 2u);
                // is_live is the number 1 in the sample, so a numeric flag must be read as true.
                EXPECT_TRUE(streams[0].isLive);
                EXPECT_EQ(streams[0].viewerCount, 88);
                // The second element has no title, and the result is empty text instead of a
                // decoding error.
                EXPECT_EQ(streams[1].title, "");
            }),
        expectValue<std::vector<LiveStreamItem>>(
            "streams of one game",
            noBody("GET", "/live/streams", {{"page", "2"}, {"page_size", "10"}, {"game_id", "5"}}),
            MockReply::json(json::array()), [](auto done) { NetworkService::getLiveStreams(2, 10, int64_t{5}, done); }),
        expectValue<LiveStreamItem>(
            "stream detail", noBody("GET", "/live/streams/3"), MockReply::json(kStream),
            [](auto done) { NetworkService::getLiveStreamDetail(3, done); },
            [](const LiveStreamItem& stream) { EXPECT_EQ(stream.streamer, "夜行者"); }),
        expectValue<bool>("enter a stream", noBody("POST", "/live/streams/3/enter"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::enterLiveStream(3, done); }),
        expectValue<Flags>(
            "like a stream", noBody("POST", "/live/streams/3/like"), MockReply::envelope({{"liked", true}}),
            [](auto done) { NetworkService::likeLiveStream(3, done); },
            [](const Flags& flags) {
                // Compares the entire map, so an extra or missing flag fails as well as a wrong
                // value. The inner parentheses keep the preprocessor from splitting the macro
                // argument at commas inside the braces.
                EXPECT_EQ(flags, (Flags{{"liked", true}}));
            }),
        expectValue<Flags>(
            "follow the streamer of a stream", noBody("POST", "/live/streams/3/follow"),
            MockReply::json({{"followed", false}}), [](auto done) { NetworkService::followLiveStreamer(3, done); },
            [](const Flags& flags) {
                // A flag of false is still a successful result and must reach the caller as such.
                // This reply is also bare JSON without an envelope.
                EXPECT_EQ(flags, (Flags{{"followed", false}}));
            }),
        expectValue<std::vector<GameItem>>("live games", noBody("GET", "/live/games"),
                                           MockReply::envelope(json::array()),
                                           [](auto done) { NetworkService::getLiveGames(done); }),
        expectValue<std::vector<std::string>>(
            "category names", noBody("GET", "/live/categories"), MockReply::envelope(json::array({"MOBA", "FPS"})),
            [](auto done) { NetworkService::getLiveCategoryNames(done); },
            [](const std::vector<std::string>& names) {
                // Plain strings pass through in reply order. The parentheses around the vector are
                // needed because its comma would otherwise split the macro argument.
                EXPECT_EQ(names, (std::vector<std::string>{"MOBA", "FPS"}));
            }),
        expectValue<std::vector<std::string>>(
            "category names from the category records the back end sends", noBody("GET", "/live/categories"),
            MockReply::envelope(json::array({{{"id", 1}, {"name", "MOBA"}, {"sort_order", 1}, {"live_count", 2}},
                                             {{"id", 2}, {"name", "FPS"}, {"sort_order", 2}}})),
            [](auto done) { NetworkService::getLiveCategoryNames(done); },
            [](const std::vector<std::string>& names) {
                // The same call must also accept records and reduce them to their names, in the
                // order they arrive. The second record has no live_count, so only the name may be
                // relied on here.
                EXPECT_EQ(names, (std::vector<std::string>{"MOBA", "FPS"}));
            }),
        expectValue<std::vector<LiveDanmakuItem>>(
            "danmaku pages by 50", noBody("GET", "/live/rooms/8/danmakus", {{"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope(json::array({kStreamDanmaku})),
            [](auto done) { NetworkService::getLiveDanmakus(8, done); },
            [](const std::vector<LiveDanmakuItem>& list) {
                // Stops before the index below if the list came back empty.
                ASSERT_EQ(list.size(), 1u);
                EXPECT_EQ(list[0].content, "666");
            }),
        expectValue<LiveDanmakuItem>(
            "send a danmaku to the singular path with its text alone",
            withBody("POST", "/live/rooms/8/danmaku", R"({"content":""})"), MockReply::envelope(kStreamDanmaku),
            [](auto done) { NetworkService::sendLiveDanmaku(8, "", done); },
            [](const LiveDanmakuItem& item) { EXPECT_EQ(item.id, 1); }),
        expectValue<LiveRoomItem>(
            "room detail", noBody("GET", "/live/rooms/8"), MockReply::envelope(kStreamRoom),
            [](auto done) { NetworkService::getLiveRoomDetail(8, done); },
            [](const LiveRoomItem& room) {
                // Follows from status 1 in the sample; the live-room tests check that status 0
                // gives false.
                EXPECT_TRUE(room.isLive());
                EXPECT_EQ(room.hlsUrl, "http://x/8.m3u8");
            }),
    });
}

// A list is decoded as a whole: one bad element gives the caller an error, not a shorter list.
TEST_F(LiveStreamEndpointsTest, ABrokenElementFailsTheWholeList) {
    // The first list holds a valid stream followed by one whose viewer_count is the text "12".
    // Numbers in text are not converted, and although a missing count is tolerated in the success
    // table, a count of the wrong type is not. The danmaku lacks only created_at and the room only
    // username compared with the keys their good samples share, so both keys are required.
    runCases({
        expectError<std::vector<LiveStreamItem>>(
            "a stream whose count is text", noBody("GET", "/live/streams", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kStream, {{"id", 4}, {"viewer_count", "12"}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getLiveStreams(std::nullopt, done); }),
        expectError<std::vector<LiveDanmakuItem>>(
            "a danmaku without its date", noBody("GET", "/live/rooms/8/danmakus", {{"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope(
                json::array({{{"id", 1}, {"user_id", 7}, {"username", "a"}, {"content", "x"}, {"type", "text"}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getLiveDanmakus(8, done); }),
        expectError<LiveRoomItem>(
            "a room without its anchor's name", noBody("GET", "/live/rooms/8"),
            MockReply::envelope(
                {{"id", 8}, {"title", "t"}, {"user_id", 7}, {"status", 1}, {"viewer_count", 5}, {"like_count", 2}}),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getLiveRoomDetail(8, done); }),
    });
}

} // namespace
