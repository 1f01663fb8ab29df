/*
 * Pushes the team page over a mock back end, feeds it canned JSON and checks the labels, rows and
 * requests that follow. A reply is registered for the team's path first and the page pushed after,
 * since the page asks for its team once it is shown. One sample team serves the cases, bent a key
 * or two at a time, so a difference on screen can be traced to its cause. The later tests hold
 * replies back behind gates to fix the order of the answers, and go through the captain's tools
 * and back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "EsportsScreenTest.h"
#include "Navigation/Screens/Tournament.h"
#include "Views/Tournament/TeamDetail.h"
#include "Views/Tournament/TeamDetailViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

json member(int64_t userId, const std::string& username, const std::string& role) {
    return {{"user_id", userId}, {"username", username}, {"role", role}, {"avatar", "http://127.0.0.1:1/a.png"}};
}

// Builds a reply that reads without error. `memberCount` must lie between 0 and 5, because the
// loop indexes a table of five without a check: 3 gives the captain, the vice captain and one
// plain member.
json sampleTeam(int memberCount = 3) {
    const json members[] = {member(10001, "夜行者", "captain"), member(10002, "星辰大海", "vice_captain"),
                            member(10003, "枪神小白", "member"), member(10004, "喵喵拳", "member"),
                            member(10005, "风之旅人", "member")};
    // Begins as an array so that a count of 0 gives [] and not null: with nothing pushed, a
    // default json would stay null, and the reader refuses null members.
    json list = json::array();
    for (int i = 0; i < memberCount; ++i) list.push_back(members[i]);
    return {{"id", 7},
            {"name", "雷霆战队"},
            {"logo", "http://127.0.0.1:1/logo.png"},
            {"description", "周末固定训练，欢迎打野和辅助。"},
            {"members", list},
            {"wins", 24},
            {"losses", 9},
            {"ranking", 3}};
}

// Changes one top-level key of a copy, so the team passed in keeps its value and calls can be
// nested. Passing `absent` removes the key, while nullptr stores a null under it.
json with(json team, const std::string& key, const json& value) {
    if (value.is_discarded()) team.erase(key);
    else team[key] = value;
    return team;
}

// The library's discarded type marks a key to remove. Null could not do that, since a null value
// is itself something the tests send.
const json absent = json::value_t::discarded;

// Fixes which gaps the reader forgives: a missing logo or avatar and a null description pass,
// while a missing ranking, a wrong type or one member without a role makes the whole read fail.
TEST(TeamDetailRecordTest, ReadsTheTeamOrRefusesItWhole) {
    struct Case {
        const char* name;
        json reply;
        bool reads;
    };
    json memberWithoutRole = sampleTeam();
    memberWithoutRole["members"][1].erase("role");
    json memberWithoutAvatar = sampleTeam();
    memberWithoutAvatar["members"][0].erase("avatar");
    const Case cases[] = {
        {"the whole team", sampleTeam(), true},
        {"no members", with(sampleTeam(), "members", json::array()), true},
        {"a null description", with(sampleTeam(), "description", nullptr), true},
        {"no logo", with(sampleTeam(), "logo", absent), true},
        {"a member without an avatar", memberWithoutAvatar, true},
        {"no ranking", with(sampleTeam(), "ranking", absent), false},
        {"null members", with(sampleTeam(), "members", nullptr), false},
        {"the id as text", with(sampleTeam(), "id", "7"), false},
        {"wins as a fraction", with(sampleTeam(), "wins", 2.5), false},
        {"a member without a role", memberWithoutRole, false},
    };
    for (const Case& c : cases) {
        Decoded<TeamDetail::TeamDetail> read = readAsReply(c.reply, TeamDetail::readTeamDetail);
        EXPECT_EQ(read.has_value(), c.reads) << c.name;
    }
    Decoded<TeamDetail::TeamDetail> team =
        readAsReply(with(sampleTeam(), "description", nullptr), TeamDetail::readTeamDetail);
    ASSERT_TRUE(team);
    EXPECT_FALSE(team->description);
    ASSERT_EQ(team->members.size(), 3u);
    EXPECT_EQ(team->members[1].username, "星辰大海");
    EXPECT_EQ(team->members[1].userId, 10002);
}

// The team page pushed as the tournament screens push it, its team answered as given.
class TeamDetailTest : public EsportsScreenTest {
protected:
    // Earlier requests are cleared so that the 1 waited for is this opening's own. A test that
    // opens the page once per case would otherwise be satisfied by the case before.
    void open(MockReply reply, int64_t teamId = 7, bool waitForReply = true) {
        const std::string path = "/teams/" + std::to_string(teamId);
        backend().clearRequests();
        backend().on("GET", path, std::move(reply));
        push(Screens::makeTeamDetail(teamId));
        if (waitForReply) waitForRequests("GET", path.c_str(), 1);
    }
    // Brings a looping test back to its starting point. The half second lets the pop finish, and
    // the toast is taken down so that it cannot be read as the next case's.
    void leave() {
        navigation->popToRootViewController(false);
        harness->advance(0.5);
        Toast::hide();
    }
    // Tells the member list from other tables by its row height of 60. The result of the search is
    // used unchecked, so the list has to be on screen.
    ui::TableView& members() const {
        return *harness->find<ui::TableView>([](const ui::TableView& table) { return table.rowHeight() == 60; });
    }
    // The texts of member row `row`.
    std::vector<std::string> memberRow(int row) { return rowTexts(members(), row); }
};

// The texts turn on the exact value: a missing or null description shows the placeholder but an
// empty one stays empty, and a ranking of 0 shows as #0 while -1 shows as a dash.
TEST_F(TeamDetailTest, ShowsTheTeamAsSent) {
    struct Case {
        const char* name;
        json team;
        std::vector<std::string> shown; // logo letter, name, description, wins, losses, ranking
    };
    const Case cases[] = {
        {"the whole team, in the envelope",
         sampleTeam(),
         {"雷", "雷霆战队", "周末固定训练，欢迎打野和辅助。", "24", "9", "#3"}},
        {"no description", with(sampleTeam(), "description", absent), {"雷", "雷霆战队", "暂无简介", "24", "9", "#3"}},
        {"a null description",
         with(sampleTeam(), "description", nullptr),
         {"雷", "雷霆战队", "暂无简介", "24", "9", "#3"}},
        {"an empty description stays empty",
         with(sampleTeam(), "description", ""),
         {"雷", "雷霆战队", "", "24", "9", "#3"}},
        {"an empty name and zero figures",
         with(with(with(with(sampleTeam(), "name", ""), "wins", 0), "losses", 0), "ranking", 0),
         {"?", "", "周末固定训练，欢迎打野和辅助。", "0", "0", "#0"}},
        {"a ranking below 0 is none yet",
         with(sampleTeam(), "ranking", -1),
         {"雷", "雷霆战队", "周末固定训练，欢迎打野和辅助。", "24", "9", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(c.team));
        auto* page = dynamic_cast<TeamDetailViewController*>(navigation->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->title(), "战队详情");
        for (const char* caption : {"胜场", "败场", "排名"}) EXPECT_TRUE(labelShowing(caption)) << caption;
        const std::vector<std::string> texts = textsIn(*page->view());
        // Logo letter, name and description come first, then the three columns (caption, value).
        ASSERT_GE(texts.size(), 9u);
        // Texts 3, 5 and 7 are the captions, which leaves 4, 6 and 8 as wins, losses and ranking,
        // for the sample 24, 9 and #3. An empty label still takes its place, so an empty name does
        // not shift the others.
        EXPECT_EQ((std::vector<std::string>{texts[0], texts[1], texts[2], texts[4], texts[6], texts[8]}), c.shown);
        EXPECT_TRUE(harness->toastTexts().empty());
        leave();
    }
}

// Roles are matched exactly, letter case included: captain gets the gold badge, but Captain,
// CAPTAIN and an empty role fall back to the plain member's badge and colour.
TEST_F(TeamDetailTest, MemberRowsShowTheInitialNameAndRoleBadge) {
    struct Case {
        const char* role;
        const char* badge;
        ui::Color colour;
    };
    const Case cases[] = {
        {"captain", "队长", AppColors::accentGold()},   {"vice_captain", "副队长", AppColors::cyberCyan()},
        {"member", "队员", AppColors::textTertiary()},  {"Captain", "队员", AppColors::textTertiary()},
        {"CAPTAIN", "队员", AppColors::textTertiary()}, {"", "队员", AppColors::textTertiary()},
    };
    // Starts from no members so that row i shows cases[i]. The six share the user id 1 and still
    // have to show as six rows.
    json team = sampleTeam(0);
    for (const Case& c : cases) team["members"].push_back(member(1, std::string("成员") + c.role, c.role));
    team["members"].push_back(member(2, "", "member"));
    open(MockReply::json(team));
    ASSERT_EQ(members().numberOfRows(0), 7);
    for (int row = 0; row < 6; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.role);
        EXPECT_EQ(memberRow(row), (std::vector<std::string>{"成", std::string("成员") + c.role, c.badge}));
        auto cell = members().cellForRowAt({0, row});
        ASSERT_TRUE(cell);
        const ui::Label* badge = labelIn(*cell, c.badge);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->textColor(), c.colour);
    }
    EXPECT_EQ(memberRow(6), (std::vector<std::string>{"?", "", "队员"})) << "an empty name shows a question mark";
}

// The list is as tall as its rows: the page scrolls to the last member, and "管理战队" stays below.
TEST_F(TeamDetailTest, EveryMemberShowsAndAFailureIsItsPage) {
    open(MockReply::json(sampleTeam(5)));
    harness->layout();
    EXPECT_TRUE(harness->snapshot("team/team-detail.png"));
    EXPECT_DOUBLE_EQ(members().frame().height(), 5 * TeamDetailViewController::memberRowHeight);
    EXPECT_EQ(members().numberOfRows(0), 5);
    EXPECT_EQ(members().visibleCells().size(), 5u) << "no member lies outside the list's box";
    auto last = members().cellForRowAt({0, 4});
    ASSERT_TRUE(last);
    ASSERT_TRUE(harness->scrollTo(last.get()));
    EXPECT_TRUE(ScreenHarness::isVisible(*last));
    EXPECT_EQ(textsIn(*last), (std::vector<std::string>{"风", "风之旅人", "队员"}));
    ui::Button* manage = buttonTitled("管理战队");
    ASSERT_TRUE(manage);
    // Both frames are put into window coordinates and read at the same scroll position; otherwise
    // they could not be compared.
    EXPECT_GE(ScreenHarness::frameInWindow(*manage).minY(), ScreenHarness::frameInWindow(*last).maxY());
    harness->scrollTo(manage);
    EXPECT_TRUE(harness->snapshot("team/team-detail-bottom.png"));
    leave();

    open(MockReply::json(with(sampleTeam(), "members", json::array())));
    harness->layout();
    EXPECT_DOUBLE_EQ(members().frame().height(), 0) << "no room is kept for members there are none of";
    leave();

    open(MockReply::envelope(json(nullptr), 500, "战队服务维护中"));
    // The failure page is awaited first because 管理战队 is there while the team is still loading, as
    // the test of managing before any reply shows. It has to be gone once the load has failed.
    EXPECT_TRUE(waitForFailurePage());
    EXPECT_TRUE(buttonTitled("重试")) << "a page that did not load says so and offers another try";
    EXPECT_FALSE(labelShowing("战队成员")) << "no blank team stands for one that did not load";
    EXPECT_FALSE(buttonTitled("管理战队")) << "nor is it offered for management";
    leave();

    // No error is sent here: the ranking is missing, the reader refuses the whole team, and the
    // page treats that like a failed request.
    open(MockReply::json(with(sampleTeam(), "ranking", absent)));
    EXPECT_TRUE(waitForFailurePage()) << "a reply that cannot be read is a failure";
}

// The button needs the team's id and not its data, so it works while the reply is held. Team 42 is
// used rather than the default 7 so that a lost id would show in the path.
TEST_F(TeamDetailTest, ManagingOpensTheCaptainsToolsOfTheSameTeamBeforeAnyReply) {
    auto team = std::make_shared<testsupport::MockGate>();
    open(MockReply(MockReply::json(sampleTeam())).heldUntil(team), 42, false);
    waitForRequests("GET", "/teams/42", 1);
    ASSERT_TRUE(harness->tap("管理战队"));
    harness->advance(0.5);
    EXPECT_EQ(navigation->topViewController()->title(), "战队管理");
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    team->open();
    waitForRequests("GET", "/teams/42", 2);
}

// What the captain's tools change shows when the page shows again, and a reading overtaken by a
// later one is dropped when it comes at last.
TEST_F(TeamDetailTest, BackFromTheCaptainsToolsThePageShowsTheTeamAsItIsNow) {
    // The team as the back end sends it to both screens: the tools read members by "name" and
    // "joined_at".
    auto readByBoth = [](json team) {
        for (json& member : team["members"]) {
            member["name"] = member["username"];
            member["joined_at"] = "2025-06-01 20:00:00";
        }
        return team;
    };
    const json team = readByBoth(sampleTeam());
    json renamed = with(team, "name", "雷霆二队");
    json grown = with(renamed, "members", readByBoth(sampleTeam(4))["members"]);
    // The held reply carries the old name and three members, the last one the new name and four.
    // Were the late one shown, both closing checks would fail.
    auto lateReading = std::make_shared<testsupport::MockGate>();
    // In the order asked: the page, the tools, the page again, the tools, the page (held), the
    // tools, the page.
    backend().on("GET", "/teams/7",
                 std::vector<MockReply>{MockReply::json(team), MockReply::json(team), MockReply::json(renamed),
                                        MockReply::json(renamed),
                                        MockReply(MockReply::json(team)).heldUntil(lateReading), MockReply::json(grown),
                                        MockReply::json(grown)});
    backend().on("PUT", "/teams/7", MockReply::envelope(nullptr));
    push(Screens::makeTeamDetail(7));
    waitForRequests("GET", "/teams/7", 1);
    EXPECT_TRUE(labelShowing("雷霆战队"));

    ASSERT_TRUE(harness->tap("管理战队"));
    harness->advance(0.5);
    waitForRequests("GET", "/teams/7", 2);
    auto* nameField = harness->find<ui::TextField>();
    ASSERT_TRUE(nameField && harness->tap(nameField));
    harness->replaceText("雷霆二队");
    harness->window().endEditing(true);
    ASSERT_TRUE(harness->tap("保存修改"));
    EXPECT_TRUE(waitForToast("保存成功"));
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/teams/7", 3);
    EXPECT_TRUE(labelShowing("雷霆二队")) << "the saved name shows on the team's page";
    EXPECT_FALSE(labelShowing("雷霆战队"));

    // Odd requests are the page's and even ones the tools', so 5 and 7 are the page's next two
    // readings and reading - 1 is the tools' one just before. Reading 5 stays held while the
    // second round asks for 6 and 7.
    for (std::size_t reading : {5u, 7u}) {
        ASSERT_TRUE(harness->tap("管理战队"));
        harness->advance(0.5);
        // The tools read the same path: their reading first, then the page's.
        waitForRequests("GET", "/teams/7", reading - 1);
        navigation->popViewController(false);
        harness->advance(0.5);
        // Waits for the request alone, as the answer to the fifth is held until the end of the
        // test.
        harness->waitUntil([&] { return backend().requests("GET", "/teams/7").size() >= reading; });
    }
    settle();
    EXPECT_EQ(members().numberOfRows(0), 4) << "the latest reading shows";
    lateReading->open();
    // Without waiting for the late reply to be delivered, the checks below could pass before it
    // had arrived.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_TRUE(labelShowing("雷霆二队")) << "an overtaken reading that comes late is dropped";
    EXPECT_EQ(members().numberOfRows(0), 4);
}

// With no id given the page asks for team 0 and shows what comes, even though the reply says id 7.
TEST_F(TeamDetailTest, AnUnsetTeamAsksForTeamZero) {
    backend().on("GET", "/teams/0", MockReply::json(sampleTeam()));
    push(std::make_shared<TeamDetailViewController>());
    waitForRequests("GET", "/teams/0", 1);
    EXPECT_TRUE(labelShowing("雷霆战队"));
}

} // namespace
