/*
 * Runs the screens of the match centre through the same four states: an empty list, offline, a
 * retry once back online, and very long texts and figures. matchScreens() is the table that drives
 * this; each test loops over it, opens the screen on one shared navigation stack, checks which of
 * the placeholder and the failure view is visible, and closes it again. Replies and recorded
 * requests stay with the backend from one pass to the next, so requests are counted from where
 * they stood before the screen was opened or retried. A screen added to the table is taken up by
 * all four tests without further code.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Match/MatchDetailViewController.h"
#include "Views/Match/MatchRankViewController.h"
#include "Views/Match/MatchSpectateViewController.h"
#include "Views/Match/MatchWatchViewController.h"
#include "Views/Match/MyMatchesViewController.h"
#include "Views/Match/TeamMatchViewController.h"
#include "Views/Match/TournamentRankViewController.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

// A second long name, for the team on the other side.
constexpr const char* otherLongName = "来自北方冰原的全明星职业电竞俱乐部青年训练营二队暨城市联赛卫冕冠军";

// One screen of the match centre: how it is made, the path it reads and the replies that fill it
// with nothing (none: it reads one record, not a list) and with the longest texts and figures.
struct MatchScreen {
    const char* name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* path;
    // Left null for a screen that reads a single record; EmptyListsSaySo tests this and passes
    // over such a screen.
    std::function<json()> empty;
    // Has to contain longName somewhere, because the retry test looks for that text on each screen
    // to tell that the rows are back.
    std::function<json()> longest;
};

// Returns a maker instead of a screen, so each test gets a new controller. The id is captured by
// value, as the maker is kept in a static table and runs long after this call has returned. Screen
// needs a matchId member; a screen that takes its id in the constructor, like the tournament
// ranking, is made by a lambda of its own.
template <class Screen>
std::function<std::shared_ptr<ui::ViewController>()> withMatch(int64_t id) {
    return [id] {
        auto screen = std::make_shared<Screen>();
        screen->matchId = id;
        return screen;
    };
}

// The match centre's screens, pushed inside the Me tab, in the states users meet.
class MatchStatesTest : public testsupport::StateScreenTest {
protected:
    static const std::vector<MatchScreen>& matchScreens() {
        const auto none = [] { return json::array(); };
        // Local copies for the [=] lambdas below to capture. The table is static and outlives this
        // call, so its lambdas must own what they use; capturing by reference would leave them
        // with dangling names from the second test on.
        const std::string name = longName;
        const int64_t figure = longFigure;
        static const std::vector<MatchScreen> screens{
            {"my-matches", [] { return std::make_shared<MyMatchesViewController>(); }, "/match/my", none,
             [=] {
                 // The score is one string on this screen, so the ten digits go into the text
                 // "1234567890:0" instead of into two numbers. The ordinary second row shows
                 // whether the long one disturbs its neighbour.
                 return json::array({{{"id", 1},
                                      {"tournament_name", name},
                                      {"team_a_name", name},
                                      {"team_b_name", otherLongName},
                                      {"score", "1234567890:0"},
                                      {"status", "live"},
                                      {"start_time", "2026-12-14 19:00"}},
                                     {{"id", 2},
                                      {"tournament_name", "周末挑战赛"},
                                      {"team_a_name", "狼队"},
                                      {"team_b_name", "虎队"},
                                      {"score", "2:1"},
                                      {"status", "finished"},
                                      {"start_time", "2026-12-12 19:00"}}});
             }},
            {"detail", withMatch<MatchDetailViewController>(102), "/match/{id}", nullptr,
             [=] {
                 // A single object and not an array, which is why this screen has no empty reply.
                 // Its list of events is nested inside, with the long name as both team and
                 // description of the first event.
                 return json{
                     {"id", 102},
                     {"team_a_name", name},
                     {"team_b_name", otherLongName},
                     {"team_a_score", figure},
                     {"team_b_score", figure},
                     {"status", "finished"},
                     {"start_time", "2026-12-12 19:00"},
                     {"tournament_name", name},
                     {"events",
                      json::array(
                          {{{"minute", 12}, {"type", "击杀"}, {"team", name}, {"description", name}},
                           {{"minute", 90}, {"type", "推塔"}, {"team", "虎队"}, {"description", "下路一塔"}}})}};
             }},
            {"rank", withMatch<MatchRankViewController>(101), "/match/{id}/rank", none,
             [=] {
                 // Three wide figures share the row with the long name, and the plain row below
                 // shows whether the columns still hold for ordinary values.
                 return json::array({{{"rank", 1},
                                      {"team_id", 7},
                                      {"team_name", name},
                                      {"wins", figure},
                                      {"losses", figure},
                                      {"points", figure}},
                                     {{"rank", 2},
                                      {"team_id", 8},
                                      {"team_name", "雷霆战队"},
                                      {"wins", 4},
                                      {"losses", 2},
                                      {"points", 12}}});
             }},
            {"tournament-rank", [] { return std::make_shared<TournamentRankViewController>(5); },
             "/tournament/{id}/rank", none,
             [=] {
                 // One figure more than in the match ranking, so the name is left with less room.
                 // The second row has a rank of two digits, 12, beside the 1 above it.
                 return json::array({{{"rank", 1},
                                      {"team_id", 3},
                                      {"team_name", name},
                                      {"played", figure},
                                      {"won", figure},
                                      {"lost", figure},
                                      {"points", figure}},
                                     {{"rank", 12},
                                      {"team_id", 4},
                                      {"team_name", "星辰电竞"},
                                      {"played", 6},
                                      {"won", 4},
                                      {"lost", 2},
                                      {"points", 12}}});
             }},
            {"team-match", [] { return std::make_shared<TeamMatchViewController>(); }, "/team/match", none,
             [=] {
                 return json::array({{{"id", 1},
                                      {"name", name},
                                      {"gameName", otherLongName},
                                      {"memberCount", figure},
                                      {"winRate", 0.655},
                                      {"status", "recruiting"},
                                      {"needPosition", "打野、辅助、中单"}},
                                     {{"id", 2},
                                      {"name", "夜行者战队"},
                                      {"gameName", "英雄联盟"},
                                      {"memberCount", 5},
                                      {"winRate", 0.5},
                                      {"status", "recruiting"},
                                      {"needPosition", "打野"}}});
             }},
            {"spectate", withMatch<MatchSpectateViewController>(101), "/match/{id}/spectate", nullptr,
             [=] {
                 // The status carries the long name too, because this screen shows a status that
                 // is not a known word as it was sent. The minutes 12 and 3 put a prefix such as
                 // "12' - " in front of the event text, which makes the long line longer still.
                 return json{{"id", 101},
                             {"team_a_score", figure},
                             {"team_b_score", figure},
                             {"status", name},
                             {"stream_url", ""},
                             {"events", json::array({{{"minute", 12}, {"text", name}},
                                                     {{"minute", 3}, {"text", "夜行者战队 拿下一血"}}})}};
             }},
            {"watch", withMatch<MatchWatchViewController>(101), "/match/{id}/live", none,
             [=] {
                 // One entry is enough, since the panel shows just the first one of the list.
                 return json::array({{{"id", 101},
                                      {"team_a", name},
                                      {"team_b", otherLongName},
                                      {"status", name},
                                      {"viewer_count", figure},
                                      {"score_a", figure},
                                      {"score_b", figure},
                                      {"stream_url", "http://127.0.0.1:1/x.m3u8"}}});
             }},
        };
        return screens;
    }

    void open(const MatchScreen& screen) {
        // A plain controller becomes the root the first time. Later screens are pushed on the same
        // stack, so there has to be a root that close() can go back to.
        if (!navigation) showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(screen.make(), false);
        harness->advance(0.1);
    }
    void openAnswered(const MatchScreen& screen, json reply) {
        backend().on("GET", screen.path, MockReply::envelope(std::move(reply)));
        // Counted before the screen opens. Tests run through several screens with one backend, and
        // two tables entries may not rely on starting from zero; with 3 requests already recorded,
        // the wait below is for the fourth.
        const std::size_t before = backend().requests("GET", screen.path).size();
        open(screen);
        waitForRequests("GET", screen.path, before + 1);
        // The request being recorded does not mean that its answer is on the screen yet, so some
        // time passes before a test looks.
        harness->advance(0.5);
    }
    void close() {
        navigation->popToRootViewController(false);
        harness->advance(0.1);
        // The toast is not part of the navigation stack and would not leave with the popped
        // screen, so it could show up in the next one's snapshot.
        Toast::hide();
    }
    // Asks for a visible view, since one that is merely present but hidden must not count as
    // shown. The same goes for errorShows().
    bool placeholderShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }
};

TEST_F(MatchStatesTest, EmptyListsSaySo) {
    for (const MatchScreen& screen : matchScreens()) {
        // Passes over the match detail and the spectate screen, whose empty maker is null.
        if (!screen.empty) continue;
        SCOPED_TRACE(screen.name);
        openAnswered(screen, screen.empty());
        EXPECT_FALSE(errorShows());
        // The path is a const char*, so one side is made a std::string; comparing two pointers
        // would compare addresses, not text. The watch screen is the exception here because it
        // says 暂无直播 inside its panel and has no placeholder view.
        if (screen.path == std::string("/match/{id}/live"))
            EXPECT_TRUE(harness->findByText("暂无直播")) << "the panel says there is none";
        else EXPECT_TRUE(placeholderShows()) << "not a blank list";
        EXPECT_TRUE(snapshotState(*harness, std::string("match/") + screen.name + "-empty", true));
        close();
    }
}

TEST_F(MatchStatesTest, OfflineEveryScreenSaysItCouldNotLoad) {
    // Once is enough, as nothing in this loop goes back online.
    goOffline();
    for (const MatchScreen& screen : matchScreens()) {
        SCOPED_TRACE(screen.name);
        open(screen);
        // A failed read is repeated before the screen gives up, so the failure is looked for only
        // after those repeats are over.
        letRepeatsRunOut();
        EXPECT_FALSE(placeholderShows()) << "a failure is no empty list";
        EXPECT_FALSE(harness->findByText("暂无直播"));
        EXPECT_TRUE(errorShows()) << "not a blank page";
        EXPECT_TRUE(snapshotState(*harness, std::string("match/") + screen.name + "-offline", true));
        close();
    }
}

TEST_F(MatchStatesTest, BackOnlineARetryBringsTheRows) {
    for (const MatchScreen& screen : matchScreens()) {
        SCOPED_TRACE(screen.name);
        // Inside the loop, unlike in the test above, because each pass ends with the backend
        // reachable again.
        goOffline();
        open(screen);
        letRepeatsRunOut();
        ASSERT_TRUE(errorShows());

        // The address and the reply both have to be in place before the tap, since the tap sends
        // the request at once.
        NetworkService::setBaseURLOverride(backend().baseURL());
        backend().on("GET", screen.path, MockReply::envelope(screen.longest()));
        // Taken after the failed attempts and just before the tap, so what is waited for is the
        // request of the retry itself.
        const std::size_t before = backend().requests("GET", screen.path).size();
        ASSERT_TRUE(harness->tap("重试"));
        waitForRequests("GET", screen.path, before + 1);
        harness->advance(0.5);
        EXPECT_FALSE(errorShows());
        EXPECT_FALSE(placeholderShows());
        // Looks for a part of a text, because some screens join the name with other words in one
        // label.
        EXPECT_TRUE(harness->findContainingText(longName)) << "the rows are back";
        close();
    }
}

TEST_F(MatchStatesTest, LongNamesAndTenDigitFiguresFit) {
    for (const MatchScreen& screen : matchScreens()) {
        SCOPED_TRACE(screen.name);
        openAnswered(screen, screen.longest());
        EXPECT_FALSE(placeholderShows());
        EXPECT_FALSE(errorShows());
        EXPECT_TRUE(snapshotState(*harness, std::string("match/") + screen.name + "-long", true));
        close();
    }
}

} // namespace
