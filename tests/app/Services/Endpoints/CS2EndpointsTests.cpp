/*
 * Table-driven tests for the CS2 calls on NetworkService: rank, leaderboard, match records, custom
 * rooms and Steam binding. A row sets the expected method, path, query or body against a canned
 * reply, runs the call, and where useful inspects the decoded record. The first test walks through
 * the calls that succeed, including the optional parts of the bind request; the second shows that
 * list replies are rejected as a whole when one part is wrong. Two sample records, a room and a
 * binding, are shared by the success rows.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RequestShapes.h"
#include "Services/Endpoints/CS2Endpoints.h"
#include "support/OperationTable.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// An empty fixture that ties these tests to the shared table runner; the rows carry all that is
// specific to CS2.
class CS2EndpointsTest : public testsupport::OperationTable {};

// Stands for the reply to creating, joining, listing and viewing a room, wrapped in an envelope in
// all but the detail row, which sends it bare. created_at holds a phrase rather than a date, so
// the field has to stay text; parsing it as a time would break the create row.
const json kRoom = {{"id", 3},
                    {"room_name", "练枪房"},
                    {"map_name", "de_dust2"},
                    {"game_mode", "5v5"},
                    {"max_players", 10},
                    {"current_players", 4},
                    {"creator_uid", 7},
                    {"status", "waiting"},
                    {"created_at", "刚刚"}};
// The reply form of a binding, which differs from the request form: here is_prime and vac_ban are
// booleans, while the bind request sends them as 1 or 0. The Steam id is text in both directions.
// As a number, 76561198000000000 lies above 2^53 (9007199254740992), where a double can no longer
// tell all neighbouring integers apart.
const json kBind = {{"bound", true},
                    {"steam64_id", "76561198000000000"},
                    {"is_prime", false},
                    {"vac_ban", false},
                    {"cs_play_hour", 1200}};

// Paging defaults are part of what is checked. With only a callback, getCS2RankList asks for page
// 1 with 50 rows and getCS2MatchRecords for page 1 with 20, so changing either default breaks its
// row. The room list passes 2 and 20 itself, which shows that a page other than the first reaches
// the query.
TEST_F(CS2EndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // In the list replies, json::array keeps the braces from being read as an object, and the next
    // pair of braces holds one row. Dropping a level there changes the shape of the JSON without a
    // compile error. The rank row sends win_rate as the integer 66 and expects 66.0, so whole
    // numbers must be accepted and must not be rescaled.
    runCases({
        expectValue<CS2RankInfo>(
            "rank", noBody("GET", "/cs/rank/info"),
            MockReply::envelope({{"zembra_uid", 7},
                                 {"current_elo", 1500},
                                 {"peak_elo", 1600},
                                 {"rank_tier", "黄金"},
                                 {"total_win", 10},
                                 {"total_lose", 5},
                                 {"win_rate", 66},
                                 {"win_streak", 2},
                                 {"matches_played", 15}}),
            [](auto done) { NetworkService::getCS2RankInfo(done); },
            [](const CS2RankInfo& info) { EXPECT_EQ(info.winRate, 66.0); }),
        expectValue<PagedResponse<CS2RankListItem>>(
            "leaderboard pages by 50", noBody("GET", "/cs/rank/list", {{"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope({{"list", json::array({{{"rank", 1},
                                                        {"zembra_uid", 7},
                                                        {"nickname", "n"},
                                                        {"elo", 2000},
                                                        {"win_rate", 0.6},
                                                        {"matches_played", 20}}})},
                                 {"total", 120}}),
            [](auto done) { NetworkService::getCS2RankList(done); },
            [](const PagedResponse<CS2RankListItem>& page) {
                // The total is the server's figure and not the length of the list: 120 is reported
                // while this page carries a single row.
                EXPECT_EQ(page.total, 120);
                // ASSERT stops this check when the row is missing, since the next line indexes
                // element 0.
                ASSERT_EQ(page.list.size(), 1u);
                // The row was sent without an avatar key, so that field is optional; a missing
                // nickname, by contrast, fails the page in the test below.
                EXPECT_FALSE(page.list[0].avatar);
            }),
        expectValue<PagedResponse<CS2MatchRecord>>(
            "match records page by 20", noBody("GET", "/cs/match/records", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope({{"list", json::array()}, {"total", 0}}),
            [](auto done) { NetworkService::getCS2MatchRecords(done); }),
        expectValue<CS2CustomRoom>(
            "create a room",
            withBody("POST", "/cs/custom-room/create",
                     R"({"room_name":"练枪房","map_name":"de_dust2","game_mode":"5v5","max_players":10})"),
            MockReply::envelope(kRoom),
            [](auto done) { NetworkService::createCS2CustomRoom("练枪房", "de_dust2", "5v5", 10, done); },
            [](const CS2CustomRoom& room) { EXPECT_EQ(room.createdAt, "刚刚"); }),
        expectValue<CS2CustomRoom>("join", noBody("POST", "/cs/custom-room/3/join"), MockReply::envelope(kRoom),
                                   [](auto done) { NetworkService::joinCS2CustomRoom(3, done); }),
        expectValue<bool>("leave", noBody("POST", "/cs/custom-room/3/leave"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::leaveCS2CustomRoom(3, done); }),
        expectValue<bool>("unbind Steam", noBody("DELETE", "/cs/steam/bind"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::unbindCS2Steam(done); }),
        expectValue<CS2CustomRoom>("room detail", noBody("GET", "/cs/custom-room/3"), MockReply::json(kRoom),
                                   [](auto done) { NetworkService::getCS2CustomRoomDetail(3, done); }),
        expectValue<std::vector<CS2CustomRoomPlayer>>(
            "players", noBody("GET", "/cs/custom-room/3/players"),
            MockReply::envelope(json::array(
                {{{"id", 1}, {"zembra_uid", 7}, {"nickname", "n"}, {"is_ready", true}, {"is_owner", false}}})),
            [](auto done) { NetworkService::getCS2CustomRoomPlayers(3, done); },
            [](const std::vector<CS2CustomRoomPlayer>& list) { EXPECT_TRUE(list.at(0).isReady); }),
        expectValue<PagedResponse<CS2CustomRoom>>(
            "rooms page 2", noBody("GET", "/cs/custom-room/list", {{"page", "2"}, {"page_size", "20"}}),
            MockReply::envelope({{"list", json::array({kRoom})}, {"total", 21}}),
            [](auto done) { NetworkService::getCS2CustomRoomList(2, 20, done); }),
        expectValue<CS2SteamBindInfo>(
            "binding", noBody("GET", "/cs/steam/bind/info"), MockReply::envelope(kBind),
            [](auto done) { NetworkService::getCS2SteamBindInfo(done); },
            [](const CS2SteamBindInfo& info) { EXPECT_TRUE(info.countsAsBound()); }),
        expectValue<CS2SteamBindInfo>(
            "bind sends the id as text and the figures as integers",
            withBody(
                "POST", "/cs/steam/bind",
                R"({"steam64_id":"76561198000000000","steam_name":"s","is_prime":1,"vac_ban":0,"cs_play_hour":1200})"),
            MockReply::envelope(kBind),
            [](auto done) {
                // After the id and name come avatar, prime mark, ban mark, hours played, device
                // and provider answer. The marks and hours are adjacent numbers, so a swapped pair
                // would compile; 1, 0 and 1200 are distinct to reveal that. The ban mark 0 must
                // still be sent, as zero is a real answer, while the three nullopts leave no key.
                NetworkService::bindCS2Steam("76561198000000000", "s", std::nullopt, 1, 0, 1200, std::nullopt,
                                             std::nullopt, done);
            }),
        expectValue<CS2SteamBindInfo>(
            "bind leaves out the figures it is not given",
            withBody("POST", "/cs/steam/bind", R"({"steam64_id":"76561198000000000","steam_name":"s"})"),
            MockReply::envelope(kBind),
            [](auto done) {
                // The same call with the three figures unset. Their keys must vanish and not
                // appear as 0 or null, because a 0 would state "no prime, no ban, no hours"
                // instead of "not known".
                NetworkService::bindCS2Steam("76561198000000000", "s", std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, done);
            }),
        expectValue<CS2SteamBindInfo>(
            "bind leaves out a name it is not given",
            withBody("POST", "/cs/steam/bind", R"({"steam64_id":"76561198000000000"})"), MockReply::envelope(kBind),
            [](auto done) {
                // The smallest bind request: everything after the id is unset, so the body shrinks
                // to steam64_id alone.
                NetworkService::bindCS2Steam("76561198000000000", std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, done);
            }),
        expectValue<CS2SteamBindInfo>(
            "bind with avatar, device and the provider's answer",
            withBody(
                "POST", "/cs/steam/bind",
                R"({"steam64_id":"1","steam_name":"s","avatar":"a.jpg","is_prime":0,"vac_ban":0,"cs_play_hour":0,"device_id":"d","openid_assertion":"openid.mode=id_res&state=S"})"),
            MockReply::envelope(kBind),
            [](auto done) {
                // Fills all eight values, with three zeros to show again that zero differs from
                // unset. The provider's answer travels as one string, its = and & characters
                // unchanged and not split into separate keys.
                NetworkService::bindCS2Steam("1", "s", "a.jpg", 0, 0, 0, "d", "openid.mode=id_res&state=S", done);
            }),
    });
}

// One bad element costs the caller the entire list, so a page is never shown with rows silently
// left out. A change that skips unreadable rows would turn these errors into values.
TEST_F(CS2EndpointsTest, PagedListsFailWhole) {
    // The match-record row sends the same content that succeeds above, but without its envelope,
    // and that must fail; single records such as the room detail do accept the bare form. The
    // player row sends is_ready as 1 and is refused, so this flag has to be a JSON boolean,
    // although the bind request itself writes its marks as integers.
    runCases({
        expectError<PagedResponse<CS2RankListItem>>(
            "a row without its nickname", noBody("GET", "/cs/rank/list", {{"page", "1"}, {"page_size", "50"}}),
            MockReply::envelope(
                {{"list",
                  json::array({{{"rank", 1}, {"zembra_uid", 7}, {"elo", 1}, {"win_rate", 1}, {"matches_played", 1}}})},
                 {"total", 1}}),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getCS2RankList(done); }),
        expectError<PagedResponse<CS2MatchRecord>>(
            "a bare page is not read", noBody("GET", "/cs/match/records", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::json({{"list", json::array()}, {"total", 0}}), NetworkError::Kind::decodingError,
            [](auto done) { NetworkService::getCS2MatchRecords(done); }),
        expectError<std::vector<CS2CustomRoomPlayer>>(
            "a ready mark given as a number", noBody("GET", "/cs/custom-room/3/players"),
            MockReply::envelope(
                json::array({{{"id", 1}, {"zembra_uid", 7}, {"nickname", "n"}, {"is_ready", 1}, {"is_owner", false}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getCS2CustomRoomPlayers(3, done); }),
    });
}

} // namespace
