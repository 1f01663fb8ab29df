/*
 * Checks the list of the user's matches: reading one entry, asking the backend for the chosen
 * state, what a tap on a row opens, and what stays on the screen when a read is slow or fails. The
 * list starts with all matches and no segment chosen; each segment then sends its own filter word.
 * Several tests let the backend put that word into the team name, so a row's title tells which
 * request it came from. Replies held by a gate are let go late to see whether rows of another
 * state, or of an earlier read, get through.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "MatchCentreScreenTest.h"
#include "Views/Match/MatchCentreColors.h"
#include "Views/Match/MatchDetailViewController.h"
#include "Views/Match/MatchSpectateViewController.h"
#include "Views/Match/MyMatch.h"
#include "Views/Match/MyMatchesViewController.h"
#include "platform/ui/lists/TableViewCell.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// Only what the tests tell rows apart by can be chosen; the other texts are fixed, so a title
// reads, for example, "狼队 vs 虎队". The keys are the snake form, the camel form is written out in
// the test below.
json myMatch(int64_t id, const std::string& teamA, const std::string& status,
             const std::string& startTime = "2026-12-14 19:00") {
    return {{"id", id},
            {"tournament_name", "周末挑战赛"},
            {"team_a_name", teamA},
            {"team_b_name", "虎队"},
            {"score", "1:0"},
            {"status", status},
            {"start_time", startTime}};
}

TEST(MyMatchTest, ReadsCamelOrSnakeKeysAndWritesItsRow) {
    // Has no score key, and its status and time are empty, so the same entry also serves for the
    // check that the subtitle is just "T".
    json camel = {{"id", 5},          {"tournamentName", "T"}, {"teamAName", "A"},
                  {"teamBName", "B"}, {"status", ""},          {"startTime", ""}};
    json nullScore = myMatch(1, "狼队", "live");
    nullScore["score"] = nullptr;
    json withoutTime = myMatch(1, "狼队", "live");
    withoutTime.erase("start_time");
    json idAsText = myMatch(1, "狼队", "live");
    idAsText["id"] = "1";
    struct Case {
        const char* name;
        json reply;
        bool reads;
    };
    // The score may be missing or null, while a missing start time or an id sent as text makes the
    // entry unreadable.
    const Case cases[] = {
        {"snake keys", myMatch(1, "狼队", "live"), true},
        {"camel keys without a score", camel, true},
        {"a null score", nullScore, true},
        {"no start time", withoutTime, false},
        {"the id as text", idAsText, false},
    };
    for (const Case& c : cases) EXPECT_EQ(readReply(c.reply, MyMatches::readMyMatch).has_value(), c.reads) << c.name;

    auto read = readReply(camel, MyMatches::readMyMatch);
    // Ends the test if nothing was read, because the lines below look into the value.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->titleText(), "A vs B");
    EXPECT_EQ(read->subtitleText(), "T") << "empty texts leave no separators behind";
}

class MyMatchesTest : public MatchCentreScreenTest {
protected:
    void openScreen() { open(std::make_shared<MyMatchesViewController>(), "/match/my"); }
    std::string lastTarget() {
        const auto sent = backend().requests("GET", "/match/my");
        // Calling back() on an empty vector is undefined, so no request yet gives an empty target,
        // which then fails the comparison in the test.
        return sent.empty() ? "" : sent.back().target;
    }
    // Takes the first text of each row, which is the title. at() throws for a row without texts.
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (const auto& row : rows(table())) shown.push_back(row.at(0));
        return shown;
    }
};

TEST_F(MyMatchesTest, AllFirstThenEachStateAsksForItsWord) {
    // Answers with the filter word as the name of team A: a request with filter=live gives the row
    // "live vs 虎队". A request without a filter would show up as "?".
    backend().on("GET", "/match/my", [](const testsupport::RecordedRequest& request) {
        return MockReply::envelope(json::array({myMatch(1, request.queryValue("filter").value_or("?"), "finished")}));
    });
    openScreen();
    EXPECT_EQ(navigation->topViewController()->title(), "我的赛事");
    EXPECT_EQ(lastTarget(), "/api/v1/match/my?filter=all");
    // The control has segments for the three states only. The list of all matches is where the
    // screen starts, not a segment to return to.
    EXPECT_EQ(harness->find<ui::SegmentedControl>()->selectedSegmentIndex(), ui::SegmentedControl::noSegment);
    EXPECT_EQ(titles(), (std::vector<std::string>{"all vs 虎队"}));
    struct Case {
        int segment;
        const char* filter;
    };
    // Begins with segment 1 and goes back to 0, so the word can't come out right merely by
    // following the order of the taps.
    const Case cases[] = {{1, "finished"}, {0, "live"}, {2, "upcoming"}};
    std::size_t count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        tapSegment(c.segment);
        // Counts on from the opening request, so the rows are compared only after the request of
        // this tap was received.
        waitForRequests("GET", "/match/my", ++count);
        EXPECT_EQ(lastTarget(), std::string("/api/v1/match/my?filter=") + c.filter);
        EXPECT_EQ(titles(), (std::vector<std::string>{std::string(c.filter) + " vs 虎队"}));
    }
}

TEST_F(MyMatchesTest, StatesReadInWordsAndOnlyExactlyLiveIsRedAndOpensSpectating) {
    // Four statuses: two known words, "Live" with a capital, which must not be taken for "live",
    // and an empty one. The last two also have no start time.
    backend().on("GET", "/match/my",
                 MockReply::envelope(json::array({myMatch(11, "夜行者", "live"), myMatch(12, "狼队", "finished"),
                                                  myMatch(13, "雷霆", "Live", ""), myMatch(14, "星辰", "", "")})));
    // The screens opened by a tap are answered with a 404, as only the choice of screen matters
    // here and not what it shows.
    backend().on("GET", "/match/{id}", MockReply::envelope(nullptr, 404, "比赛不存在", 404));
    backend().on("GET", "/match/{id}/spectate", MockReply::envelope(nullptr, 404, "比赛不存在", 404));
    openScreen();
    struct Case {
        std::vector<std::string> texts;
        bool red;
        const char* path;
    };
    // An unknown status reads 未知状态 and an empty one is left out, as is an empty time, each without
    // a separator left over: the last row keeps only the name of the tournament.
    const Case cases[] = {
        {{"夜行者 vs 虎队", "周末挑战赛 · 进行中 · 2026-12-14 19:00"}, true, "/match/11/spectate"},
        {{"狼队 vs 虎队", "周末挑战赛 · 已结束 · 2026-12-14 19:00"}, false, "/match/12"},
        {{"雷霆 vs 虎队", "周末挑战赛 · 未知状态"}, false, "/match/13"},
        {{"星辰 vs 虎队", "周末挑战赛"}, false, "/match/14"},
    };
    harness->expectLegibleLayout("my-matches");
    EXPECT_TRUE(harness->snapshot("match/my-matches.png"));
    for (int row = 0; row < 4; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.texts[0]);
        EXPECT_EQ(rowTexts(table(), row), c.texts);
        auto cell = table().cellForRowAt({0, row});
        ASSERT_TRUE(cell);
        // The red belongs to the detail line alone, and goes with the same exact match on "live"
        // that decides which screen opens.
        EXPECT_EQ(cell->detailTextLabel()->textColor(), c.red ? MatchCentre::redText() : ui::Color::secondaryLabel());

        ASSERT_TRUE(harness->tap(c.texts[0]));
        harness->advance(0.6);
        // The opened screen has to be the third on the stack, on top of the list, before the top
        // controller is looked at.
        ASSERT_EQ(navigation->viewControllers().size(), 3u);
        ui::ViewController* opened = navigation->topViewController();
        if (c.red) {
            auto* spectate = dynamic_cast<MatchSpectateViewController*>(opened);
            ASSERT_TRUE(spectate);
            // The id comes from the tapped row, the first one, which was built with 11.
            EXPECT_EQ(spectate->matchId, 11);
        } else {
            auto* detail = dynamic_cast<MatchDetailViewController*>(opened);
            ASSERT_TRUE(detail);
        }
        harness->waitUntil([&] {
            for (const auto& request : backend().requests())
                if (request.path == c.path) return true;
            return false;
        });
        // The list reads again when it is shown again. The same reply is served each time, so the
        // rows that the next pass taps are unchanged.
        navigation->popViewController(false);
        harness->advance(0.1);
    }
}

TEST_F(MyMatchesTest, AFailedStateShowsNoRowsOfTheOneLeftAndSaysItFailed) {
    auto left = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/match/my", [left](const testsupport::RecordedRequest& request) {
        const std::string filter = request.queryValue("filter").value_or("?");
        // The second entry has nothing but an id, and that fails the whole reply: the good first
        // entry is not shown either.
        if (filter == "finished") return MockReply::envelope(json::array({myMatch(1, "x", "finished"), {{"id", 2}}}));
        MockReply reply = MockReply::envelope(json::array({myMatch(1, filter, "live")}));
        // Only the reply for "live" is held, so it can arrive after the answer for the state
        // chosen next.
        if (filter == "live") reply.heldUntil(left);
        return reply;
    });
    openScreen();
    // Taken while the rows are showing, so the same list can be asked for its row count once the
    // failure is in its place.
    ui::TableView& list = table();
    tapSegment(1);
    waitForRequests("GET", "/match/my", 2);
    ASSERT_TRUE(harness->waitUntil([&] { return harness->shows("数据解析失败: 数据格式不正确"); }))
        << "the list's place says the load failed";
    EXPECT_EQ(list.numberOfRows(0), 0) << "the rows of 全部 do not pass for 已结束";
    EXPECT_FALSE(harness->findByText("all vs 虎队"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->findByText("暂无赛事"));

    // Both taps happen before either answer: the request for "live" is the third and gets held,
    // the one for "upcoming" is the fourth and is answered at once.
    tapSegment(0);
    tapSegment(2);
    waitForRequests("GET", "/match/my", 4);
    ASSERT_TRUE(harness->waitUntil([&] { return titles() == std::vector<std::string>{"upcoming vs 虎队"}; }));
    left->open();
    // Waits until the released reply has come through. Looking sooner would find the right rows
    // without proving that the late ones were dropped.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_EQ(titles(), (std::vector<std::string>{"upcoming vs 虎队"})) << "the slower reply of 进行中 is dropped";
}

// Back from a match, the state chosen is read again, quietly: its rows stay until the answer
// replaces them, and a failure keeps them without a word.
TEST_F(MyMatchesTest, ShownAgainTheStateChosenIsReadAgainQuietly) {
    auto again = std::make_shared<testsupport::MockGate>();
    backend().on(
        "GET", "/match/my",
        std::vector<MockReply>{MockReply::envelope(json::array({myMatch(1, "狼队", "finished")})),
                               MockReply::envelope(json::array({myMatch(1, "狼队", "finished")})),
                               MockReply::envelope(json::array({myMatch(2, "雷霆", "finished")})).heldUntil(again),
                               MockReply::envelope(nullptr, 500, "服务器开小差")});
    backend().on("GET", "/match/{id}", MockReply::envelope(nullptr, 404, "比赛不存在", 404));
    openScreen();
    tapSegment(1);
    waitForRequests("GET", "/match/my", 2);
    ASSERT_TRUE(harness->waitUntil([&] { return titles() == std::vector<std::string>{"狼队 vs 虎队"}; }));

    ASSERT_TRUE(harness->tap("狼队 vs 虎队"));
    harness->advance(0.6);
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    navigation->popViewController(false);
    harness->advance(0.5);
    // Makes sure that the new read is really under way, so the old rows below are seen during it
    // and not before it.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(lastTarget(), "/api/v1/match/my?filter=finished") << "the state chosen";
    EXPECT_EQ(titles(), (std::vector<std::string>{"狼队 vs 虎队"})) << "the rows stay while they are read again";
    again->open();
    ASSERT_TRUE(harness->waitUntil([&] { return titles() == std::vector<std::string>{"雷霆 vs 虎队"}; }));

    // Any covering screen will do; a plain one sends no request of its own.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/match/my", 4);
    // Lets the failed reply reach the list, since the checks after it look for rows that stay and
    // messages that do not come.
    settle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"雷霆 vs 虎队"})) << "a failed read keeps the rows";
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->shows("重试"));
}

} // namespace
