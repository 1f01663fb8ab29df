/*
 * Checks which JSON shapes the CS2 record readers accept and what the matching writers give back.
 * A test builds one complete base object, and a table then lists small changes to it, with whether
 * the record should still read; kAbsent stands for a member taken out. After the table the base
 * itself is often decoded, to look at single values or to write the record out again and compare.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Models/CS2Models.h"
#include "Models/SteamModels.h"
#include "RecordCases.h"

using nlohmann::json;
using recordcases::expectReadings;
using recordcases::kAbsent;
using recordcases::written;

namespace {

TEST(CS2ModelsTest, SteamBindingReadsOnlyBooleansAndIntegers) {
    // The base holds only what the reader cannot do without, so the row that changes nothing also
    // proves that bind_time and steam_name may be missing.
    const json base = {{"bound", true}, {"is_prime", false}, {"vac_ban", false}, {"cs_play_hour", 0}};
    // A row changes at most one member, so a refusal can be put down to that change. The flag
    // is_prime must be a JSON boolean: 1 is refused, not taken as true.
    expectReadings<CS2SteamBindInfo>(base,
                                     {
                                         {"the four required members alone", json::object(), true},
                                         {"prime as 1", {{"is_prime", 1}}, false},
                                         {"no play hours", {{"cs_play_hour", kAbsent}}, false},
                                         {"bind time of any text", {{"bind_time", "昨天"}}, true},
                                         {"bind time as a number", {{"bind_time", 5}}, false},
                                         {"steam name null", {{"steam_name", nullptr}}, true},
                                     },
                                     readCS2SteamBindInfo);

    Decoded<CS2SteamBindInfo> info = decodeJson<CS2SteamBindInfo>(base.dump(), readCS2SteamBindInfo);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->steamName);
    // Equality with the base shows two things at once: the four values survive, and members
    // without a value are left out. A written "steam_name": null would already make the objects
    // differ.
    EXPECT_EQ(written(*info, writeCS2SteamBindInfo), base);
}

TEST(CS2ModelsTest, ASteamIdAloneCountsAsBound) {
    struct BoundCase {
        bool bound;
        std::optional<std::string> steam64Id;
        bool counts;
    };
    // Either the flag or a non-empty id is enough. Without the flag, "7656" counts as bound, while
    // an empty text counts no more than a missing id.
    const BoundCase cases[] = {
        {false, "7656", true}, {true, std::nullopt, true}, {false, "", false}, {false, std::nullopt, false}};
    for (const BoundCase& c : cases) {
        CS2SteamBindInfo info;
        info.bound = c.bound;
        info.steam64Id = c.steam64Id;
        EXPECT_EQ(info.countsAsBound(), c.counts) << c.bound << " " << c.steam64Id.value_or("(none)");
    }
}

TEST(CS2ModelsTest, RankAndLeaderboardHaveNoDefaults) {
    // An empty rank_tier reads, but the table below refuses a missing one: empty text is a value,
    // absence is not.
    const json rank = {{"zembra_uid", 7}, {"current_elo", 1500}, {"peak_elo", 1600},
                       {"rank_tier", ""}, {"total_win", 1},      {"total_lose", 2},
                       {"win_rate", 55},  {"win_streak", 0},     {"matches_played", 3}};
    expectReadings<CS2RankInfo>(rank,
                                {
                                    {"complete", json::object(), true},
                                    {"no win streak", {{"win_streak", kAbsent}}, false},
                                    {"win streak null", {{"win_streak", nullptr}}, false},
                                    {"win rate as text", {{"win_rate", "55%"}}, false},
                                    {"elo with a fraction", {{"current_elo", 1500.5}}, false},
                                    {"no tier", {{"rank_tier", kAbsent}}, false},
                                },
                                readCS2RankInfo);
    Decoded<CS2RankInfo> info = decodeJson<CS2RankInfo>(rank.dump(), readCS2RankInfo);
    ASSERT_TRUE(info);
    // The member was sent as the integer 55, so a field that can hold fractions must take whole
    // numbers too. The elo fields are stricter the other way and refuse 1500.5.
    EXPECT_EQ(info->winRate, 55.0);

    const json row = {{"rank", 1},       {"zembra_uid", 7},     {"nickname", "n"},  {"elo", 1},
                      {"win_rate", 0.5}, {"matches_played", 1}, {"avatar", nullptr}};
    expectReadings<CS2RankListItem>(
        row, {{"avatar null", json::object(), true}, {"no nickname", {{"nickname", kAbsent}}, false}},
        readCS2RankListItem);
    Decoded<CS2RankListItem> item = decodeJson<CS2RankListItem>(row.dump(), readCS2RankListItem);
    ASSERT_TRUE(item);
    // Seven members go in and six come out, because a null avatar is read as no value and its key
    // is then left out.
    EXPECT_EQ(written(*item, writeCS2RankListItem).size(), 6u);
}

TEST(CS2ModelsTest, MatchesRoomsAndPlayers) {
    // The text in created_at is not a date, and the complete record must still read. The member
    // has to be present, but its content is not checked.
    const json match = {{"id", 1},
                        {"match_type", "rank"},
                        {"map_name", "de_mirage"},
                        {"result", "win"},
                        {"score", "16:12"},
                        {"elo_change", -25},
                        {"kills", 20},
                        {"deaths", 10},
                        {"assists", 5},
                        {"created_at", "不是日期"}};
    expectReadings<CS2MatchRecord>(match,
                                   {
                                       {"complete with a negative change", json::object(), true},
                                       {"no assists", {{"assists", kAbsent}}, false},
                                       {"assists null", {{"assists", nullptr}}, false},
                                       {"change as text", {{"elo_change", "-25"}}, false},
                                       {"score as a number", {{"score", 16}}, false},
                                       {"no creation time", {{"created_at", kAbsent}}, false},
                                   },
                                   readCS2MatchRecord);

    // Nine players in a room for two must still read: the reader takes the numbers as sent and
    // does not compare them.
    const json room = {{"id", 3},          {"room_name", "r"},     {"map_name", "m"},  {"game_mode", "5v5"},
                       {"max_players", 2}, {"current_players", 9}, {"creator_uid", 7}, {"status", "s"},
                       {"created_at", "t"}};
    Decoded<CS2CustomRoom> read = decodeJson<CS2CustomRoom>(room.dump(), readCS2CustomRoom);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->currentPlayers, 9);

    const json player = {{"id", 1}, {"zembra_uid", 7}, {"nickname", "n"}, {"is_ready", false}, {"is_owner", true}};
    expectReadings<CS2CustomRoomPlayer>(player,
                                        {{"no avatar", json::object(), true}, {"ready as 1", {{"is_ready", 1}}, false}},
                                        readCS2CustomRoomPlayer);
    Decoded<CS2CustomRoomPlayer> p = decodeJson<CS2CustomRoomPlayer>(player.dump(), readCS2CustomRoomPlayer);
    ASSERT_TRUE(p);
    // The player has no avatar, so this also fails if the writer adds the key with null.
    EXPECT_EQ(written(*p, writeCS2CustomRoomPlayer), player);
}

} // namespace
