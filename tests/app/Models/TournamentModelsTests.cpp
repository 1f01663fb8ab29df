/*
 * Pins the tournament records: their defaults, the members they refuse, the texts and numbers
 * computed for display, and what is written back. Most cases decode a JSON text and look at the
 * fields or at the rewritten object; the prize pool and progress cases build an item directly,
 * since they depend on no JSON. The raw status text is kept as received, while status() maps it to
 * a known value, so an unknown status neither fails the record nor gets lost.
 */
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "Models/TournamentModels.h"

using nlohmann::json;

namespace {

// Parses the writer's output so that comparisons do not depend on key order or spacing.
json writtenTournament(const std::string& text) { return json::parse(text); }

// Sets just the three numbers that the computed texts and percentages are tested with; the other
// fields keep their initial values.
TournamentItem tournament(int64_t prizePool, int64_t current, int64_t maximum) {
    TournamentItem item;
    item.prizePool = prizePool;
    item.currentParticipants = current;
    item.maxParticipants = maximum;
    return item;
}

// A tournament holding only its id, or nulls, takes every default: a prize pool and counts of 0 and
// the currency "CNY"; written back, every member that is not optional is there.
TEST(TournamentModelsTest, ATournamentOfOnlyAnIdTakesEveryDefault) {
    struct Case {
        const char* text;
        int64_t prizePool;
        int64_t current;
    };
    // The second row gives null for members the first leaves out, and both must end in the same
    // defaults. The third shows that given values are kept while the rest still default.
    const Case cases[] = {
        {R"({"id":3})", 0, 0},
        {R"({"id":3,"prize_pool":null,"prize_currency":null,"current_participants":null,"max_participants":null})", 0,
         0},
        {R"({"id":3,"prize_pool":5000,"current_participants":12})", 5000, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Decoded<TournamentItem> item = decodeJson<TournamentItem>(c.text, readTournamentItem);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->statusRaw, "registering");
        EXPECT_EQ(item->prizePool, c.prizePool);
        EXPECT_EQ(item->prizeCurrency, "CNY");
        EXPECT_EQ(item->maxParticipants, 0);
        EXPECT_EQ(item->currentParticipants, c.current);
        EXPECT_FALSE(item->isFull);
        EXPECT_FALSE(item->title);
        // Holds the members that are the same for all rows; the two that vary are added below. The
        // comparison is of whole objects, so the missing title must not appear as a null.
        json written = json::parse(R"({"id":3,"name":"","status":"registering","prize_currency":"CNY",
                                       "max_participants":0,"is_registered":false,"is_full":false,
                                       "is_banner":false,"banner_sort":0})");
        written["prize_pool"] = c.prizePool;
        written["current_participants"] = c.current;
        EXPECT_EQ(writtenTournament(JsonObjectWriter::write(*item, writeTournamentItem)), written);
    }
}

TEST(TournamentModelsTest, StatusTextsAndStrictMembers) {
    struct Case {
        const char* json;
        bool reads;
        const char* statusRaw;
        TournamentStatus status;
        const char* display;
    };
    // An unknown status such as "upcoming" still reads and counts as registering, and matching is
    // case-sensitive: "Ended" is unknown where "ended" is not. A status of another type, such as
    // 3, fails the record. The flags here take booleans only, so is_full given as 1 fails, and a
    // prize pool must be a whole number.
    const Case cases[] = {
        {R"({"id":1,"status":null})", true, "registering", TournamentStatus::registering, "报名中"},
        {R"({"id":1,"status":"upcoming"})", true, "upcoming", TournamentStatus::registering, "报名中"},
        {R"({"id":1,"status":"Ended"})", true, "Ended", TournamentStatus::registering, "报名中"},
        {R"({"id":1,"status":"ended"})", true, "ended", TournamentStatus::ended, "已结束"},
        {R"({"id":1,"status":"ongoing"})", true, "ongoing", TournamentStatus::ongoing, "进行中"},
        {R"({"id":1,"prize_currency":null})", true, "registering", TournamentStatus::registering, "报名中"},
        {R"({"id":1,"is_full":true})", true, "registering", TournamentStatus::registering, "报名中"},
        {R"({"id":1,"is_full":1})", false, "", TournamentStatus::registering, ""},
        {R"({"id":1,"is_full":"true"})", false, "", TournamentStatus::registering, ""},
        {R"({"id":1,"prize_pool":12.5})", false, "", TournamentStatus::registering, ""},
        {R"({"id":1,"prize_pool":"5000"})", false, "", TournamentStatus::registering, ""},
        {R"({"id":1,"status":3})", false, "", TournamentStatus::registering, ""},
        {R"({"id":null})", false, "", TournamentStatus::registering, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Decoded<TournamentItem> item = decodeJson<TournamentItem>(c.json, readTournamentItem);
        ASSERT_EQ(item.has_value(), c.reads);
        // The remaining columns of a row that must not read are fillers and are not compared.
        if (!item) continue;
        EXPECT_EQ(item->statusRaw, c.statusRaw);
        EXPECT_EQ(item->status(), c.status);
        EXPECT_STREQ(displayText(item->status()), c.display);
        EXPECT_EQ(item->prizeCurrency, "CNY");
    }
    // The status reader used alone is stricter than the record: it refuses "upcoming", where the
    // item's status() falls back to registering.
    ASSERT_TRUE(tournamentStatusReader()(json("ended")));
    EXPECT_FALSE(tournamentStatusReader()(json("upcoming")));
    json out;
    writeTournamentStatus(out, TournamentStatus::ongoing);
    EXPECT_EQ(out, json("ongoing"));
}

TEST(TournamentModelsTest, FormattedPrizePool) {
    // From 10000 up the pool is shown in units of 万 with one decimal: 123456 / 10000 = 12.3456
    // gives 12.3万. Smaller amounts, 9999 and negative ones included, stay plain integers, and a
    // round value keeps its decimal, as in 1.0万.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},         {9999, "9999"},     {-500, "-500"},       {10000, "1.0万"},
        {15000, "1.5万"}, {123456, "12.3万"}, {1000000, "100.0万"},
    };
    for (const auto& [pool, text] : cases) EXPECT_EQ(tournament(pool, 0, 0).formattedPrizePool(), text) << pool;
}

TEST(TournamentModelsTest, ProgressPercent) {
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t current;
        int64_t maximum;
        int64_t percent;
    };
    // A maximum of zero or below gives 0 instead of a division. Fractions are dropped, so 999 of
    // 1000 is 99 and a tournament that is not full does not show 100. The result is capped at 100,
    // as 50 of 32 shows, but has no floor at 0: -5 of 10 gives -50.
    const Case cases[] = {
        {5, 0, 0},
        {5, -3, 0},
        {16, 32, 50},
        {1, 3, 33},
        {29, 100, 29}, // the quotient times 100 lies just below 29
        {999, 1000, 99},
        {50, 32, 100},
        {-5, 10, -50},
        {std::numeric_limits<int64_t>::max(), 1, 100},
        // Far below zero the percentage leaves the integer range; it must still give an answer.
        {lowest, 1, lowest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tournament(0, c.current, c.maximum).progressPercent(), c.percent) << c.current << "/" << c.maximum;
}

// The flag is changed after reading, so the writer must take it from the field and not from the
// JSON the item came from.
TEST(TournamentModelsTest, AChangedRegistrationIsWritten) {
    Decoded<TournamentItem> item = decodeJson<TournamentItem>(R"({"id":3,"is_registered":false})", readTournamentItem);
    ASSERT_TRUE(item);
    item->isRegistered = true;
    EXPECT_EQ(writtenTournament(JsonObjectWriter::write(*item, writeTournamentItem))["is_registered"], true);
}

TEST(TournamentModelsTest, BannersAndEntries) {
    struct Case {
        const char* json;
        bool reads;
    };
    // The sort order is required, while tournament_id may be left out but must be a number when
    // given.
    const Case banners[] = {
        {R"({"id":1,"title":"t","image_url":"i","sort_order":1})", true},
        {R"({"id":1,"title":"t","image_url":"i"})", false},
        {R"({"id":1,"title":"t","image_url":"i","sort_order":1,"tournament_id":"2"})", false},
    };
    for (const Case& c : banners) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<TournamentBannerItem>(c.json, readTournamentBannerItem).has_value(), c.reads);
    }
    // A null tournament is the same as none, but a nested one is read by its own rules: without an
    // id it fails, and the entry fails with it.
    const Case entries[] = {
        {R"({"id":1,"tournament_id":2,"user_id":3,"status":0,"tournament":null})", true},
        {R"({"id":1,"tournament_id":2,"user_id":3,"status":0,"tournament":{"name":"x"}})", false},
        {R"({"id":1,"tournament_id":2,"user_id":3,"status":"ok"})", false},
    };
    for (const Case& c : entries) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decodeJson<MyTournamentItem>(c.json, readMyTournamentItem).has_value(), c.reads);
    }
    Decoded<MyTournamentItem> entry = decodeJson<MyTournamentItem>(
        R"({"id":1,"tournament_id":2,"user_id":3,"status":0,"tournament":{"id":2}})", readMyTournamentItem);
    ASSERT_TRUE(entry && entry->tournament);
    // The nested tournament holds only its id and takes the same defaults as one read on its own;
    // they are written back inside the entry as well.
    EXPECT_EQ(entry->tournament->statusRaw, "registering");
    EXPECT_EQ(writtenTournament(JsonObjectWriter::write(*entry, writeMyTournamentItem))["tournament"]["prize_currency"],
              "CNY");
}

TEST(TournamentModelsTest, MatchesRankingsAndRegistration) {
    Decoded<TournamentMatchItem> match =
        decodeJson<TournamentMatchItem>(R"({"id":1,"tournament_id":2,"score_a":null})", readTournamentMatchItem);
    ASSERT_TRUE(match);
    // The null score_a and the missing status both become 0, and both are written, whereas the
    // missing start_time stays out of the output.
    EXPECT_EQ(match->scoreA, 0);
    EXPECT_EQ(match->status, 0);
    json out = writtenTournament(JsonObjectWriter::write(*match, writeTournamentMatchItem));
    EXPECT_FALSE(out.contains("start_time"));
    EXPECT_TRUE(out.contains("score_a") && out.contains("score_b") && out.contains("status"));
    EXPECT_FALSE(
        decodeJson<TournamentMatchItem>(R"({"id":1,"tournament_id":2,"status":"1"})", readTournamentMatchItem));
    // A ranking needs more than its two ids, while a match reads with just those.
    EXPECT_FALSE(decodeJson<TournamentRankingItem>(R"({"id":1,"tournament_id":2})", readTournamentRankingItem));

    Decoded<TournamentRegisterResponse> reply =
        decodeJson<TournamentRegisterResponse>(R"({"success":true})", readTournamentRegisterResponse);
    ASSERT_TRUE(reply);
    // A reply with just the success flag is complete; the message and the registration id are
    // optional. The flag itself must be a boolean, so 1 fails.
    EXPECT_FALSE(reply->message);
    EXPECT_FALSE(reply->registrationId);
    EXPECT_FALSE(decodeJson<TournamentRegisterResponse>(R"({"success":1})", readTournamentRegisterResponse));

    Decoded<TournamentRegisterRequest> body = decodeJson<TournamentRegisterRequest>(
        R"({"tournament_id":4,"team_members":[]})", readTournamentRegisterRequest);
    // An empty team list is a value of its own: it is read as present and written back as [],
    // while a request without a team writes no team_members key at all.
    ASSERT_TRUE(body && body->teamMembers);
    EXPECT_TRUE(body->teamMembers->empty());
    EXPECT_EQ(writtenTournament(JsonObjectWriter::write(*body, writeTournamentRegisterRequest)),
              json::parse(R"({"tournament_id":4,"team_members":[]})"));
    EXPECT_EQ(writtenTournament(JsonObjectWriter::write(TournamentRegisterRequest{4, std::nullopt, std::nullopt},
                                                        writeTournamentRegisterRequest)),
              json::parse(R"({"tournament_id":4})"));
    // One member given as text fails the whole request, even though the other is a number.
    EXPECT_FALSE(decodeJson<TournamentRegisterRequest>(R"({"tournament_id":4,"team_members":[1,"2"]})",
                                                       readTournamentRegisterRequest));
}

} // namespace
