/*
 * Draws the tournament screens in their awkward states and compares or checks each picture through
 * the fixture. A test is a series of blocks on one harness: a block sets the route's reply, shows
 * the screen, waits until the state is there, and takes its picture. Setting a route again
 * replaces its reply for the next block, so the order of reply first and screen second matters
 * throughout. Most blocks leave the screen at the end; where one does not, the next block goes on
 * with the same screen. The small JSON builders give one record shape each, with the names and
 * figures passed in.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "EsportsScreenTest.h"
#include "Navigation/Screens/Tournament.h"
#include "Views/Common/Toast.h"
#include "Views/Tournament/MyTournamentsViewController.h"
#include "Views/Tournament/TeamDetailViewController.h"
#include "Views/Tournament/TeamJoinViewController.h"
#include "Views/Tournament/TeamMatchmakingViewController.h"
#include "Views/Tournament/TournamentDetailViewController.h"
#include "Views/Tournament/TournamentListViewController.h"
#include "Views/Tournament/TournamentRankingsViewController.h"
#include "Views/Tournament/TournamentRegisterViewController.h"
#include "Views/Tournament/TournamentScheduleViewController.h"
#include "Views/Tournament/WatchMatchViewController.h"
#include "platform/core/Text.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Names as long as a user may give them (40 characters) and figures of ten digits.
const std::string longName = "全国高校电子竞技联赛暨城市英雄邀请赛春季赛总决赛线上赛区第三阶段小组循环赛第二轮";
// Differs from longName so that showsLongTexts can look for either one. A screen may show just a
// team name or just a tournament title.
const std::string longTeam = "星辰大海电子竞技俱乐部王者荣耀分部第一精英战队暨全国联赛卫冕冠军梦之队青训营一队";
// Still below 2147483647, so it fits a signed 32-bit integer as well. The screens are expected to
// print it without grouping, as "1234567890".
constexpr int64_t bigFigure = 1234567890;

// The tournament screens in the states users meet: nothing to list, the network down, names and
// figures longer than the samples', and forms with the keyboard up. Every picture goes under
// states/tournament/ and passes the layout check.
class TournamentStatesTest : public EsportsScreenTest {
protected:
    // The window is reached through the harness, so the appearance is put back before the base
    // class takes its turn.
    void TearDown() override {
        harness->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Unspecified);
        EsportsScreenTest::TearDown();
    }
    // Draws the screen as it is now; with `light`, a second time in the light appearance.
    void picture(const std::string& name, bool light = false) {
        // An expectation and not an assertion, so that one bad picture does not keep the later
        // states from being drawn.
        EXPECT_TRUE(testsupport::snapshotState(*harness, "tournament/" + name, light)) << name;
    }
    // A read whose route answers MockReply::drop() has failed for good once `failureShown` holds;
    // then the failure's toast, if any, has come in.
    void networkDown(const std::function<bool()>& failureShown) {
        // Waits for what the user sees instead of a number of requests, because a dropped read is
        // tried again before it is given up. A failed assertion ends this helper; the calling
        // block still goes on to its picture.
        ASSERT_TRUE(testsupport::waitThroughRetries(*harness, failureShown)) << "the failure never showed";
        harness->advance(0.3);
    }
    // The long names have come.
    void showsLongTexts() {
        // The clock moves on while nothing is on its way: a read sent just after the network came
        // back may wait on the road's pause first.
        EXPECT_TRUE(testsupport::waitThroughRetries(*harness, [this] {
            // Looks for the name inside a longer text, since some screens put it after other
            // words, such as the viewer's stage line.
            return harness->findContainingText(longTeam) || harness->findContainingText(longName);
        })) << "the long names never came";
    }
    // The placeholder of a failed load offers to load again.
    bool retryShows() const { return buttonTitled("重试") != nullptr; }
    // The focused input lies wholly above the keyboard, where the user sees what they type.
    void expectAboveTheKeyboard(const ui::View& input) {
        // With no keyboard up, the comparison below would say nothing about the field.
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        // Half a point is allowed for rounding. With the keyboard's top at 500, a field that ends
        // at 500.5 passes and one that ends at 501 does not.
        EXPECT_LE(ScreenHarness::frameInWindow(input).maxY(), ui::Keyboard::shared().frame().minY() + 0.5)
            << "the field typed into is under the keyboard";
    }
    // Some visible view shows exactly `text` and draws it whole.
    void expectWhole(const std::string& text) {
        // Used for figures, where a cut-off digit would make a different number. The long names
        // are not held to this.
        EXPECT_TRUE(harness->shows(text)) << "\"" << text << "\" is not shown whole";
    }
};

// Guards the premise of the other tests, as an edit to either name could shorten it unnoticed.
// Characters are counted, not bytes: these take three bytes each in UTF-8, so 40 of them make a
// string of 120 bytes.
TEST_F(TournamentStatesTest, LongNamesKeepTheirFigures) {
    EXPECT_EQ(core::Text::graphemeCount(longName), 40u);
    EXPECT_EQ(core::Text::graphemeCount(longTeam), 40u);
}

// ---- Tournament centre ---------------------------------------------------------------------------

json centreItem(int64_t id, const std::string& name, const std::string& status, int64_t prize, int64_t teams) {
    // The prize is a number in this list, while the detail's record further down sends it as text.
    return {{"id", id},         {"name", name},        {"game_name", "王者荣耀"},
            {"status", status}, {"prize_pool", prize}, {"current_participants", teams}};
}

// The three blocks each show a new list screen in the tab, so nothing has to be popped between
// them.
TEST_F(TournamentStatesTest, TournamentCentre) {
    {
        SCOPED_TRACE("empty");
        backend().on("GET", "/tournament/list", MockReply::envelope(json::array()));
        showInTab(std::make_shared<TournamentListViewController>());
        waitForRequests("GET", "/tournament/list", 1);
        // Both this text and the retry button are checked in the first two blocks, the opposite
        // way round, so an empty list and a failed one cannot be confused.
        EXPECT_TRUE(labelShowing("暂无赛事"));
        EXPECT_FALSE(buttonTitled("重试")) << "an empty list is not a failure";
        picture("centre-empty");
    }
    {
        SCOPED_TRACE("network down");
        backend().on("GET", "/tournament/list", MockReply::drop());
        showInTab(std::make_shared<TournamentListViewController>());
        networkDown([this] { return retryShows(); });
        EXPECT_FALSE(labelShowing("暂无赛事")) << "a failure is no empty list";
        EXPECT_TRUE(buttonTitled("重试"));
        picture("centre-offline");
    }
    {
        SCOPED_TRACE("long");
        // The second row has a short name and zeros, which puts the narrowest figures under the
        // widest in one picture.
        backend().on("GET", "/tournament/list",
                     MockReply::envelope(json::array({centreItem(1, longName, "ongoing", bigFigure, bigFigure),
                                                      centreItem(2, "周末挑战赛", "registering", 0, 0)})));
        showInTab(std::make_shared<TournamentListViewController>());
        showsLongTexts();
        picture("centre-long", true);
    }
}

// ---- Tournament detail ---------------------------------------------------------------------------

TEST_F(TournamentStatesTest, TournamentDetail) {
    {
        SCOPED_TRACE("network down");
        // This block and the next use different ids, so each has a route of its own.
        backend().on("GET", "/tournaments/5", MockReply::drop());
        push(std::make_shared<TournamentDetailViewController>(5));
        networkDown([this] { return retryShows(); });
        picture("detail-offline");
        // Goes back to the root without animation, so that the next detail is not stacked on this
        // one.
        navigation->popToRootViewController(false);
        harness->advance(1);
    }
    {
        SCOPED_TRACE("long");
        // The prize pool is sent as text here. Both team counts are ten digits long because they
        // share one line, "1234567890/1234567890", the widest it gets in these tests.
        const json detail = {{"id", 6},
                             {"title", longName},
                             {"description", "五人组队参赛，单败淘汰。" + longName + "。" + longTeam},
                             {"status", "registration"},
                             {"start_date", "2027-01-10 09:00"},
                             {"end_date", "2027-01-24 22:00"},
                             {"prize_pool", std::to_string(bigFigure)},
                             {"max_teams", bigFigure},
                             {"current_teams", bigFigure}};
        backend().on("GET", "/tournaments/6", MockReply::envelope(detail));
        push(std::make_shared<TournamentDetailViewController>(6));
        waitForRequests("GET", "/tournaments/6", 1);
        // Both figures are looked for with their labels, so the label and the number have to fit
        // together.
        expectWhole("奖金池: 1234567890");
        expectWhole("队伍: 1234567890/1234567890");
        picture("detail-long", true);
    }
}

// ---- Sign-up through a team ----------------------------------------------------------------------

json existingTeam(int64_t id, const std::string& name, int64_t figure) {
    // One figure fills the members, the limit, the wins and the losses, so all four are wide at
    // once in the long row and all are 5 in the short one.
    return {{"id", id},       {"name", name},    {"members", figure}, {"max_members", figure},
            {"wins", figure}, {"losses", figure}};
}

// The first two blocks leave the screen when they are done. The long one stays open on purpose:
// both keyboard blocks type into the screen it leaves behind, so they cannot run without it.
TEST_F(TournamentStatesTest, SignUp) {
    auto open = [this](MockReply teams) {
        backend().on("GET", "/teams", std::move(teams));
        auto screen = std::make_shared<TeamJoinViewController>();
        // Set before the push, so that the id is in place when the screen comes up.
        screen->tournamentId = 5;
        push(screen);
        return screen;
    };
    auto leave = [this] {
        navigation->popToRootViewController(false);
        harness->advance(1);
    };
    {
        SCOPED_TRACE("empty");
        open(MockReply::envelope(json::array()));
        // An empty list is awaited by its request, since no long name will come to wait for.
        waitForRequests("GET", "/teams", 1);
        picture("sign-up-empty");
        leave();
    }
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("sign-up-offline");
        leave();
    }
    {
        SCOPED_TRACE("long");
        open(
            MockReply::envelope(json::array({existingTeam(11, longTeam, bigFigure), existingTeam(12, "雷霆战队", 5)})));
        showsLongTexts();
        picture("sign-up-long");
    }
    {
        SCOPED_TRACE("keyboard up: search");
        // Found by its placeholder, because this screen has other text fields too.
        auto* search = harness->find<ui::TextField>(
            [](const ui::TextField& field) { return field.placeholder() == "输入战队名称或ID搜索"; });
        ASSERT_TRUE(search);
        ASSERT_TRUE(harness->typeText(search, longTeam));
        expectAboveTheKeyboard(*search);
        picture("sign-up-keyboard-search");
        // Ends the search input, so the next block starts with the keyboard down and its check
        // depends on its own typing.
        harness->window().endEditing(true);
    }
    {
        SCOPED_TRACE("keyboard up: a new team");
        auto* control = harness->find<ui::SegmentedControl>();
        // The index is set from code and the event then sent by hand, so that the screen reacts as
        // it would to a tap.
        control->setSelectedSegmentIndex(1);
        control->sendActions(ui::ControlEvent::ValueChanged);
        // Lays out the form for a new team before its fields are searched for.
        harness->layout();
        auto* name = harness->find<ui::TextField>(
            [](const ui::TextField& field) { return field.placeholder() == "输入战队名称 (2-20字符)"; });
        ASSERT_TRUE(name);
        // At 40 characters the name is twice the 20 that the placeholder names as the limit.
        ASSERT_TRUE(harness->typeText(name, longTeam));
        auto* count = harness->find<ui::TextField>(
            [](const ui::TextField& field) { return field.placeholder() == "输入成员人数"; });
        ASSERT_TRUE(count);
        ASSERT_TRUE(harness->typeText(count, std::to_string(bigFigure)));
        // Checks the field typed into last, since that one has the focus now.
        expectAboveTheKeyboard(*count);
        picture("sign-up-keyboard-create");
    }
}

// ---- Rankings ------------------------------------------------------------------------------------

json ranked(int place, int64_t teamId, const std::string& name, int64_t figure) {
    // The same figure serves as wins, losses and points.
    return {{"rank", place},  {"team_id", teamId}, {"team_name", name},
            {"wins", figure}, {"losses", figure},  {"points", figure}};
}

TEST_F(TournamentStatesTest, Rankings) {
    auto open = [this](MockReply reply) {
        // The path names tournament 5, so the reply is found only if the screen asks for the id it
        // was given.
        backend().on("GET", "/tournaments/5/rankings", std::move(reply));
        auto screen = std::make_shared<TournamentRankingsViewController>();
        screen->tournamentId = 5;
        push(screen);
    };
    auto leave = [this] {
        navigation->popToRootViewController(false);
        harness->advance(1);
    };
    {
        SCOPED_TRACE("empty");
        open(MockReply::envelope(json::array()));
        waitForRequests("GET", "/tournaments/5/rankings", 1);
        EXPECT_TRUE(labelShowing("暂无排行"));
        picture("rankings-empty");
        leave();
    }
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("rankings-offline");
        leave();
    }
    {
        SCOPED_TRACE("long");
        json rows = json::array();
        // Odd places get the long name and even ones the short name, and the first place alone
        // gets the big figure. That makes rows of long name with big figure, short with 12, long
        // with 12 and short with 12.
        for (int place = 1; place <= 4; ++place)
            rows.push_back(ranked(place, place, place % 2 ? longTeam : "雷霆战队", place == 1 ? bigFigure : 12));
        open(MockReply::envelope(rows));
        showsLongTexts();
        // The points of the first place with their unit, which must not be cut off by the long
        // name beside them.
        expectWhole("1234567890分");
        picture("rankings-long", true);
    }
}

// ---- My tournaments ------------------------------------------------------------------------------

TEST_F(TournamentStatesTest, MyTournaments) {
    // This list belongs to the user, so unlike the other screens here it is opened without an id.
    auto open = [this](MockReply reply) {
        backend().on("GET", "/tournaments/my", std::move(reply));
        push(std::make_shared<MyTournamentsViewController>());
    };
    auto leave = [this] {
        navigation->popToRootViewController(false);
        harness->advance(1);
    };
    {
        SCOPED_TRACE("empty");
        open(MockReply::envelope(json::array()));
        waitForRequests("GET", "/tournaments/my", 1);
        EXPECT_TRUE(labelShowing("暂无赛事"));
        picture("my-tournaments-empty");
        leave();
    }
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("my-tournaments-offline");
        leave();
    }
    {
        SCOPED_TRACE("long");
        // An ongoing and a finished tournament, so the picture has both statuses; the first row is
        // long in its title and in its team name.
        const json rows = json::array({{{"id", 1},
                                        {"title", longName},
                                        {"status", "ongoing"},
                                        {"join_date", "2026-11-20 20:00"},
                                        {"team_name", longTeam}},
                                       {{"id", 2},
                                        {"title", "周末挑战赛"},
                                        {"status", "finished"},
                                        {"join_date", "2026-10-02 19:30"},
                                        {"team_name", "雷霆战队"}}});
        open(MockReply::envelope(rows));
        showsLongTexts();
        picture("my-tournaments-long", true);
    }
}

// ---- Registration form ---------------------------------------------------------------------------

TEST_F(TournamentStatesTest, RegistrationForm) {
    // No reply is set up for this screen. The test moves the harness's clock on and goes by what
    // is shown: first a registration that was found, and then, once that is cancelled, the form.
    push(std::make_shared<TournamentRegisterViewController>(7));
    harness->advance(1.6);
    {
        SCOPED_TRACE("the registration found");
        picture("register-found", true);
    }
    // The form comes up only after the cancellation is confirmed in an alert, so the steps have to
    // run in this order, with time for each to take effect.
    ASSERT_TRUE(harness->tap("取消报名"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("确定"));
    harness->advance(1.0);
    {
        SCOPED_TRACE("keyboard up, a name too long");
        auto* name = harness->find<ui::TextField>();
        ASSERT_TRUE(name);
        // Typing one letter gives the field the focus and brings the keyboard up. replaceText
        // names no field, so it relies on that focus to put the long name in.
        ASSERT_TRUE(harness->typeText(name, "x"));
        harness->replaceText(longTeam);
        expectAboveTheKeyboard(*name);
        // 40 characters lie outside the range of 2 to 20, so the hint must show while the user is
        // still typing.
        EXPECT_TRUE(labelShowing("队伍名称长度应在2-20个字符之间"));
        picture("register-keyboard");
    }
}

// ---- Schedule ------------------------------------------------------------------------------------

TEST_F(TournamentStatesTest, Schedule) {
    // There is no empty block here, because the picture of an empty round is taken in
    // TournamentScheduleTest.
    auto open = [this](MockReply reply) {
        backend().on("GET", "/tournaments/{id}/matches", std::move(reply));
        auto screen = std::make_shared<TournamentScheduleViewController>();
        screen->tournamentId = 5;
        push(screen);
    };
    auto leave = [this] {
        navigation->popToRootViewController(false);
        harness->advance(1);
    };
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("schedule-offline");
        leave();
    }
    {
        SCOPED_TRACE("long");
        // The first card is live, with both sides and both scores at their longest, and the second
        // is an ordinary finished match for comparison.
        const json rows = json::array({{{"id", 1},
                                        {"round", "group"},
                                        {"team_a", longTeam},
                                        {"team_b", longName},
                                        {"score_a", bigFigure},
                                        {"score_b", bigFigure},
                                        {"start_time", "2026-12-14 19:00"},
                                        {"status", "live"}},
                                       {{"id", 2},
                                        {"round", "group"},
                                        {"team_a", "雷霆战队"},
                                        {"team_b", "星辰电竞"},
                                        {"score_a", 2},
                                        {"score_b", 1},
                                        {"start_time", "2026-12-14 21:00"},
                                        {"status", "finished"}}});
        open(MockReply::envelope(rows));
        showsLongTexts();
        // Both scores and the colon form one text, so the whole line has to fit between two long
        // names.
        expectWhole("1234567890 : 1234567890");
        picture("schedule-long", true);
    }
}

// ---- Match viewer --------------------------------------------------------------------------------

TEST_F(TournamentStatesTest, MatchViewer) {
    auto open = [this](MockReply reply) {
        backend().on("GET", "/tournaments/matches/{id}", std::move(reply));
        auto screen = std::make_shared<WatchMatchViewController>();
        screen->matchId = 31;
        push(screen);
    };
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        // Asks for more than the other screens do: a text that mentions the network must be there
        // along with the retry button.
        networkDown([this] { return harness->findContainingText("网络") != nullptr && retryShows(); });
        picture("watch-offline");
        navigation->popToRootViewController(false);
        harness->advance(1);
    }
    {
        SCOPED_TRACE("long");
        // The stage has words of its own in front of the long name, which makes it longer than
        // either team's name.
        const json match = {{"id", 31},
                            {"team_a_name", longTeam},
                            {"team_b_name", longName},
                            {"score_a", bigFigure},
                            {"score_b", bigFigure},
                            {"stage", "半决赛 第二局 · " + longName},
                            {"stream_url", ""}};
        open(MockReply::envelope(match));
        showsLongTexts();
        // The score must stay whole although everything around it is too long for its place.
        expectWhole("1234567890 : 1234567890");
        picture("watch-long", true);
    }
}

// ---- Team page -----------------------------------------------------------------------------------

json teamPage(const std::string& name, const json& members, int64_t figure) {
    // The figure is used for wins, losses and ranking; the members come from the caller, because
    // the blocks differ in them.
    return {{"id", 7},
            {"name", name},
            {"description", "周末固定训练，欢迎打野和辅助。"},
            {"members", members},
            {"wins", figure},
            {"losses", figure},
            {"ranking", figure}};
}

TEST_F(TournamentStatesTest, TeamPage) {
    auto open = [this](MockReply reply) {
        backend().on("GET", "/teams/7", std::move(reply));
        auto screen = std::make_shared<TeamDetailViewController>();
        screen->teamId = 7;
        push(screen);
    };
    auto leave = [this] {
        navigation->popToRootViewController(false);
        harness->advance(1);
    };
    {
        SCOPED_TRACE("no members");
        // An empty list of members is still a successful reply, and the small figure 3 keeps the
        // rest of the page ordinary.
        open(MockReply::envelope(teamPage("雷霆战队", json::array(), 3)));
        waitForRequests("GET", "/teams/7", 1);
        picture("team-page-empty");
        leave();
    }
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("team-page-offline");
        leave();
    }
    {
        SCOPED_TRACE("long");
        // The captain has the long name and the vice captain a short one, so two roles and two
        // widths are in the picture.
        const json members = json::array({{{"user_id", 1}, {"username", longTeam}, {"role", "captain"}},
                                          {{"user_id", 2}, {"username", "星辰大海"}, {"role", "vice_captain"}}});
        open(MockReply::envelope(teamPage(longTeam, members, bigFigure)));
        showsLongTexts();
        // Wins and losses are the same number, so either of them satisfies this; the ranking is
        // told apart by its "#".
        expectWhole("1234567890");
        expectWhole("#1234567890");
        picture("team-page-long", true);
    }
}

// ---- Captain's tools -----------------------------------------------------------------------------

json manageTeam(const std::string& name, const json& members) {
    // Differs from teamPage although both answer /teams/7: there is no ranking, and the members
    // given with it use "name" and "joined_at" where the team page's use "username".
    return {{"id", 7},    {"name", name}, {"description", "周末固定训练"}, {"members", members},
            {"wins", 24}, {"losses", 9}};
}

TEST_F(TournamentStatesTest, CaptainsTools) {
    auto open = [this](MockReply reply) {
        backend().on("GET", "/teams/7", std::move(reply));
        // Opened through the screen list, which takes the team's id directly.
        push(Screens::makeTeamManage(7));
    };
    auto leave = [this] {
        navigation->popToRootViewController(false);
        harness->advance(1);
    };
    {
        SCOPED_TRACE("no members");
        // Sent with MockReply::json, whereas the team page's reply for this same path goes through
        // MockReply::envelope. Keep that difference when adding a state here.
        open(MockReply::json(manageTeam("雷霆战队", json::array())));
        waitForRequests("GET", "/teams/7", 1);
        picture("captain-empty");
        leave();
    }
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("captain-offline");
        leave();
    }
    {
        SCOPED_TRACE("long");
        // A captain and a plain member, each with the time of joining that this screen's records
        // carry.
        const json members = json::array(
            {{{"user_id", 1}, {"name", longTeam}, {"role", "captain"}, {"joined_at", "2025-06-01 20:00:00"}},
             {{"user_id", 2}, {"name", "星辰大海"}, {"role", "member"}, {"joined_at", "2025-06-02 20:00:00"}}});
        open(MockReply::json(manageTeam(longTeam, members)));
        showsLongTexts();
        picture("captain-long", true);
    }
    {
        // Goes on with the screen that the long block left open, so it has to stay after that
        // block.
        SCOPED_TRACE("keyboard up");
        auto* description = harness->find<ui::TextView>();
        ASSERT_TRUE(description);
        // The text begins with a comma because it carries on the description already in the field,
        // "周末固定训练".
        ASSERT_TRUE(harness->typeText(description, "，欢迎打野和辅助"));
        expectAboveTheKeyboard(*description);
        picture("captain-keyboard");
    }
}

// ---- Matchmaking ---------------------------------------------------------------------------------

TEST_F(TournamentStatesTest, Matchmaking) {
    // The screen is pushed once and all three searches run on it, so each block also shows that
    // the result before it is replaced.
    push(std::make_shared<TeamMatchmakingViewController>());
    // Sets the reply, clears the way to the button and taps it. The request follows from the tap,
    // not from opening the screen.
    auto search = [this](MockReply reply) {
        backend().on("GET", "/matchmaking/teams", std::move(reply));
        // A failure's toast is let go first: it lies over the button.
        Toast::hide();
        // Gives the toast time to go before the tap, which would otherwise land on it.
        harness->advance(0.5);
        EXPECT_TRUE(harness->tap(buttonTitled("开始匹配")));
    };
    {
        SCOPED_TRACE("empty");
        search(MockReply::envelope(json::array()));
        waitForRequests("GET", "/matchmaking/teams", 1);
        picture("matchmaking-empty");
    }
    {
        SCOPED_TRACE("network down");
        search(MockReply::drop());
        // The failure is recognised by its message here, not by a retry button as on the other
        // screens.
        networkDown([this] { return labelShowing("匹配失败，请重试") != nullptr; });
        EXPECT_TRUE(toastShows("匹配失败，请重试"));
        picture("matchmaking-offline");
    }
    {
        SCOPED_TRACE("long");
        // The first team has 100 for skill, win rate and score, three digits each. The second has
        // 62.5 and 87.9, so figures with a decimal are drawn as well.
        const json found = json::array({{{"id", 1},
                                         {"name", longTeam},
                                         {"skill_level", 100},
                                         {"win_rate", 100.0},
                                         {"game_name", "王者荣耀"},
                                         {"matching_score", 100.0}},
                                        {{"id", 2},
                                         {"name", "雷霆战队"},
                                         {"skill_level", 62},
                                         {"win_rate", 62.5},
                                         {"game_name", "英雄联盟"},
                                         {"matching_score", 87.9}}});
        // Follows a failed search on the same screen, so the results have to take the place of the
        // failure.
        search(MockReply::envelope(found));
        showsLongTexts();
        picture("matchmaking-long", true);
    }
}

} // namespace
