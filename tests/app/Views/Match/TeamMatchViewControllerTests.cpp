/*
 * Drives the screen that lists recruiting teams against a mock backend, and checks on its own the
 * model whose text fills the rows. The plain tests decode one record from JSON text and compare
 * its detail line. The screen tests register replies, open the screen, which sends its first
 * request by itself, and then tap segments, pull or retry. They compare the game word of the last
 * request with the names in the rows, so that a list shown under the wrong game is noticed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Views/Match/MatchTeam.h"
#include "Views/Match/TeamMatchViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The member count of 5 and the position 打野 are fixed, so the detail line of such a team ends in
// "招募: 打野".
json recruiting(int64_t id, const std::string& name, const std::string& game, double winRate) {
    return {{"id", id},           {"name", name},           {"gameName", game},      {"memberCount", 5},
            {"winRate", winRate}, {"status", "recruiting"}, {"needPosition", "打野"}};
}

// The value is dumped to text and decoded from there, so a missing key or a wrong type is refused
// by the decoder and comes back as an empty result.
Decoded<TeamMatch::MatchTeam> read(const json& value) {
    return decodeJson<TeamMatch::MatchTeam>(value.dump(), TeamMatch::readMatchTeam, DecodeOptions::api());
}

TEST(MatchTeamTest, ReadsCamelOrSnakeKeysAndWritesItsLine) {
    auto snake = read({{"id", 3},
                       {"name", "风之旅团"},
                       {"game_name", "DOTA2"},
                       {"member_count", 4},
                       {"win_rate", 0.657},
                       {"status", "full"},
                       {"need_position", nullptr}});
    ASSERT_TRUE(snake);
    EXPECT_EQ(snake->gameName, "DOTA2");
    EXPECT_EQ(snake->memberCount, 4);
    EXPECT_FALSE(snake->needPosition);
    EXPECT_EQ(snake->detailText(), "DOTA2 · 4人 · 胜率65%");
    // The game is required under one of its two spellings, and an id sent as the text "1" is not
    // turned into a number. Either fault refuses the whole record.
    json withoutGame = recruiting(1, "a", "b", 0.5);
    withoutGame.erase("gameName");
    json idAsText = recruiting(1, "a", "b", 0.5);
    idAsText["id"] = "1";
    EXPECT_FALSE(read(withoutGame));
    EXPECT_FALSE(read(idAsText));

    struct Case {
        double winRate;
        std::optional<std::string> position;
        const char* line;
    };
    // The rates pin down how the percentage is cut: 0.999 must give 99, yet 0.29 must give 29
    // although its product is 28.999999999999996, so neither rounding nor a bare cast of the
    // product passes all the rows. NaN becomes two dashes. An empty position keeps its label, and
    // only an absent one drops it.
    const Case cases[] = {
        {0, std::nullopt, "英雄联盟 · 5人 · 胜率0%"},
        {0.5, std::nullopt, "英雄联盟 · 5人 · 胜率50%"},
        {0.29, std::nullopt, "英雄联盟 · 5人 · 胜率29%"}, // 0.29 × 100 lies just below 29
        {0.657, std::nullopt, "英雄联盟 · 5人 · 胜率65%"},
        {0.999, "辅助", "英雄联盟 · 5人 · 胜率99% · 招募: 辅助"},
        {1.0, "", "英雄联盟 · 5人 · 胜率100% · 招募: "},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, "英雄联盟 · 5人 · 胜率--%"},
        {1e300, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        TeamMatch::MatchTeam team;
        team.gameName = "英雄联盟";
        team.memberCount = 5;
        team.winRate = c.winRate;
        team.needPosition = c.position;
        if (c.line) EXPECT_EQ(team.detailText(), c.line) << c.winRate;
        else EXPECT_FALSE(team.detailText().empty()) << "a huge rate is written, not a failure";
    }
}

// The screen pushed on a tab's stack, as whoever constructs it would.
class TeamMatchTest : public testsupport::FeedScreenTest {
protected:
    // The backend's replies must be registered before this, because the screen asks for its list
    // as soon as it is shown. The empty controller underneath makes the stack two deep, which the
    // check after a row tap counts on.
    void open() {
        showInTab(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<TeamMatchViewController>(), false);
        harness->advance(0.1);
        waitForRequests("GET", "/team/match", 1);
    }
    ui::TableView& table() const { return *harness->find<ui::TableView>(); }
    // Taps segment `index` of the segmented control, where its title is drawn.
    void tapSegment(int index) {
        auto* control = harness->find<ui::SegmentedControl>();
        ASSERT_TRUE(control);
        // The segment's rectangle is relative to the control while the tap takes window
        // coordinates, so the control's origin is added to the segment's middle.
        const core::Rect segment = control->segmentRect(index);
        const core::Rect frame = ScreenHarness::frameInWindow(*control);
        ASSERT_TRUE(harness->tapAt({frame.minX() + segment.midX(), frame.minY() + segment.midY()}));
        harness->advance(0.1);
    }

    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (int row = 0; row < table().numberOfRows(0); ++row) shown.push_back(rowTexts(table(), row).at(0));
        return shown;
    }
    // An empty string stands both for no request and for a request without a game, so comparing it
    // with a real word fails in either case.
    std::string lastGame() {
        const auto sent = backend().requests("GET", "/team/match");
        return sent.empty() ? "" : sent.back().queryValue("game").value_or("");
    }
};

TEST_F(TeamMatchTest, EachGameSendsItsWordAndReplacesTheList) {
    // The team is named after the game asked for, so a row tells which request filled it. A
    // request without the game would show as "?战队".
    backend().on("GET", "/team/match", [](const testsupport::RecordedRequest& request) {
        const std::string game = request.queryValue("game").value_or("?");
        return MockReply::envelope(json::array({recruiting(1, game + "战队", "英雄联盟", 0.65)}));
    });
    open();
    EXPECT_EQ(navigation->topViewController()->title(), "战队匹配");
    EXPECT_EQ(lastGame(), "all");
    EXPECT_EQ(rowTexts(table(), 0), (std::vector<std::string>{"all战队", "英雄联盟 · 5人 · 胜率65% · 招募: 打野"}));
    struct Case {
        const char* title;
        const char* game;
    };
    const Case cases[] = {
        {"王者荣耀", "honor"}, {"英雄联盟", "lol"}, {"DOTA2", "dota2"}, {"绝地求生", "pubg"}, {"全部", "all"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        // The taps begin at segment 1, because 全部 is already chosen on opening, and wrap round to
        // it at the end: i = 4 gives (4 + 1) % 5 = 0. Opening made the first request, so tap i is
        // request i + 2.
        tapSegment(static_cast<int>((i + 1) % std::size(cases)));
        waitForRequests("GET", "/team/match", i + 2);
        EXPECT_EQ(lastGame(), cases[i].game);
        EXPECT_EQ(names(), (std::vector<std::string>{std::string(cases[i].game) + "战队"}));
    }

    ASSERT_TRUE(harness->tap("all战队"));
    harness->advance(0.1);
    EXPECT_TRUE(toastShows("「all战队」队伍详情开发中"));
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a tap opens nothing";
}

TEST_F(TeamMatchTest, AFailedPullKeepsTheGamesRowsAndAFailedGameShowsNoneOfAnother) {
    // The replies are used up in this order: opening, pull, choice of DOTA2, retry. The first is a
    // bare array and not an envelope, and the screen must read both forms.
    backend().on("GET", "/team/match",
                 std::vector<MockReply>{
                     MockReply::json(json::array(
                         {recruiting(1, "雷霆战队", "王者荣耀", 0.7), recruiting(2, "星辰电竞", "英雄联盟", 0.55)})),
                     MockReply::envelope(nullptr, 500, "服务异常"),
                     MockReply::json(json::array({recruiting(3, "x", "y", 0.1), {{"id", 4}, {"name", "缺游戏"}}})),
                     MockReply::json(json::array())});
    open();
    EXPECT_EQ(names(), (std::vector<std::string>{"雷霆战队", "星辰电竞"}));
    harness->expectLegibleLayout("team-match");
    EXPECT_TRUE(harness->snapshot("team/team-match.png"));

    harness->pullToRefresh(table());
    waitForRequests("GET", "/team/match", 2);
    ASSERT_TRUE(harness->waitUntil([&] { return toastShows("服务异常"); })) << "a failed pull says so";
    EXPECT_EQ(names(), (std::vector<std::string>{"雷霆战队", "星辰电竞"})) << "the same game's rows stay";
    EXPECT_FALSE(table().refreshControl()->isRefreshing());

    harness->advance(3);
    // The reference is taken while the list is on screen, because table() searches again on each
    // call and dereferences what it finds without a check.
    ui::TableView& list = table();
    tapSegment(3);
    waitForRequests("GET", "/team/match", 3);
    EXPECT_EQ(lastGame(), "dota2");
    // The record without a game refuses the whole reply, so the complete team "x" beside it is not
    // shown either.
    ASSERT_TRUE(harness->waitUntil([&] { return harness->shows("数据解析失败: 数据格式不正确"); }))
        << "the list's place says the load failed";
    EXPECT_EQ(list.numberOfRows(0), 0) << "no row of 全部 passes for DOTA2's";
    EXPECT_FALSE(harness->findByText("雷霆战队"));
    EXPECT_TRUE(harness->shows("重试"));
    harness->advance(3);
    ASSERT_TRUE(harness->tap("重试"));
    waitForRequests("GET", "/team/match", 4);
    EXPECT_EQ(lastGame(), "dota2");
    ASSERT_TRUE(harness->waitUntil([&] { return harness->findByText("暂无招募中的战队") != nullptr; }))
        << "an empty reply says so";
}

TEST_F(TeamMatchTest, OnlyTheLastChosenGameCounts) {
    // Only the honor reply waits for this gate. The lol reply, asked for later, can therefore
    // arrive first, which is the overtaking this test needs.
    auto earlier = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/team/match", [earlier](const testsupport::RecordedRequest& request) {
        const std::string game = request.queryValue("game").value_or("?");
        MockReply reply = MockReply::json(json::array({recruiting(1, game + "战队", "g", 0.5)}));
        if (game == "honor") reply.heldUntil(earlier);
        return reply;
    });
    open();
    tapSegment(1);
    tapSegment(2);
    waitForRequests("GET", "/team/match", 3);
    ASSERT_TRUE(harness->waitUntil([&] { return names() == std::vector<std::string>{"lol战队"}; }));
    earlier->open();
    // Without this wait the check below could pass merely because the held reply had not arrived
    // yet.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_EQ(names(), (std::vector<std::string>{"lol战队"})) << "the slower reply of an earlier choice is dropped";
}

} // namespace
