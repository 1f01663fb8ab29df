/*
 * Checks the standings of a tournament, first the text of one row and then the whole screen
 * against a mock backend. The screen tests register their replies before the controller opens,
 * since it reads the standings at once and reads them again whenever it comes back into view.
 * Gates hold single replies back, so that a newer read can be answered before an older one. A
 * failure on the first read takes the list's place, while a failure on a later read leaves the
 * rows alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "MatchCentreScreenTest.h"
#include "Views/Common/ErrorView.h"
#include "Views/Match/TeamRankItem.h"
#include "Views/Match/TournamentRankViewController.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

json standing(int64_t rank, int64_t teamId, const std::string& name, int64_t played = 5, int64_t won = 3,
              int64_t lost = 2, int64_t points = 9) {
    return {{"rank", rank}, {"team_id", teamId}, {"team_name", name}, {"played", played},
            {"won", won},   {"lost", lost},      {"points", points}};
}

TEST(TeamRankItemTest, TheMarkFollowsTheRankSentAndEveryKeyIsRequired) {
    struct Case {
        int64_t rank;
        const char* title;
    };
    // Ranks 1 to 3 get a medal, from 4 on the number itself is written, and 0 or less gives a
    // dash, so a team without a real place never shows a negative number.
    const Case cases[] = {{1, "🥇  狼队"}, {2, "🥈  狼队"}, {3, "🥉  狼队"}, {4, "4  狼队"},
                          {10, "10  狼队"},    {0, "-  狼队"},      {-1, "-  狼队"}};
    // A name of blanks only counts as no name and is written as two dashes, while the medal still
    // follows the rank.
    EXPECT_EQ(readReply(standing(2, 4, " "), TournamentRank::readTeamRankItem)->titleText(), "🥈  --")
        << "a team sent without a name";
    for (const Case& c : cases) {
        auto item = readReply(standing(c.rank, 4, "狼队"), TournamentRank::readTeamRankItem);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->titleText(), c.title);
        EXPECT_EQ(item->detailText(), "场次: 5 胜: 3 负: 2 积分: 9");
    }
    json withoutPoints = standing(1, 4, "狼队");
    withoutPoints.erase("points");
    EXPECT_FALSE(readReply(withoutPoints, TournamentRank::readTeamRankItem));
}

class TournamentRankTest : public MatchCentreScreenTest {
protected:
    // A lone reply is passed on as a list of one, so by the rule of the overload below it answers
    // later reads as well.
    void openStandings(MockReply reply, int64_t tournamentId) {
        openStandings(std::vector<MockReply>{std::move(reply)}, tournamentId);
    }
    // One reply a read, in turn (the last one again after them).
    void openStandings(std::vector<MockReply> replies, int64_t tournamentId) {
        backend().on("GET", "/tournament/{id}/rank", std::move(replies));
        open(std::make_shared<TournamentRankViewController>(tournamentId), "/tournament/{id}/rank");
    }
};

TEST_F(TournamentRankTest, RowsComeByPlaceAndOpenTheirTeam) {
    backend().on("GET", "/teams/{id}", MockReply::envelope(nullptr, 404, "战队不存在", 404));
    // The rows are sent out of order, with ranks 2, 1, 3, 0 and -1. They must show as 1, 2, 3 and
    // then the two without a place; a plain ascending sort would put -1 and 0 on top. A played
    // count of -1 is written as a dash, whereas a real 0 stays 0.
    openStandings(MockReply::envelope(json::array({
                      standing(2, 1, "雷霆战队", 6, 4, 2, 12),
                      standing(1, 2, "星辰电竞", 6, 5, 1, 15),
                      standing(3, 3, "风之旅团", 6, 3, 3, 9),
                      standing(0, 4, "狼队", 6, 2, 4, 6),
                      standing(-1, 5, "虎队", -1, 0, 0, 0),
                  })),
                  2);
    EXPECT_EQ(lastPath("/tournament/{id}/rank"), "/tournament/2/rank");
    EXPECT_EQ(navigation->topViewController()->title(), "战队排行");
    EXPECT_EQ(rows(table()), (std::vector<std::vector<std::string>>{
                                 {"🥇  星辰电竞", "场次: 6 胜: 5 负: 1 积分: 15"},
                                 {"🥈  雷霆战队", "场次: 6 胜: 4 负: 2 积分: 12"},
                                 {"🥉  风之旅团", "场次: 6 胜: 3 负: 3 积分: 9"},
                                 {"-  狼队", "场次: 6 胜: 2 负: 4 积分: 6"},
                                 {"-  虎队", "场次: - 胜: 0 负: 0 积分: 0"},
                             }));
    harness->expectLegibleLayout("tournament-rank");
    EXPECT_TRUE(harness->snapshot("match/tournament-rank.png"));

    ASSERT_TRUE(harness->tap("🥉  风之旅团"));
    harness->advance(0.6);
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(navigation->topViewController()->title(), "战队详情");
    waitForRequests("GET", "/teams/{id}", 1);
    EXPECT_EQ(lastPath("/teams/{id}"), "/teams/3");
}

// Back from a team's page the standings are read again, quietly: the rows stay until the answer
// replaces them, a reply of an earlier read that comes late is dropped, and a failure keeps the rows
// without a word.
TEST_F(TournamentRankTest, ShownAgainTheStandingsAreReadAgainQuietly) {
    backend().on("GET", "/teams/{id}", MockReply::envelope(nullptr, 404, "战队不存在", 404));
    auto late = std::make_shared<testsupport::MockGate>();
    auto now = std::make_shared<testsupport::MockGate>();
    // The replies belong to the opening, the return from the first visit, the return from the
    // second visit and the last return, in that order. The two in the middle have their own gates
    // so that the test can answer them the other way round.
    openStandings(std::vector<MockReply>{MockReply::envelope(json::array({standing(1, 1, "雷霆战队")})),
                                         MockReply::envelope(json::array({standing(1, 1, "旧的")})).heldUntil(late),
                                         MockReply::envelope(json::array({standing(1, 2, "星辰电竞")})).heldUntil(now),
                                         MockReply::envelope(nullptr, 500, "服务器开小差")},
                  2);
    ASSERT_TRUE(harness->waitUntil([&] { return labelShowing("🥇  雷霆战队") != nullptr; }));
    for (int visit = 0; visit < 2; ++visit) {
        // The second visit can tap the same row only because the first return's reply is still
        // held and the old rows stand.
        ASSERT_TRUE(harness->tap("🥇  雷霆战队"));
        harness->advance(0.6);
        ASSERT_EQ(navigation->viewControllers().size(), 3u);
        navigation->popViewController(false);
        harness->advance(0.5);
    }
    // Both reads must be waiting at the same time before a gate opens, or the newer one could not
    // overtake the older.
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    EXPECT_TRUE(labelShowing("🥇  雷霆战队")) << "the rows stay while they are read again";
    now->open();
    const std::vector<std::vector<std::string>> newest{{"🥇  星辰电竞", "场次: 5 胜: 3 负: 2 积分: 9"}};
    ASSERT_TRUE(harness->waitUntil([&] { return rows(table()) == newest; }));
    late->open();
    // The late reply has to be handled before the rows are compared, otherwise an unchanged list
    // would prove nothing.
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_EQ(rows(table()), newest) << "the earlier read's reply is dropped";

    // Covering the screen with an empty controller and uncovering it is enough to start a read;
    // this one, the fourth, gets the 500.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/tournament/{id}/rank", 4);
    settle();
    EXPECT_EQ(rows(table()), newest) << "a failed read keeps the rows";
    // An error view may exist without being seen, so only a visible one counts.
    EXPECT_FALSE(harness->find<ErrorView>([](const ErrorView& v) { return testsupport::ScreenHarness::isVisible(v); }));
    EXPECT_TRUE(harness->toastTexts().empty());
}

TEST_F(TournamentRankTest, AFailureSaysWhyInTheListsPlace) {
    json withoutPoints = standing(1, 1, "雷霆战队");
    withoutPoints.erase("points");
    // One standing without points refuses the whole reply, so the error replaces the list even
    // though the other standing is complete. The tournament id 0 is sent like any other.
    openStandings(MockReply::envelope(json::array({standing(2, 2, "星辰电竞"), withoutPoints})), 0);
    EXPECT_EQ(lastPath("/tournament/{id}/rank"), "/tournament/0/rank");
    EXPECT_FALSE(harness->findByText("星辰电竞"));
    EXPECT_TRUE(harness->find<ErrorView>([](const ErrorView& v) { return testsupport::ScreenHarness::isVisible(v); }));
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
