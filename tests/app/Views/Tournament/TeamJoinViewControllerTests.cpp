/*
 * Drives the tournament sign-up screen over a mock back end: choosing a listed team, searching for
 * one, or filling in a form for a new one, with the same submit button for all. A choice leads to
 * a join request; the form leads first to a create request, whose answered id the join then
 * carries. The list reply is registered before the screen is shown, as the screen loads the list
 * by itself. Where a test proves that something was not sent, it waits for a toast or lets pending
 * work settle before counting requests.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EsportsScreenTest.h"
#include "Views/Common/Toast.h"
#include "Views/Tournament/ExistingTeam.h"
#include "Views/Tournament/TeamJoinViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableView.h"
#include "support/MockBackend.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// In this list `members` is a head count, not the array the team page gets. The defaults show as
// 3/5人 · 战绩: 10胜2负.
json team(int64_t id, const std::string& name, int members = 3, int maxMembers = 5) {
    return {{"id", id},   {"name", name}, {"logo", nullptr}, {"members", members}, {"max_members", maxMembers},
            {"wins", 10}, {"losses", 2}};
}

// Tests rely on the order: row 1 is team 12, which is full at 5 of 5, row 2 has no name, and row 4
// is the one reached by scrolling.
json fiveTeams() {
    return json::array(
        {team(11, "雷霆战队"), team(12, "星辰电竞", 5, 5), team(13, ""), team(14, "风之旅团"), team(15, "夜行者")});
}

class TeamJoinTest : public EsportsScreenTest {
protected:
    // The tournament's id is set before the push because the first list request already carries
    // it.
    void open(MockReply teams, int64_t tournamentId = 5) {
        backend().on("GET", "/teams", std::move(teams));
        auto screen = std::make_shared<TeamJoinViewController>();
        screen->tournamentId = tournamentId;
        push(screen);
        waitForRequests("GET", "/teams", 1);
    }
    // For use while a list is up. A failed load shows none, so the test of that asks the harness
    // itself.
    ui::TableView& teams() const { return *harness->find<ui::TableView>(); }
    ui::TextField* field(const std::string& placeholder) const {
        return harness->find<ui::TextField>(
            [&](const ui::TextField& candidate) { return candidate.placeholder() == placeholder; });
    }
    // Selects the second segment, the create form, and sends the change event by hand, since the
    // index is set in code and not by a tap.
    void createMode() {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(1);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // Typing one letter puts the field in editing; replacing the whole text after that works for
    // an empty `text` too and clears what an earlier case left. A failed ASSERT ends this helper
    // alone, and the test that called it goes on.
    void fill(const std::string& placeholder, const std::string& text) {
        ui::TextField* input = field(placeholder);
        ASSERT_TRUE(input);
        ASSERT_TRUE(harness->typeText(input, "x"));
        harness->replaceText(text);
    }
    // Scrolls the row in and lays out before asking for its cell, then lays out again after the
    // tap so that the changed button text can be read.
    void choose(int row) {
        teams().scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = teams().cellForRowAt({0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(harness->tap(cell.get()));
        harness->layout();
    }
    // Does not wait for an answer: callers wait for a toast or a request, and some tap again at
    // once.
    void submit() {
        ASSERT_TRUE(harness->tap("确认报名"));
        harness->layout();
    }
    // A path may hold {id} for any value, so joins of different tournaments are counted together.
    std::size_t requestsOf(const char* method, const char* path) { return backend().requests(method, path).size(); }
};

TEST_F(TeamJoinTest, ListsTheTournamentsTeamsInAListThatScrollsAndShowsTheChoice) {
    open(MockReply::envelope(fiveTeams()), 42);
    EXPECT_EQ(navigation->topViewController()->title(), "报名参赛");
    EXPECT_EQ(backend().requests("GET", "/teams").back().queryValue("tournament_id"), "42");
    ASSERT_EQ(teams().numberOfRows(0), 5);
    EXPECT_EQ(rowTexts(teams(), 0), (std::vector<std::string>{"雷", "雷霆战队", "3/5人 · 战绩: 10胜2负", "选择"}));
    EXPECT_EQ(rowTexts(teams(), 2), (std::vector<std::string>{"?", "未命名战队", "3/5人 · 战绩: 10胜2负", "选择"}))
        << "an empty name: the \"?\" logo, and the row still says what it is";
    EXPECT_TRUE(teams().isScrollEnabled());
    choose(4);
    EXPECT_EQ(rowTexts(teams(), 4).back(), "已选择") << "the fifth row is reached and shows the choice";
    teams().scrollToRow({0, 0}, ui::TableViewScrollPosition::None, false);
    choose(1);
    EXPECT_EQ(rowTexts(teams(), 1).back(), "已选择");
    EXPECT_EQ(rowTexts(teams(), 0).back(), "选择");
    EXPECT_TRUE(harness->snapshot("tournament/team-join.png"));

    // A full team is chosen and sent like any other.
    backend().on("POST", "/tournaments/{id}/join", MockReply::envelope(nullptr));
    submit();
    waitForRequests("POST", "/tournaments/{id}/join", 1);
    const auto join = backend().requests("POST", "/tournaments/{id}/join").back();
    EXPECT_EQ(join.path, "/tournaments/42/join");
    EXPECT_EQ(join.json(), (json{{"team_id", 12}, {"tournament_id", 42}}));
    EXPECT_TRUE(waitForToast("报名成功！"));
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the screen leaves";
}

TEST_F(TeamJoinTest, SearchTextsGoAsOneQueryItemAndAnEmptyOneReloadsTheTournamentsTeams) {
    open(MockReply::envelope(fiveTeams()));
    struct Case {
        const char* text;
        std::optional<std::string> search;
    };
    // The signs & # ? and = have a meaning in a query, so an unescaped a&b would arrive as a
    // search for a and a second item b. Two spaces are a search as well; an empty text is none.
    const Case cases[] = {
        {"a&b", "a&b"}, {"雷霆 战队", "雷霆 战队"}, {"#1?x=2", "#1?x=2"}, {"  ", "  "}, {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so that the request awaited and read is this case's own.
        backend().clearRequests();
        backend().on("GET", "/teams", MockReply::envelope(json::array({team(21, "搜到的队")})));
        ui::TextField* search = field("输入战队名称或ID搜索");
        ASSERT_TRUE(harness->typeText(search, "x"));
        harness->replaceText(c.text);
        ASSERT_TRUE(harness->tap("搜索"));
        waitForRequests("GET", "/teams", 1);
        const auto request = backend().requests("GET", "/teams").back();
        EXPECT_EQ(request.queryValue("search"), c.search);
        EXPECT_EQ(request.queryValue("tournament_id"), c.search ? std::nullopt : std::optional<std::string>("5"));
        EXPECT_EQ(rowTexts(teams(), 0).at(1), "搜到的队");
    }

    // The list now holds the one team of the last case, which is how the row count below shows
    // that it was kept.
    backend().on("GET", "/teams", MockReply::envelope(nullptr, 500, "服务器维护中"));
    ASSERT_TRUE(harness->typeText(field("输入战队名称或ID搜索"), "雷"));
    ASSERT_TRUE(harness->tap("搜索"));
    EXPECT_TRUE(waitForToast("搜索失败"));
    EXPECT_EQ(teams().numberOfRows(0), 1) << "the list stays";
}

TEST_F(TeamJoinTest, JoiningWithoutAChoiceSendsNothingAndAFailedLoadListsNone) {
    // The second entry has nothing but an id. The list is refused as a whole rather than shown
    // with its one good team.
    open(MockReply::envelope(json::array({team(11, "雷霆战队"), json{{"id", 12}}})));
    EXPECT_FALSE(harness->find<ui::TableView>()) << "one bad team fails the list";
    EXPECT_TRUE(harness->shows("数据解析失败: 数据格式不正确")) << "its place says why";
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_TRUE(harness->toastTexts().empty());
    submit();
    EXPECT_TRUE(waitForToast("请选择一个战队"));
    EXPECT_EQ(requestsOf("POST", "/tournaments/{id}/join"), 0u);
}

TEST_F(TeamJoinTest, CreateChecksTheNameThenTheMemberCount) {
    open(MockReply::envelope(json::array()));
    createMode();
    backend().on("POST", "/teams/create", MockReply::envelope(77));
    // The join fails on purpose: its message shows that an accepted form got past both checks and
    // through the create request.
    backend().on("POST", "/tournaments/{id}/join", MockReply::envelope(nullptr, 400, "该赛事不在报名期", 400));
    struct Case {
        const char* name;
        const char* count;
        const char* message;     // the refusal, or the join's failure when it went out
        std::optional<int> sent; // the member count sent
    };
    // 雷 is one character though three bytes in UTF-8, so the length is counted in characters. The
    // second case is wrong in both fields and reports the name, which is checked first. The count
    // has to be a whole number above 0 with nothing after it: 5 with a trailing space fails, +5 is
    // read as 5, and 99999999999 is more than a 32-bit int holds (2147483647). Two spaces pass as
    // a name of two characters.
    const Case cases[] = {
        {"雷", "5", "请输入战队名称", std::nullopt},
        {"雷", "x", "请输入战队名称", std::nullopt},
        {"雷霆", "", "请输入有效的成员人数", std::nullopt},
        {"雷霆", "0", "请输入有效的成员人数", std::nullopt},
        {"雷霆", "-3", "请输入有效的成员人数", std::nullopt},
        {"雷霆", "5 ", "请输入有效的成员人数", std::nullopt},
        {"雷霆", "99999999999", "请输入有效的成员人数", std::nullopt},
        {"  ", "+5", "该赛事不在报名期", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.count);
        // Several cases in a row expect the same message, so an old toast left up would pass for
        // the new one.
        Toast::hide();
        fill("输入战队名称 (2-20字符)", c.name);
        fill("输入成员人数", c.count);
        submit();
        EXPECT_TRUE(waitForToast(c.message));
        if (c.sent) {
            waitForRequests("POST", "/tournaments/{id}/join", 1);
            const auto create = backend().requests("POST", "/teams/create").back();
            EXPECT_EQ(create.json(), (json{{"name", c.name}, {"max_members", *c.sent}, {"tournament_id", 5}}))
                << "an untouched description sends none";
        } else {
            // Counts over the cases so far, so a case that sends has to come after the ones that
            // do not.
            EXPECT_EQ(requestsOf("POST", "/teams/create"), 0u);
        }
    }
}

TEST_F(TeamJoinTest, ACreatedTeamIsJoinedOnceAndARetryJoinsItAgain) {
    open(MockReply::envelope(json::array()));
    createMode();
    fill("输入战队名称 (2-20字符)", "夜行者战队");
    fill("输入成员人数", "5");
    // Holding the create reply keeps the first submit unfinished while the button is tapped twice
    // more.
    auto created = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/teams/create", MockReply(MockReply::envelope(301)).heldUntil(created));
    backend().on("POST", "/tournaments/{id}/join", MockReply::envelope(nullptr, 500, "报名服务繁忙"));
    submit();
    waitForRequests("POST", "/teams/create", 1);
    submit();
    submit();
    // Gives a second create time to go out before the count.
    settle();
    EXPECT_EQ(requestsOf("POST", "/teams/create"), 1u);
    created->open();
    waitForRequests("POST", "/tournaments/{id}/join", 1);
    EXPECT_TRUE(waitForToast("报名服务繁忙"));
    EXPECT_EQ(requestsOf("POST", "/teams/create"), 1u) << "repeated taps send one create";
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a failed join stays";

    Toast::hide();
    // The count of joins goes on from the first, so the retry is number 2. Team 301 is remembered
    // from the create that worked, and no new one is asked for.
    backend().on("POST", "/tournaments/{id}/join", MockReply::envelope(nullptr));
    submit();
    waitForRequests("POST", "/tournaments/{id}/join", 2);
    EXPECT_EQ(requestsOf("POST", "/teams/create"), 1u) << "the team made before is joined";
    EXPECT_EQ(backend().requests("POST", "/tournaments/{id}/join").back().json(),
              (json{{"team_id", 301}, {"tournament_id", 5}}));
    EXPECT_TRUE(waitForToast("报名成功！"));
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// After a failed join the user renames the team: the next submit makes the team as now typed and
// joins that one, rather than the one made of the old name.
TEST_F(TeamJoinTest, AFormChangedAfterAFailedJoinMakesTheTeamAsTyped) {
    open(MockReply::envelope(json::array()));
    createMode();
    fill("输入战队名称 (2-20字符)", "夜行者战队");
    fill("输入成员人数", "5");
    // Two ids, so that the join's body tells which team was meant: 301 for the old name, 302 for
    // the new.
    backend().on("POST", "/teams/create", std::vector<MockReply>{MockReply::envelope(301), MockReply::envelope(302)});
    backend().on(
        "POST", "/tournaments/{id}/join",
        std::vector<MockReply>{MockReply::envelope(nullptr, 500, "报名服务繁忙"), MockReply::envelope(nullptr)});
    submit();
    waitForRequests("POST", "/tournaments/{id}/join", 1);
    EXPECT_TRUE(waitForToast("报名服务繁忙"));
    Toast::hide();

    // The count is left at 5; a change of the name is enough to make the remembered team out of
    // date.
    fill("输入战队名称 (2-20字符)", "晨曦战队");
    submit();
    waitForRequests("POST", "/tournaments/{id}/join", 2);
    const auto creates = backend().requests("POST", "/teams/create");
    ASSERT_EQ(creates.size(), 2u) << "the renamed team is made";
    EXPECT_EQ(creates[1].json()["name"], "晨曦战队");
    EXPECT_EQ(backend().requests("POST", "/tournaments/{id}/join").back().json(),
              (json{{"team_id", 302}, {"tournament_id", 5}}));
    EXPECT_TRUE(waitForToast("报名成功！"));
}

TEST_F(TeamJoinTest, TheCreateCardKeepsWhatWasTypedAcrossModes) {
    open(MockReply::envelope(fiveTeams()));
    createMode();
    fill("输入战队名称 (2-20字符)", "夜行者战队");
    EXPECT_TRUE(harness->findByText("介绍你的战队...")) << "a hint in the empty description";
    EXPECT_TRUE(harness->snapshot("tournament/team-join-create.png"));
    auto* control = harness->find<ui::SegmentedControl>();
    control->setSelectedSegmentIndex(0);
    control->sendActions(ui::ControlEvent::ValueChanged);
    createMode();
    EXPECT_EQ(field("输入战队名称 (2-20字符)")->text(), "夜行者战队");
    EXPECT_EQ(requestsOf("GET", "/teams"), 1u) << "switching loads nothing";
}

// Shown again, the list it shows (the tournament's, or the last search's) is read again quietly:
// the choice stays on its team wherever the team now stands, and a failure keeps the list silently.
TEST_F(TeamJoinTest, ShownAgainTheListIsReadAgainAndTheChoiceStays) {
    auto again = std::make_shared<testsupport::MockGate>();
    // Replies go out in the order asked: the first list, the held second reading, a failure, the
    // search. In the second, team 12 has moved from row 1 to row 0, so a choice kept by row would
    // land on team 16.
    backend().on(
        "GET", "/teams",
        std::vector<MockReply>{
            MockReply::envelope(fiveTeams()),
            MockReply::envelope(json::array({team(12, "星辰电竞", 5, 5), team(16, "新来的")})).heldUntil(again),
            MockReply::envelope(nullptr, 500, "服务器开小差"),
            MockReply::envelope(json::array({team(21, "搜到的队")}))});
    auto screen = std::make_shared<TeamJoinViewController>();
    screen->tournamentId = 5;
    push(screen);
    waitForRequests("GET", "/teams", 1);
    choose(1);
    ASSERT_EQ(rowTexts(teams(), 1).back(), "已选择");

    // A blank screen pushed on top and popped again makes the screen appear anew; the half seconds
    // let each transition end.
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    coverAndUncover();
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(teams().numberOfRows(0), 5) << "the list stays while it is read again";
    again->open();
    ASSERT_TRUE(harness->waitUntil([&] { return teams().numberOfRows(0) == 2; }));
    harness->layout();
    EXPECT_EQ(rowTexts(teams(), 0).back(), "已选择") << "the choice follows its team";
    EXPECT_EQ(rowTexts(teams(), 1).back(), "选择");

    coverAndUncover();
    waitForRequests("GET", "/teams", 3);
    // The failure has to be handled before the absence of a toast means anything.
    settle();
    EXPECT_EQ(teams().numberOfRows(0), 2) << "a failed read keeps the list";
    EXPECT_TRUE(harness->toastTexts().empty());

    // Fails so that the screen stays for the search that follows.
    backend().on("POST", "/tournaments/{id}/join", MockReply::envelope(nullptr, 500, "报名服务繁忙"));
    submit();
    waitForRequests("POST", "/tournaments/{id}/join", 1);
    EXPECT_EQ(backend().requests("POST", "/tournaments/{id}/join").back().json(),
              (json{{"team_id", 12}, {"tournament_id", 5}}))
        << "the team chosen, read again";
    EXPECT_TRUE(waitForToast("报名服务繁忙"));

    // After a search, its teams are what is read again.
    ASSERT_TRUE(harness->typeText(field("输入战队名称或ID搜索"), "搜"));
    ASSERT_TRUE(harness->tap("搜索"));
    waitForRequests("GET", "/teams", 4);
    coverAndUncover();
    // Request 5 is the one made on coming back, and it repeats the search instead of returning to
    // the tournament's list.
    waitForRequests("GET", "/teams", 5);
    EXPECT_EQ(backend().requests("GET", "/teams").back().queryValue("search"), "搜");
}

// A sign-up that went through is not sent again: the screen leaves, and where it has no stack to
// leave (shown on its own), a further tap signs up no second time.
TEST_F(TeamJoinTest, ASignUpThatWentThroughIsNotSentAgain) {
    backend().on("GET", "/teams", MockReply::envelope(fiveTeams()));
    auto screen = std::make_shared<TeamJoinViewController>();
    screen->tournamentId = 5;
    // As the root the screen has nothing to pop to, so the submit button stays within reach after
    // success.
    harness->setRoot(screen);
    waitForRequests("GET", "/teams", 1);
    choose(0);
    backend().on("POST", "/tournaments/{id}/join", MockReply::envelope(nullptr));
    submit();
    EXPECT_TRUE(waitForToast("报名成功！"));
    Toast::hide();
    harness->advance(0.5);
    submit();
    settle();
    EXPECT_EQ(requestsOf("POST", "/tournaments/{id}/join"), 1u);
}

} // namespace
