/*
 * Asks the sample back end for the paths used by the schedule, the match viewer, the match centre
 * and the standings, and reads the answers with the same record readers as the app. get() sends
 * each request through NetworkService and gives back the record, or nothing when it could not be
 * had. Tests often take an id from one answer and use it in the next path, so they also prove that
 * the sample answers fit together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Services/NetworkService.h"
#include "Views/Match/LiveMatch.h"
#include "Views/Match/MatchDetail.h"
#include "Views/Match/MyMatch.h"
#include "Views/Match/SpectateInfo.h"
#include "Views/Match/TeamRank.h"
#include "Views/Match/TeamRankItem.h"
#include "Views/Tournament/ScheduleMatch.h"
#include "Views/Tournament/TeamDetail.h"
#include "Views/Tournament/WatchMatchDetail.h"
#include "Utils/WebURL.h"
#include "support/SampleBackendTest.h"

namespace {

// What the schedule, the match viewer and the match centre ask the sample back end for answers
// in the records they read, with something to show.
class MatchSampleRoutesTest : public testsupport::SampleBackendTest {
protected:
    template <class T>
    std::optional<T> get(const std::string& path, ValueReader<T> read) {
        // The request reports through a callback; value() supplies that callback as `done` and
        // turns the result into a return value. The nullopt means that no body is sent.
        return value<T>([&](auto done) { NetworkService::request<T>(path, "GET", std::nullopt, read, done); });
    }
    // Whether the stream address is one the screens play, served by this back end.
    bool playable(const std::string& address) {
        // The address must end in ".m3u8" exactly, so one with a query after it would not count as
        // playable.
        return webURL(address) && address.starts_with(backend().origin()) && address.ends_with(".m3u8");
    }
};

TEST_F(MatchSampleRoutesTest, TheScheduleHasEveryRoundAndItsLiveMatchPlays) {
    struct Case {
        const char* round;
        std::size_t atLeast;
    };
    // These are least counts, not exact ones, so matches can be added to the sample data without
    // changing the test.
    const Case cases[] = {{"group", 3}, {"knockout", 2}, {"final", 1}};
    std::optional<int64_t> live;
    for (const Case& c : cases) {
        auto matches = get<std::vector<TournamentSchedule::Match>>(
            std::string("/tournaments/2/matches?round=") + c.round, listOf(TournamentSchedule::readMatch));
        // An ASSERT, because the list is dereferenced on the next lines. The same holds for the
        // other optionals here.
        ASSERT_TRUE(matches) << c.round;
        EXPECT_GE(matches->size(), c.atLeast) << c.round;
        for (const auto& match : *matches) {
            EXPECT_EQ(match.round, c.round);
            // If several matches are live, the last one read is kept. If none is, `live` stays
            // unset and the assertion after the loop stops the test.
            if (match.isLive()) live = match.id;
        }
    }
    auto empty = get<std::vector<TournamentSchedule::Match>>("/tournaments/1/matches?round=group",
                                                             listOf(TournamentSchedule::readMatch));
    // Two separate checks: the request must succeed, and the list it brings must be empty. A
    // failed request would give no list at all.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty()) << "a tournament still signing up has no schedule";

    ASSERT_TRUE(live);
    auto watched =
        get<WatchMatch::MatchDetail>("/tournaments/matches/" + std::to_string(*live), WatchMatch::readMatchDetail);
    ASSERT_TRUE(watched);
    EXPECT_TRUE(playable(watched->streamUrl)) << watched->streamUrl;
    // Match 1 is used by its fixed id as the finished one, so the sample data has to keep it that
    // way.
    auto finished = get<WatchMatch::MatchDetail>("/tournaments/matches/1", WatchMatch::readMatchDetail);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->streamUrl.empty()) << "only a live match streams";
}

TEST_F(MatchSampleRoutesTest, TheMatchCentrePathsReadAsTheirScreensRecords) {
    // Signing in comes first, since the list asked for below is the user's own matches.
    signInAsSample();
    std::optional<int64_t> live;
    std::optional<int64_t> other;
    for (const char* filter : {"all", "live", "finished", "upcoming"}) {
        auto mine = get<std::vector<MyMatches::MyMatch>>(std::string("/match/my?filter=") + filter,
                                                         listOf(MyMatches::readMyMatch));
        ASSERT_TRUE(mine) << filter;
        ASSERT_FALSE(mine->empty()) << filter;
        for (const auto& match : *mine) {
            // "all" mixes the states, so only the other filters can be compared with the status of
            // each match.
            if (std::string(filter) != "all") {
                EXPECT_EQ(match.status, filter);
            }
            // Keeps one live and one finished match for the paths below. Upcoming matches are
            // passed over, as no later step needs one.
            if (match.isLive()) live = match.id;
            else if (match.status == "finished") other = match.id;
        }
    }
    ASSERT_TRUE(live && other);

    // The finished match serves the detail page, while the ranking, spectate and live paths are
    // asked for the one on air.
    auto detail = get<MatchDetail::MatchDetail>("/match/" + std::to_string(*other), MatchDetail::readMatchDetail);
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->events.empty());
    auto ranking = get<std::vector<MatchRank::TeamRank>>("/match/" + std::to_string(*live) + "/rank",
                                                         listOf(MatchRank::readTeamRank));
    ASSERT_TRUE(ranking);
    EXPECT_GE(ranking->size(), 4u);
    auto spectate = get<MatchSpectate::SpectateInfo>("/match/" + std::to_string(*live) + "/spectate",
                                                     MatchSpectate::readSpectateInfo);
    ASSERT_TRUE(spectate);
    EXPECT_TRUE(playable(spectate->streamUrl)) << spectate->streamUrl;
    EXPECT_FALSE(spectate->events.empty());
    auto board = get<std::vector<MatchWatch::LiveMatch>>("/match/" + std::to_string(*live) + "/live",
                                                         listOf(MatchWatch::readLiveMatch));
    ASSERT_TRUE(board);
    // The live path answers with a list even though it is asked about a single match: one entry
    // while the match is on air, and none for the finished match below.
    ASSERT_EQ(board->size(), 1u);
    EXPECT_GT(board->front().viewerCount, 0);
    auto quiet = get<std::vector<MatchWatch::LiveMatch>>("/match/" + std::to_string(*other) + "/live",
                                                         listOf(MatchWatch::readLiveMatch));
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->empty()) << "a match not on air has no live entry";
}

// Every standing opens a team page that exists.
TEST_F(MatchSampleRoutesTest, StandingsNameTeamsWhosePagesOpen) {
    // This path begins with "/tournament/", while the schedule's begins with "/tournaments/"; they
    // are separate routes and cannot be swapped.
    auto standings =
        get<std::vector<TournamentRank::TeamRankItem>>("/tournament/2/rank", listOf(TournamentRank::readTeamRankItem));
    ASSERT_TRUE(standings);
    ASSERT_GE(standings->size(), 4u);
    // The standings must come sorted, with first place at the front.
    EXPECT_EQ(standings->front().rank, 1);
    for (const auto& team : *standings) {
        auto page = get<TeamDetail::TeamDetail>("/teams/" + std::to_string(team.teamId), TeamDetail::readTeamDetail);
        ASSERT_TRUE(page) << team.teamName;
        // Comparing the names catches a team id that opens a page, but the page of another team.
        EXPECT_EQ(page->name, team.teamName);
    }
}

} // namespace
