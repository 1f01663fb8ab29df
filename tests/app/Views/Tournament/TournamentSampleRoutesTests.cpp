/*
 * Sends the tournament requests to the sample back end through NetworkService and checks that the
 * answers decode into the records the tournament pages use. The helpers wrap a request in value<>,
 * which passes a completion callback in and gives back an optional, so a test asserts that the
 * optional is filled before it looks inside. The entry test is one long sequence: it signs in,
 * notes the counts and lists, creates a team, enters it, and then compares fresh reads with the
 * first ones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Services/Endpoints/TournamentEndpoints.h"
#include "Services/NetworkService.h"
#include "Views/Tournament/ExistingTeam.h"
#include "Views/Tournament/MyTournament.h"
#include "Views/Tournament/TeamRank.h"
#include "Views/Tournament/TournamentDetail.h"
#include "support/SampleBackendTest.h"

namespace {

// What the tournament pages ask the sample back end for answers in the records they read.
class TournamentSampleRoutesTest : public testsupport::SampleBackendTest {
protected:
    // The reader handles one record, and listOf makes of it a reader for the whole array. The
    // lambda holds its own copy of the parameters.
    std::optional<std::vector<TeamJoin::ExistingTeam>> teams(Params params) {
        return value<std::vector<TeamJoin::ExistingTeam>>([params](auto done) {
            NetworkService::request<std::vector<TeamJoin::ExistingTeam>>("/teams", "GET", params,
                                                                         listOf(TeamJoin::readExistingTeam), done);
        });
    }
    std::optional<std::vector<MyTournaments::MyTournament>> mine(const char* filter) {
        return value<std::vector<MyTournaments::MyTournament>>([filter](auto done) {
            NetworkService::request<std::vector<MyTournaments::MyTournament>>(
                "/tournaments/my", "GET", Params{{"filter", filter}}, listOf(MyTournaments::readMyTournament), done);
        });
    }
    // The id is part of the path, so no parameters are sent and nullopt stands in their place.
    std::optional<TournamentDetail::TournamentDetail> detail(int64_t id) {
        return value<TournamentDetail::TournamentDetail>([id](auto done) {
            NetworkService::request<TournamentDetail::TournamentDetail>("/tournaments/" + std::to_string(id), "GET",
                                                                        std::nullopt,
                                                                        TournamentDetail::readTournamentDetail, done);
        });
    }
    // The count of tournament `id` in the centre's list.
    std::optional<int64_t> listedCount(int64_t id) {
        // The three optional arguments stay unset, so the search below covers whatever the list
        // returns by default.
        auto listed = value<std::vector<TournamentItem>>(
            [](auto done) { NetworkService::getTournaments(std::nullopt, std::nullopt, std::nullopt, done); });
        // A failed list and a list without the id both give nullopt. An empty optional never
        // equals a number, so a comparison with a real count fails in both cases, where a default
        // of 0 could pass by chance.
        if (!listed) return std::nullopt;
        for (const TournamentItem& tournament : *listed)
            if (tournament.id == id) return tournament.currentParticipants;
        return std::nullopt;
    }
};

TEST_F(TournamentSampleRoutesTest, TheDetailAndRankingsReadAsTheirPagesReadThem) {
    struct Case {
        int64_t id;
        const char* status;
    };
    // The three ids cover three states. The entry test below leans on two of them: 1 accepts teams
    // and 3 is finished.
    for (const Case& c : {Case{1, "registration"}, Case{2, "ongoing"}, Case{3, "finished"}}) {
        auto detail = value<TournamentDetail::TournamentDetail>([&](auto done) {
            NetworkService::request<TournamentDetail::TournamentDetail>("/tournaments/" + std::to_string(c.id), "GET",
                                                                        std::nullopt,
                                                                        TournamentDetail::readTournamentDetail, done);
        });
        ASSERT_TRUE(detail) << c.id;
        EXPECT_EQ(detail->status, c.status);
        EXPECT_FALSE(detail->prizePool.empty());
        ASSERT_TRUE(detail->bannerUrl);
        // Compares the start alone, which leaves the port and the path after it open.
        EXPECT_TRUE(detail->bannerUrl->starts_with("http://127.0.0.1:")) << *detail->bannerUrl;
    }
    auto rankings = value<std::vector<TournamentRankings::TeamRank>>([](auto done) {
        NetworkService::request<std::vector<TournamentRankings::TeamRank>>(
            "/tournaments/1/rankings", "GET", std::nullopt, listOf(TournamentRankings::readTeamRank), done);
    });
    ASSERT_TRUE(rankings);
    ASSERT_GE(rankings->size(), 3u);
    // Looks at the two ends of the list, with ties allowed.
    EXPECT_GE(rankings->front().points, rankings->back().points);
}

TEST_F(TournamentSampleRoutesTest, TeamsAreListedAndSearchedByAnyText) {
    auto listed = teams(Params{{"tournament_id", 1}});
    ASSERT_TRUE(listed);
    EXPECT_GE(listed->size(), 3u);
    // Three of the texts test how the query is encoded. Sent raw, "a&b" would split into search=a
    // and a second parameter b, and "#" would cut the rest off as a fragment. For these the reply
    // has to decode, whatever it finds; the first text also has a known single match.
    for (const char* text : {"雷霆", "a&b", "#1?x", "  "}) {
        auto found = teams(Params{{"search", text}});
        ASSERT_TRUE(found) << text;
        if (std::string(text) == "雷霆") {
            ASSERT_EQ(found->size(), 1u);
            EXPECT_EQ(found->front().name, "雷霆战队");
        }
    }
}

TEST_F(TournamentSampleRoutesTest, ANewTeamEntersAnOpenTournamentOnceAndIsAmongTheUsersTournaments) {
    // Whose tournaments are listed and whether isRegistered holds depend on the user, so the
    // sign-in comes before the first read.
    signInAsSample();
    auto before = mine("all");
    ASSERT_TRUE(before);
    auto open = detail(1);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->isRegistered, false);
    // Also fails when the tournament is not in the list, since the left side is then empty.
    ASSERT_EQ(listedCount(1), open->currentTeams) << "the centre and the detail count alike";
    auto created = value<int64_t>([](auto done) { NetworkService::createTeam("示例战队", std::nullopt, 5, 1, done); });
    ASSERT_TRUE(created);
    auto joined = call<bool>([&](auto done) { NetworkService::joinTournament(1, *created, done); });
    ASSERT_TRUE(joined && *joined);
    // Here the outer optional tells that an answer came and the inner bool tells what it was. A
    // refused entry must arrive as an answered false, which is why the optional is asserted before
    // its value is checked.
    auto again = call<bool>([&](auto done) { NetworkService::joinTournament(1, *created, done); });
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again) << "a team enters once";
    auto closed = call<bool>([&](auto done) { NetworkService::joinTournament(3, *created, done); });
    ASSERT_TRUE(closed);
    EXPECT_FALSE(*closed) << "a finished tournament takes no team";
    auto entered = detail(1);
    ASSERT_TRUE(entered);
    // One more, not two: the repeated entry must not count again.
    EXPECT_EQ(entered->currentTeams, open->currentTeams + 1);
    EXPECT_EQ(entered->isRegistered, true) << "the detail says the user's team is in";
    EXPECT_EQ(listedCount(1), entered->currentTeams);

    auto after = mine("all");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size(), before->size() + 1);
    // "all" is left out because it is no status. For these two the filter's name is also the
    // status its rows must carry; an empty list is accepted.
    for (const char* filter : {"ongoing", "finished"}) {
        auto filtered = mine(filter);
        ASSERT_TRUE(filtered) << filter;
        for (const auto& tournament : *filtered) EXPECT_EQ(tournament.status, filter);
    }
}

} // namespace
