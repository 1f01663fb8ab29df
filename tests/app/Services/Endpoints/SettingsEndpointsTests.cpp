/*
 * Checks the operations behind the settings screens and the live room controls: privacy switches,
 * phone and e-mail changes, game records, following, muting, removing viewers and room followers.
 * Each row pairs the exact request with a prepared reply and the call that links them, and
 * runCases takes them all in one table. Unlike the recharge tests, rows that must succeed and rows
 * that must fail share that table, with the failing ones at its end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Services/Endpoints/SettingsEndpoints.h"
#include "support/OperationTable.h"
#include "RequestShapes.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;
using Flags = std::map<std::string, bool>;

namespace {

// An empty fixture: its use is the suite name and the runCases it inherits.
class SettingsEndpointsTest : public testsupport::OperationTable {};

// The rows also cover the edges of the input. Saving no switches must still send the object {} and
// not drop the body, and an empty e-mail code is sent as "" and not left out. Ids go in different
// places: muting viewer 34 in room 12 puts 12 in the path and 34 in the body, while following
// streamer 9 needs only the path.
TEST_F(SettingsEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Most of the bool rows are answered with an envelope around null, and deleting a room with an
    // empty 204, so neither form may be treated as a decoding failure. The two expectError rows
    // show the strict side: a follower without its user_id fails the whole list, and a switch sent
    // as 1 is not read as true.
    runCases({
        expectValue<Flags>(
            "privacy switches", noBody("GET", "/user/privacy"),
            MockReply::envelope({{"show_online", true}, {"allow_stranger_message", false}}),
            [](auto done) { NetworkService::getPrivacySettings(done); },
            [](const Flags& flags) {
                // The whole map is compared, so a switch that is off must be present as false;
                // dropping it would fail the row.
                EXPECT_EQ(flags, (Flags{{"show_online", true}, {"allow_stranger_message", false}}));
            }),
        expectValue<Flags>(
            "no privacy switches is an empty map", noBody("GET", "/user/privacy"), MockReply::envelope(json::object()),
            [](auto done) { NetworkService::getPrivacySettings(done); },
            [](const Flags& flags) { EXPECT_TRUE(flags.empty()); }),
        expectValue<bool>(
            "save two switches",
            withBody("PUT", "/user/privacy", R"({"show_online":true,"allow_stranger_message":false})"),
            MockReply::envelope(nullptr),
            [](auto done) {
                // Two switches with different values show that each name keeps its own value on
                // the way into the body.
                NetworkService::updatePrivacySettings({{"show_online", true}, {"allow_stranger_message", false}}, done);
            }),
        expectValue<bool>("save no switches sends an empty object", withBody("PUT", "/user/privacy", "{}"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::updatePrivacySettings({}, done); }),
        expectValue<bool>("new phone", withBody("POST", "/user/phone", R"({"phone":"13900000000","code":"1234"})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::updatePhone("13900000000", "1234", done); }),
        expectValue<bool>("new e-mail", withBody("POST", "/user/email", R"({"email":"a@b.cn","code":""})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::updateEmail("a@b.cn", "", done); }),
        expectValue<std::vector<GameItem>>(
            "game records", noBody("GET", "/user/games"),
            MockReply::envelope(json::array({{{"id", 5}, {"download_count", 3}}})),
            [](auto done) { NetworkService::getGameRecords(done); },
            [](const std::vector<GameItem>& games) {
                // Stops the lambda before games[0] is read from an empty list.
                ASSERT_EQ(games.size(), 1u);
                // The entry holds only an id and download_count, so the other fields of a game
                // must not be needed for decoding.
                EXPECT_EQ(games[0].downloadCount, 3);
            }),
        expectValue<bool>("follow a streamer by the streamer's id", noBody("POST", "/live/streamers/9/follow"),
                          MockReply::envelope(nullptr), [](auto done) { NetworkService::followStreamer(9, done); }),
        expectValue<bool>("mute a viewer", withBody("POST", "/live/rooms/12/mute", R"({"user_id":34})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::muteUserInLiveRoom(12, 34, done); }),
        expectValue<bool>("remove a viewer", withBody("POST", "/live/rooms/12/kick", R"({"user_id":34})"),
                          MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::kickUserFromLiveRoom(12, 34, done); }),
        expectValue<bool>("delete a room", noBody("DELETE", "/live/rooms/7"), MockReply::empty(204),
                          [](auto done) { NetworkService::deleteLiveRoom(7, done); }),
        expectValue<std::vector<FollowerItem>>(
            "room followers", noBody("GET", "/live/followers"),
            MockReply::envelope(json::array({{{"id", 1}, {"user_id", 7}, {"followed_at", "2024-05-01 08:30:00"}}})),
            [](auto done) { NetworkService::getLiveRoomFollowers(done); },
            [](const std::vector<FollowerItem>& list) {
                // Guards the list[0] read below.
                ASSERT_EQ(list.size(), 1u);
                // The record's own id is 1 and the user's is 7, so mixing up the two keys would
                // show here.
                EXPECT_EQ(list[0].userId, 7);
            }),
        expectError<std::vector<FollowerItem>>(
            "one follower without its user fails the list", noBody("GET", "/live/followers"),
            MockReply::envelope(json::array({{{"id", 1}, {"user_id", 7}}, {{"id", 2}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getLiveRoomFollowers(done); }),
        expectError<Flags>("a privacy switch sent as a number", noBody("GET", "/user/privacy"),
                           MockReply::envelope({{"show_online", 1}}), NetworkError::Kind::decodingError,
                           [](auto done) { NetworkService::getPrivacySettings(done); }),
    });
}

} // namespace
