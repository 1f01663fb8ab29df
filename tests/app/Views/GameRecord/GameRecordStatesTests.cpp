/*
 * Takes the game record through the states a user can meet: no games, no connection, and texts and
 * numbers at their longest. Each test sets up the back end or cuts the connection first, then
 * pushes the screen over a blank root, waits for the load to end, checks figures and notices and
 * compares a snapshot. The failure test drives the waiting itself, because its load ends only
 * after the repeated requests have run out.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/GameRecord/GameRecordDetailViewController.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

constexpr const char* stateGamesPath = "/user/games";

// The game record, pushed on the Me tab, in the states users meet.
class GameRecordStatesTest : public testsupport::StateScreenTest {
protected:
    // Pushes the screen over a root controller, so it appears as a second page of the stack. It
    // does not wait for any answer, which lets the offline test use it too.
    void open() {
        showInTab(std::make_shared<ui::ViewController>(), 4);
        navigation->pushViewController(std::make_shared<GameRecordDetailViewController>(7), false);
        harness->advance(0.1);
    }
    // For loads that succeed. The request is awaited before the overlay's end, since the overlay
    // is also absent before the load has begun; the last half second gives transitions time to
    // finish before the snapshot.
    void openAnswered(json games) {
        backend().on("GET", stateGamesPath, MockReply::json(std::move(games)));
        open();
        waitForRequests("GET", stateGamesPath, 1);
        waitFor([&] { return !harness->findContainingText("加载中"); }, "the overlay's end");
        harness->advance(0.5);
    }
    // The three figures under their captions.
    std::vector<std::string> figures() const {
        std::vector<std::string> shown;
        for (const char* caption : {"总场次", "平均评分", "总下载"}) {
            ui::View* label = harness->findByText(caption);
            ui::View* column = label ? label->superview() : nullptr;
            shown.push_back(column ? textsIn(*column).back() : "");
        }
        return shown;
    }
    bool shownAndVisible(const ui::View* view) const { return view && ScreenHarness::isVisible(*view); }
    // The visibility test matters: a notice view may be in the tree while hidden, and that must
    // not count as shown.
    bool placeholderShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }
};

TEST_F(GameRecordStatesTest, NoGamesYet) {
    openAnswered(json::array());
    EXPECT_TRUE(placeholderShows());
    EXPECT_FALSE(errorShows());
    // The games were read and there are none, so count and total are "0"; compare the offline
    // test, where they are "--".
    EXPECT_EQ(figures(), (std::vector<std::string>{"0", "--", "0"}));
    EXPECT_TRUE(snapshotState(*harness, "gamerecord/empty", true));
}

TEST_F(GameRecordStatesTest, OfflineTheFiguresAreNotClaimedAndThePageSaysWhy) {
    // The connection is cut before the screen opens, so that even its first request fails and no
    // earlier figures can be left on show.
    goOffline();
    open();
    EXPECT_TRUE(letRepeatsRunOutUntilShown("网络错误")) << "the failure page says it, with no toast again";
    EXPECT_FALSE(harness->findContainingText("加载中")) << "the overlay ends";
    EXPECT_FALSE(placeholderShows()) << "a failure is not an empty record";
    EXPECT_TRUE(errorShows());
    EXPECT_EQ(figures(), (std::vector<std::string>{"--", "--", "--"})) << "no game count that was never read";
    EXPECT_TRUE(snapshotState(*harness, "gamerecord/offline", true));
}

TEST_F(GameRecordStatesTest, ALongNameAndTenDigitFigures) {
    json games = json::array();
    games.push_back({{"id", 1},
                     {"name", longName},
                     {"category", longName},
                     {"developer", longName},
                     {"rating", 4.87},
                     {"download_count", longFigure}});
    games.push_back({{"id", 2},
                     {"name", "原神"},
                     {"category", "开放世界"},
                     {"developer", "米哈游"},
                     {"rating", 4.5},
                     {"download_count", longFigure}});
    openAnswered(games);
    // The mean is (4.87 + 4.5) / 2 = 4.685, shown as 4.7. The total is twice 1234567890; at
    // 2469135780 it is beyond a signed 32-bit integer, whose limit is 2147483647, so the sum has
    // to be kept in a wider type.
    EXPECT_EQ(figures(), (std::vector<std::string>{"2", "4.7分", "2469135780"}));
    EXPECT_TRUE(snapshotState(*harness, "gamerecord/long", true));
}

} // namespace
