/*
 * Checks the ranking screen of a match: the order and wording of its rows, and the failure page
 * when the reply cannot be read. openRank() sets the reply before it pushes the screen, because
 * the push sends the request.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "MatchCentreScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Match/MatchRankViewController.h"
#include "Views/Match/TeamRank.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

json teamRank(int64_t rank, const std::string& name, int64_t wins, int64_t losses, int64_t points) {
    return {{"rank", rank}, {"team_id", 7},     {"team_name", name},
            {"wins", wins}, {"losses", losses}, {"points", points}};
}

class MatchRankTest : public MatchCentreScreenTest {
protected:
    void openRank(MockReply reply, int64_t matchId = 0) {
        backend().on("GET", "/match/{id}/rank", std::move(reply));
        auto screen = std::make_shared<MatchRankViewController>();
        screen->matchId = matchId;
        open(screen, "/match/{id}/rank");
    }
};

// The rows come by place (the places as sent; a team without one last), a team sent without a name
// reads as not known, and a figure not known reads a dash.
TEST_F(MatchRankTest, RowsComeByPlaceAndWhatIsNotKnownReadsADash) {
    // Sent out of order on purpose. The two teams placed 1 keep the order they were sent in, and
    // place -1 goes last with a dash for its number. Wins of -1 also read as a dash, but points of
    // -3 are shown as they are, because points below zero are a real figure here.
    openRank(MockReply::envelope(json::array({
        teamRank(2, "雷霆战队", 3, 2, 9),
        teamRank(1, "星辰电竞", 5, 0, 15),
        teamRank(1, "", 0, 0, 0),
        teamRank(-1, "风之旅团", -1, 4, -3),
        teamRank(7, "狼队", 12, 10, 100),
    })));
    EXPECT_EQ(lastPath("/match/{id}/rank"), "/match/0/rank") << "an unset match is 0";
    EXPECT_EQ(navigation->topViewController()->title(), "排行");
    EXPECT_EQ(rows(table()), (std::vector<std::vector<std::string>>{
                                 {"1. 星辰电竞", "胜5/负0 · 15分"},
                                 {"1. --", "胜0/负0 · 0分"},
                                 {"2. 雷霆战队", "胜3/负2 · 9分"},
                                 {"7. 狼队", "胜12/负10 · 100分"},
                                 {"- 风之旅团", "胜-/负4 · -3分"},
                             }));
    harness->expectLegibleLayout("match-rank");
    EXPECT_TRUE(harness->snapshot("match/match-rank.png"));

    ASSERT_TRUE(harness->tap("2. 雷霆战队"));
    harness->advance(0.6);
    // The two are the plain root and the ranking itself.
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a tap opens nothing";
}

TEST_F(MatchRankTest, AFailureSaysWhyInTheListsPlace) {
    // One row without its points fails the whole list, so the good row "b" must not show either.
    json withoutPoints = teamRank(1, "a", 1, 1, 1);
    withoutPoints.erase("points");
    openRank(MockReply::envelope(json::array({teamRank(1, "b", 1, 1, 1), withoutPoints})), 101);
    EXPECT_EQ(lastPath("/match/{id}/rank"), "/match/101/rank");
    EXPECT_FALSE(harness->findByText("1. b"));
    EXPECT_TRUE(harness->find<ErrorView>([](const ErrorView& v) { return testsupport::ScreenHarness::isVisible(v); }));
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
