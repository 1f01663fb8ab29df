/*
 * Checks the tournament and team operations of NetworkService: lists with and without filters,
 * details, matches, ranking, registration, and creating and entering teams. Each row ties an exact
 * request to a prepared reply and a call, and runCases takes the rows as a table. A few rows go
 * past decoding and check values that TournamentItem works out from its fields. The second table
 * holds replies of the wrong type, which must end as decoding errors.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RequestShapes.h"
#include "Services/Endpoints/TournamentEndpoints.h"
#include "support/OperationTable.h"

using nlohmann::json;
using requestshapes::noBody;
using requestshapes::withBody;
using testsupport::MockReply;

namespace {

// Carries no state; the suite name and the inherited runCases are all it provides.
class TournamentEndpointsTest : public testsupport::OperationTable {};

// One tournament shared by the list, detail and banner rows. The figures are chosen for the
// computed values checked below: a prize pool of 15000 for the shortened text, and 16 of 32 places
// for the percentage. Changing them means changing those expectations too. It has no currency,
// which the detail row relies on to see the default "CNY".
const json kTournament = {{"id", 12},
                          {"name", "春季赛"},
                          {"status", "ongoing"},
                          {"prize_pool", 15000},
                          {"max_participants", 32},
                          {"current_participants", 16}};

// Optional arguments that are std::nullopt must leave their key out and not send null: registering
// with neither a team name nor teammates sends {}, and a team without a description sends three
// keys, not four. Paths differ too: entering with a team goes to /tournaments/12/join, in the
// plural, and repeats the tournament id in the body, while the other tournament calls use the
// singular.
TEST_F(TournamentEndpointsTest, EveryOperationSendsItsRequestAndReadsItsReply) {
    // Creating a team is answered by an envelope around a bare number, which becomes the int64_t
    // result. Registering and withdrawing share one path and differ in the method, POST or DELETE.
    runCases({
        expectValue<std::vector<TournamentItem>>(
            "list without filters", noBody("GET", "/tournament/list", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array({kTournament})),
            [](auto done) { NetworkService::getTournaments(std::nullopt, std::nullopt, std::nullopt, done); },
            [](const std::vector<TournamentItem>& list) {
                // The three checks below read list[0], so a wrong size has to end the lambda here.
                ASSERT_EQ(list.size(), 1u);
                // status() gives the enum value for the text "ongoing" in the reply.
                EXPECT_EQ(list[0].status(), TournamentStatus::ongoing);
                // 万 stands for ten thousand, so 15000 / 10000 gives 1.5 and the text "1.5万".
                EXPECT_EQ(list[0].formattedPrizePool(), "1.5万");
                // 16 participants out of 32 places is 50 percent.
                EXPECT_EQ(list[0].progressPercent(), 50);
            }),
        expectValue<std::vector<TournamentItem>>(
            "list with every filter",
            noBody(
                "GET", "/tournament/list",
                {{"page", "1"}, {"page_size", "20"}, {"status", "registering"}, {"game_id", "4"}, {"keyword", "杯"}}),
            MockReply::envelope(json::array()),
            [](auto done) {
                // The status passes through rawValue, so this also pins the enum's wire text,
                // "registering". The filters have to follow page and page_size in the order
                // status, game_id, keyword, because noBody compares the query items in order.
                NetworkService::getTournaments(rawValue(TournamentStatus::registering), int64_t{4}, "杯", done);
            }),
        expectValue<TournamentItem>(
            "detail", noBody("GET", "/tournament/12"), MockReply::envelope(kTournament),
            [](auto done) { NetworkService::getTournamentDetail(12, done); },
            [](const TournamentItem& item) { EXPECT_EQ(item.prizeCurrency, "CNY"); }),
        expectValue<std::vector<TournamentMatchItem>>(
            "matches", noBody("GET", "/tournament/12/matches"),
            MockReply::envelope(json::array({{{"id", 1}, {"tournament_id", 12}}})),
            [](auto done) { NetworkService::getTournamentMatches(12, done); },
            [](const std::vector<TournamentMatchItem>& list) { EXPECT_EQ(list.at(0).scoreA, 0); }),
        expectValue<std::vector<TournamentRankingItem>>(
            "ranking", noBody("GET", "/tournament/12/ranking"),
            MockReply::envelope(json::array({{{"id", 1}, {"tournament_id", 12}, {"user_id", 3}, {"wins", 4}}})),
            [](auto done) { NetworkService::getTournamentRanking(12, done); },
            [](const std::vector<TournamentRankingItem>& list) { EXPECT_EQ(list.at(0).wins, 4); }),
        expectValue<std::vector<TournamentItem>>("banners", noBody("GET", "/tournament/banners"),
                                                 MockReply::envelope(json::array({kTournament})),
                                                 [](auto done) { NetworkService::getTournamentBanners(done); }),
        expectValue<bool>("register with nothing sends an empty object",
                          withBody("POST", "/tournament/12/register", "{}"), MockReply::envelope(nullptr),
                          [](auto done) { NetworkService::registerTournament(12, std::nullopt, std::nullopt, done); }),
        expectValue<bool>("register a team",
                          withBody("POST", "/tournament/12/register", R"({"team_name":"狼队","teammates":[3,4]})"),
                          MockReply::envelope(nullptr),
                          [](auto done) {
                              // The ids have to go out as a JSON array of numbers, [3,4], and not
                              // as text.
                              NetworkService::registerTournament(12, "狼队", std::vector<int64_t>{3, 4}, done);
                          }),
        expectValue<bool>("withdraw", noBody("DELETE", "/tournament/12/register"), MockReply::empty(204),
                          [](auto done) { NetworkService::unregisterTournament(12, done); }),
        expectValue<std::vector<TournamentItem>>(
            "my tournaments", noBody("GET", "/tournament/my", {{"page", "1"}, {"page_size", "20"}}),
            MockReply::envelope(json::array()), [](auto done) { NetworkService::getMyTournaments(done); }),
        expectValue<int64_t>(
            "create a team without a description",
            withBody("POST", "/teams/create", R"({"max_members":5,"name":"雷霆","tournament_id":12})"),
            MockReply::envelope(301), [](auto done) { NetworkService::createTeam("雷霆", std::nullopt, 5, 12, done); },
            [](int64_t id) { EXPECT_EQ(id, 301); }),
        expectValue<int64_t>(
            "create a team with one",
            withBody("POST", "/teams/create",
                     R"({"description":"周末训练","max_members":5,"name":"雷霆","tournament_id":12})"),
            MockReply::envelope(302),
            [](auto done) { NetworkService::createTeam("雷霆", std::string("周末训练"), 5, 12, done); }),
        expectValue<bool>(
            "enter with a team", withBody("POST", "/tournaments/12/join", R"({"team_id":301,"tournament_id":12})"),
            MockReply::envelope(nullptr), [](auto done) { NetworkService::joinTournament(12, 301, done); }),
    });
}

// Replies that are valid JSON but hold one field of the wrong type. The match has the ids that
// were enough in the table above, so its text status is what must fail it; likewise is_full given
// as 1 must not pass for true.
TEST_F(TournamentEndpointsTest, BrokenRepliesFail) {
    runCases({
        expectError<std::vector<TournamentMatchItem>>(
            "a match whose status is text", noBody("GET", "/tournament/12/matches"),
            MockReply::envelope(json::array({{{"id", 1}, {"tournament_id", 12}, {"status", "1"}}})),
            NetworkError::Kind::decodingError, [](auto done) { NetworkService::getTournamentMatches(12, done); }),
        expectError<TournamentItem>("a full flag given as a number", noBody("GET", "/tournament/12"),
                                    MockReply::envelope({{"id", 12}, {"is_full", 1}}),
                                    NetworkError::Kind::decodingError,
                                    [](auto done) { NetworkService::getTournamentDetail(12, done); }),
    });
}

} // namespace
