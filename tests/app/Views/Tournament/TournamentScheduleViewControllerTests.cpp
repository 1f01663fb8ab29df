/*
 * Tests the match record and the schedule screen that shows it. The record tests feed JSON
 * straight to the reader and compare the texts it yields. The screen tests script the replies of
 * the matches route first, open the screen, and then tap segments, cards or go back, while they
 * count requests to know when to look. Because request counts run over the whole test, a wait
 * names the total so far and not the number since the last step. Gates hold chosen replies back so
 * that late and repeated answers can be checked in a fixed order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "EsportsScreenTest.h"
#include "Navigation/Screens/Tournament.h"
#include "Views/Tournament/ScheduleMatch.h"
#include "Views/Tournament/TournamentScheduleViewController.h"
#include "Views/Tournament/WatchMatchViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/MockBackend.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Marks a score whose key is to be left out of the record altogether. A nullptr would not do,
// because it becomes a JSON null, and the tests tell the two apart.
const json noScore = json::value_t::discarded;

// Builds one match as the server sends it. The defaults give a group match at 2 to 1, so a test
// names just the fields it is about; pass noScore to drop a score.
json scheduled(int64_t id, const std::string& teamA, const std::string& teamB, const std::string& status,
               const json& scoreA = 2, const json& scoreB = 1, const std::string& round = "group",
               const std::string& startTime = "2026-12-14 19:00") {
    json match = {{"id", id},        {"round", round},          {"team_a", teamA},
                  {"team_b", teamB}, {"start_time", startTime}, {"status", status}};
    // A discarded value is not valid content for a JSON object, so the key is not written at all.
    if (!scoreA.is_discarded()) match["score_a"] = scoreA;
    if (!scoreB.is_discarded()) match["score_b"] = scoreB;
    return match;
}

TEST(ScheduleMatchTest, ScoresAreHyphensWhenNotKnownAndTheRecordReadsOrFailsWhole) {
    struct Case {
        const char* name;
        json reply;
        const char* score; // nullptr: does not read
    };
    json withoutStatus = scheduled(1, "a", "b", "live");
    // Starts from a record that reads well and spoils one field, so a failure to read can have no
    // other cause.
    withoutStatus.erase("status");
    json idAsText = scheduled(1, "a", "b", "live");
    idAsText["id"] = "1";
    // Each side of the score is judged by itself: -2 and 0 give "- : 0", so a negative number
    // counts as unknown while 0 is a real score. A missing or mistyped required field is different
    // and makes the whole record fail.
    const Case cases[] = {
        {"both scores", scheduled(1, "a", "b", "live", 2, 1), "2 : 1"},
        {"no scores", scheduled(1, "a", "b", "live", noScore, noScore), "- : -"},
        {"null scores", scheduled(1, "a", "b", "live", nullptr, nullptr), "- : -"},
        {"only the left", scheduled(1, "a", "b", "live", 3, noScore), "3 : -"},
        {"below 0: not known yet", scheduled(1, "a", "b", "live", -2, 0), "- : 0"},
        {"the right below 0", scheduled(1, "a", "b", "live", 1, -1), "1 : -"},
        {"no status", withoutStatus, nullptr},
        {"the id as text", idAsText, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded<TournamentSchedule::Match> match = readAsReply(c.reply, TournamentSchedule::readMatch);
        // Checks both directions at once: records with an expected score must read, and those with
        // nullptr must not.
        ASSERT_EQ(match.has_value(), c.score != nullptr);
        if (match) {
            EXPECT_EQ(match->scoreText(), c.score);
        }
    }
}

TEST(ScheduleMatchTest, RoundsReadAsWords) {
    struct Case {
        const char* round;
        const char* text;
    };
    // Three exact keys have a translation. Anything else passes through unchanged, including
    // "Final" with a capital letter, a round already in words and the empty string.
    const Case cases[] = {{"group", "小组赛"}, {"knockout", "淘汰赛"}, {"final", "决赛"},
                          {"Final", "Final"},  {"表演赛", "表演赛"},   {"", ""}};
    for (const Case& c : cases) {
        TournamentSchedule::Match match;
        match.round = c.round;
        EXPECT_EQ(match.roundText(), c.text) << "'" << c.round << "'";
    }
}

// The status dots inside `view`: its 8-point squares.
void collectDots(const ui::View& view, std::vector<const ui::View*>& dots) {
    // Size is the sole mark of a dot here, so another view of 8 by 8 points in a card would be
    // collected too and upset the count of one that the card test asserts. Hidden views are
    // collected as well.
    if (view.frame().size.width == 8 && view.frame().size.height == 8) dots.push_back(&view);
    for (const auto& child : view.subviews()) collectDots(*child, dots);
}

// Opens the schedule on the mock back end and reads it back as the user sees it. The request
// helpers use the route pattern with {id}, so they count matches requests for any tournament
// together.
class TournamentScheduleTest : public EsportsScreenTest {
protected:
    // `requests` is the total for the whole test, so a second screen opened in the same test
    // passes 2, not 1.
    void open(std::shared_ptr<ui::ViewController> screen, std::size_t requests = 1) {
        push(std::move(screen));
        waitForRequests("GET", "/tournaments/{id}/matches", requests);
    }
    // The schedule's table, shown or hidden.
    ui::TableView& table() const {
        // Walks the root view's direct children itself, so the table is found while it is hidden
        // and tableShows can report that. A table nested deeper in the view would not be found.
        for (const auto& child : navigation->topViewController()->view()->subviews())
            if (auto* list = dynamic_cast<ui::TableView*>(child.get())) return *list;
        throw std::logic_error("the schedule has no table");
    }
    // A failed assertion in here ends this helper and not the test that called it.
    void tapSegment(int index) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        const core::Rect segment = control->segmentRect(index);
        const core::Rect frame = ScreenHarness::frameInWindow(*control);
        // segmentRect is relative to the control and the tap needs window coordinates, so the
        // control's origin is added. With the control at x 16 and a segment centred on 150, the
        // tap lands at 166.
        ASSERT_TRUE(harness->tapAt({frame.minX() + segment.midX(), frame.minY() + segment.midY()}));
        harness->advance(0.1);
    }
    std::vector<testsupport::RecordedRequest> sent() { return backend().requests("GET", "/tournaments/{id}/matches"); }
    // The target holds the path with its prefix and the query, which is what the round checks
    // need. It is empty when nothing has been sent.
    std::string lastTarget() {
        const auto requests = sent();
        return requests.empty() ? "" : requests.back().target;
    }
    // Both the title and the explanation must be there.
    bool placeholderShows() const { return labelShowing("暂无赛程") && labelShowing("该阶段暂无比赛安排"); }
    bool tableShows() const { return ScreenHarness::isVisible(table()); }
    // The team names of the cards, in order.
    std::vector<std::string> firstTeams() {
        std::vector<std::string> names;
        // Index 0 is the round and index 1 the first team, but a live card has its "🔴 LIVE" text
        // at index 1. Tests that use this therefore show finished or upcoming matches.
        for (int row = 0; row < table().numberOfRows(0); ++row) names.push_back(rowTexts(table(), row).at(1));
        return names;
    }
};

TEST_F(TournamentScheduleTest, EachRoundAsksForItsMatchesOfTheTournament) {
    // One reply serves all the requests below, since this test looks at what is asked and not at
    // what is shown.
    backend().on("GET", "/tournaments/{id}/matches", MockReply::envelope(json::array()));
    open(std::make_shared<TournamentScheduleViewController>());
    EXPECT_EQ(navigation->topViewController()->title(), "赛程安排");
    EXPECT_EQ(lastTarget(), "/api/v1/tournaments/0/matches?round=group") << "an unset tournament is 0";

    // The first schedule is taken away so that the second one is the top screen whose segments are
    // tapped.
    navigation->popViewController(false);
    harness->advance(0.1);
    open(Screens::makeTournamentSchedule(42), 2);
    EXPECT_EQ(lastTarget(), "/api/v1/tournaments/42/matches?round=group") << "opened through the screen list";
    struct Case {
        int segment;
        const char* target;
    };
    // Starts at 1 because the group round is already selected on opening. Coming back to 0 at the
    // end shows that a round seen before is asked for again.
    const Case cases[] = {{1, "/api/v1/tournaments/42/matches?round=knockout"},
                          {2, "/api/v1/tournaments/42/matches?round=final"},
                          {0, "/api/v1/tournaments/42/matches?round=group"}};
    // Two requests have gone out with the two screens; the taps bring the total to 3, 4 and 5.
    std::size_t count = 2;
    for (const Case& c : cases) {
        tapSegment(c.segment);
        waitForRequests("GET", "/tournaments/{id}/matches", ++count);
        EXPECT_EQ(lastTarget(), c.target);
    }
}

TEST_F(TournamentScheduleTest, CardsShowTheMatchAsSentColouredByItsExactStatus) {
    // The four statuses are the two with a colour of their own, "Live" with a capital, and an
    // empty one. The scores range over known, missing, half known and negative, and the times over
    // full, short, empty and free text.
    backend().on("GET", "/tournaments/{id}/matches",
                 MockReply::envelope(json::array({
                     scheduled(1, "狼队", "虎队", "live", 2, 1, "group", "2026-12-14 19:00"),
                     scheduled(2, "夜行者", "星辰", "finished", noScore, noScore, "group", "12-13 20:00"),
                     scheduled(3, "雷霆", "风暴", "Live", 3, noScore, "group", ""),
                     scheduled(4, "火焰", "寒冰", "", -1, 0, "group", "待定"),
                 })));
    open(std::make_shared<TournamentScheduleViewController>());
    ASSERT_EQ(table().numberOfRows(0), 4);
    EXPECT_FALSE(placeholderShows());
    EXPECT_TRUE(harness->snapshot("tournament/schedule.png"));

    struct Case {
        std::vector<std::string> texts;
        ui::Color dot;
        ui::Color score;
    };
    // Row by row the expected texts in the order the card shows them. "Live" gets neither the live
    // text nor the danger colour: the status is compared exactly, so it looks like the unknown
    // status in the last row.
    const Case cases[] = {
        {{"小组赛", "🔴 LIVE", "狼队", "2 : 1", "虎队", "2026-12-14 19:00"}, AppColors::danger(), AppColors::danger()},
        {{"小组赛", "夜行者", "- : -", "星辰", "12-13 20:00"}, AppColors::success(), AppColors::textPrimary()},
        {{"小组赛", "雷霆", "3 : -", "风暴", ""}, AppColors::textTertiary(), AppColors::textSecondary()},
        {{"小组赛", "火焰", "- : 0", "寒冰", "待定"}, AppColors::textTertiary(), AppColors::textSecondary()},
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const Case& c = cases[row];
        EXPECT_EQ(rowTexts(table(), row), c.texts);
        auto cell = table().cellForRowAt({0, row});
        ASSERT_TRUE(cell);
        // The score is counted from the end because the live card has one text more at the front.
        // Six texts give index 3, "2 : 1"; five give index 2, "- : -".
        const ui::Label* score = labelIn(*cell, c.texts[c.texts.size() - 3]);
        ASSERT_TRUE(score);
        EXPECT_EQ(score->textColor(), c.score);
        std::vector<const ui::View*> dots;
        collectDots(*cell, dots);
        // The dot stays in the card even when it is hidden, so one is expected in all four rows,
        // the one without a time included.
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_EQ(dots[0]->backgroundColor(), c.dot);
        EXPECT_EQ(dots[0]->isHidden(), c.texts.back().empty()) << "a dot marks a time, and stands alone with none";
    }
}

TEST_F(TournamentScheduleTest, AnEmptyOrFailedRoundShowsThePlaceholderAndAListBringsTheTableBack) {
    // The replies are used in order, one for each request: the first for opening the screen and
    // the other four for the taps below. Adding or removing a tap shifts all the replies after it.
    backend().on("GET", "/tournaments/{id}/matches",
                 std::vector<MockReply>{
                     MockReply::envelope(json::array()),
                     MockReply::envelope(json::array({scheduled(1, "狼队", "虎队", "finished")})),
                     MockReply::envelope(nullptr, 404, "赛事不存在", 404),
                     MockReply::envelope(json::array({scheduled(2, "雷霆", "风暴", "upcoming")})),
                     MockReply::envelope(json::array({scheduled(3, "a", "b", "live"), {{"id", 4}}})),
                 });
    open(std::make_shared<TournamentScheduleViewController>());
    EXPECT_TRUE(placeholderShows());
    EXPECT_FALSE(tableShows());
    EXPECT_TRUE(harness->snapshot("tournament/schedule-empty.png"));

    struct Case {
        int segment;
        bool placeholder;
        std::vector<std::string> teams;
    };
    const Case cases[] = {
        {1, false, {"狼队"}},
        {2, true, {}},
        {0, false, {"雷霆"}},
        {1, true, {}}, // an unreadable element fails the whole reply
    };
    // Opening the screen made the first request, so the taps wait for totals of 2 to 5.
    std::size_t count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        tapSegment(c.segment);
        waitForRequests("GET", "/tournaments/{id}/matches", ++count);
        // An empty round says so; a failed one says why instead (the missing tournament, a refusal
        // that asking again would not change, with no retry; an unreadable reply with one).
        EXPECT_EQ(placeholderShows() || labelShowing("重试") || buttonTitled("重试") || labelShowing("赛事不存在"),
                  c.placeholder);
        EXPECT_EQ(tableShows(), !c.placeholder);
        // Counted even while the table is hidden: the cards of the round before must be gone, not
        // just covered. After the 404, for example, the one card of the knockout round has to drop
        // to 0 rows.
        EXPECT_EQ(table().numberOfRows(0), static_cast<int>(c.teams.size()));
        if (!c.placeholder) {
            EXPECT_EQ(firstTeams(), c.teams);
        }
    }
    EXPECT_TRUE(harness->toastTexts().empty()) << "nothing names a failure";
}

TEST_F(TournamentScheduleTest, ALiveMatchOpensTheViewerAndOthersAnswerWithANotice) {
    // One card for each way a tap can go, with ids from 31 so that the viewer's id cannot be
    // mistaken for a row number.
    backend().on("GET", "/tournaments/{id}/matches",
                 MockReply::envelope(
                     json::array({scheduled(31, "狼队", "虎队", "live"), scheduled(32, "夜行者", "星辰", "finished"),
                                  scheduled(33, "雷霆", "风暴", "Live"), scheduled(34, "火焰", "寒冰", "")})));
    // What the viewer makes of its match does not matter here. The route exists so that its
    // request gets an answer and can be looked up afterwards.
    backend().on("GET", "/tournaments/matches/{id}", MockReply::envelope(nullptr, 404, "比赛不存在", 404));
    open(std::make_shared<TournamentScheduleViewController>());
    struct Case {
        const char* team;
        const char* notice;
    };
    // "Live" and the empty status both count as not started, since only the exact "live" opens the
    // viewer.
    const Case cases[] = {{"夜行者", "比赛已结束"}, {"雷霆", "比赛尚未开始"}, {"火焰", "比赛尚未开始"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        ASSERT_TRUE(harness->tap(c.team));
        harness->advance(0.1);
        EXPECT_TRUE(toastShows(c.notice));
        // Two means the root and the schedule; an opened viewer would make it three.
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "only a notice";
    }

    ASSERT_TRUE(harness->tap("狼队"));
    harness->advance(0.6);
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    auto* viewer = dynamic_cast<WatchMatchViewController*>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    // The id of the card tapped, handed over before the viewer sends its request.
    EXPECT_EQ(viewer->matchId, 31);
    waitForRequests("GET", "/tournaments/matches/{id}", 1);
    // `path` comes without the /api/v1 prefix that `target` carries.
    EXPECT_EQ(backend().requests("GET", "/tournaments/matches/{id}").at(0).path, "/tournaments/matches/31");
}

// The reply of a round the user has left arrives after the new round's: it is dropped, so the
// cards always belong to the round selected.
TEST_F(TournamentScheduleTest, TheReplyOfARoundLeftIsDropped) {
    auto knockout = std::make_shared<testsupport::MockGate>();
    // The answer is built from the round asked for, so a card's first team tells which request it
    // belongs to: round=final gives "final队".
    backend().on("GET", "/tournaments/{id}/matches", [knockout](const testsupport::RecordedRequest& request) {
        const std::string round = request.queryValue("round").value_or("?");
        MockReply reply = MockReply::envelope(json::array({scheduled(1, round + "队", "b", "finished", 2, 1, round)}));
        // The other rounds answer at once, so this reply is bound to come in last.
        if (round == "knockout") reply.heldUntil(knockout);
        return reply;
    });
    open(std::make_shared<TournamentScheduleViewController>());
    EXPECT_EQ(firstTeams(), (std::vector<std::string>{"group队"}));
    tapSegment(1);
    // Tapped without waiting for the knockout round, whose request is still open when the user
    // leaves it.
    tapSegment(2);
    waitForRequests("GET", "/tournaments/{id}/matches", 3);
    EXPECT_EQ(firstTeams(), (std::vector<std::string>{"final队"}));
    knockout->open();
    // Without this wait the last check would pass simply because the late reply had not arrived
    // yet. The layout after it gives a wrongly accepted reply the chance to change the rows.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_EQ(firstTeams(), (std::vector<std::string>{"final队"})) << "the knockout reply, come last, is dropped";
}

// Back from another screen, the round selected is read again without a word: its cards stay until
// the answer replaces them, and a failure then keeps them.
TEST_F(TournamentScheduleTest, ShownAgainTheRoundIsReadAgainQuietly) {
    auto again = std::make_shared<testsupport::MockGate>();
    // The second and third replies are the same match at 1 to 0 and then 3 to 0, so the score on
    // the card tells which answer is showing. The third is held to leave time to look at the
    // screen during the reload, and the fourth is the failure.
    backend().on("GET", "/tournaments/{id}/matches",
                 std::vector<MockReply>{
                     MockReply::envelope(json::array({scheduled(1, "group队", "b", "finished")})),
                     MockReply::envelope(json::array({scheduled(2, "knockout队", "b", "finished", 1, 0, "knockout")})),
                     MockReply::envelope(json::array({scheduled(2, "knockout队", "b", "finished", 3, 0, "knockout")}))
                         .heldUntil(again),
                     MockReply::envelope(nullptr, 500, "服务器开小差"),
                 });
    open(Screens::makeTournamentSchedule(42));
    tapSegment(1);
    waitForRequests("GET", "/tournaments/{id}/matches", 2);
    // The request count says that the question went out, not that its answer is on screen, so the
    // cards themselves are awaited.
    ASSERT_TRUE(harness->waitUntil([&] { return firstTeams() == std::vector<std::string>{"knockout队"}; }));

    // A plain screen pushed on top and popped again makes the schedule disappear and reappear,
    // which is what sets off the new read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // Once the reply is being held, the third request is known to be out and unanswered, and the
    // checks below see the screen in the middle of its reload.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(lastTarget(), "/api/v1/tournaments/42/matches?round=knockout") << "the round selected";
    EXPECT_TRUE(labelShowing("1 : 0")) << "the cards stay while they are read again";
    again->open();
    ASSERT_TRUE(harness->waitUntil([&] {
        harness->layout();
        return labelShowing("3 : 0") != nullptr;
    }));

    // The same round trip again, this time for the reply that fails.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/tournaments/{id}/matches", 4);
    // The checks below expect nothing to change, so the failed answer must have been dealt with
    // first; otherwise they would look too early and prove nothing.
    settle();
    EXPECT_EQ(firstTeams(), (std::vector<std::string>{"knockout队"})) << "a failure keeps the round's cards";
    EXPECT_TRUE(tableShows());
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
