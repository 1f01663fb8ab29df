/*
 * Drives the game record screen against a mock back end answering GET /user/games, and checks its
 * three figures, its rows, the placeholder for no games and the ways it loads again. The json
 * helpers build a reply, the fixture registers it, shows the screen and waits, and the figures and
 * row texts are then read back from the views. A reply has to be registered before the action that
 * sends the request; replacing it between two loads is how a test makes the second load differ
 * from the first.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/GameRecord/GameRecordDetailViewController.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* gamesPath = "/user/games";

// Numbers the games 1, 2, 3 in the order given, so a case lists just the fields it is about. The
// vector is taken by value, which lets the loop add the id and move each game out without touching
// the caller's list. A json::object() becomes a game with an id and nothing else, and an empty
// vector gives an empty array, not null.
json gamesWith(std::vector<json> fields) {
    json games = json::array();
    int64_t id = 1;
    for (json& game : fields) {
        game["id"] = id++;
        games.push_back(std::move(game));
    }
    return games;
}

// Each game brings the same 4.5 rating and 100 downloads, so the expected figures follow from the
// count: sampleGames(3) shows "3", "4.5分" and "300".
json sampleGames(int count) {
    std::vector<json> games;
    for (int i = 0; i < count; ++i)
        games.push_back({{"name", "原神"},
                         {"category", "开放世界"},
                         {"developer", "米哈游"},
                         {"rating", 4.5},
                         {"download_count", 100}});
    return gamesWith(games);
}

// The game record pushed onto a tab's stack, as whoever makes it would.
class GameRecordTest : public testsupport::FeedScreenTest {
protected:
    // The reply is registered first because showing the screen sends the request. The id may
    // default to an arbitrary 7, since the games shown do not depend on it.
    void open(MockReply reply, int64_t gameId = 7) {
        backend().on("GET", gamesPath, std::move(reply));
        showInTab(std::make_shared<GameRecordDetailViewController>(gameId));
        waitForAnswer(1);
    }
    // The count runs over the whole test and is not reset by a new reply: open waits for 1, a
    // first pull for 2, the next for 3. The request alone is not enough, as the answer may still
    // be on its way; the overlay has to be gone as well. The layout pass at the end is for the
    // tests that measure frames.
    void waitForAnswer(std::size_t requests) {
        waitForRequests("GET", gamesPath, requests);
        harness->waitUntil([&] { return !overlayShows(); });
        harness->layout();
    }
    ui::TableView* list() const { return harness->find<ui::TableView>(); }
    // A TableView is itself a ScrollView, so without the filter the search could return the list
    // instead of the page around it. The result is dereferenced unchecked: call this once the
    // screen is shown.
    ui::ScrollView& page() const {
        return *harness->find<ui::ScrollView>(
            [](const ui::ScrollView& v) { return dynamic_cast<const ui::TableView*>(&v) == nullptr; });
    }
    // The three figures under their captions.
    std::vector<std::string> figures() const {
        // A figure is reached through its caption: the caption's superview is taken as the column
        // and the last text in that column as the figure. A missing caption yields "" in its
        // place, so the vector keeps three entries and a comparison shows which figure is gone.
        std::vector<std::string> shown;
        for (const char* caption : {"总场次", "平均评分", "总下载"}) {
            ui::View* label = harness->findByText(caption);
            ui::View* column = label ? label->superview() : nullptr;
            shown.push_back(column ? textsIn(*column).back() : "");
        }
        return shown;
    }
    bool overlayShows() const { return harness->findContainingText("加载中") != nullptr; }
    bool emptyStateShows() const {
        return harness->findByText("暂无战绩") && harness->findByText("开始游戏后这里会显示您的战绩");
    }
};

TEST_F(GameRecordTest, TheFiguresSumUpTheGames) {
    struct Case {
        const char* name;
        json games;
        std::vector<std::string> figures;
    };
    // The last case pins the rounding: (4.5 + 4) / 2 is 4.25 and has to read 4.3, where printf's
    // usual half-to-even rounding of an exact 4.25 would give 4.2. A download count of 0 is a
    // known number and is added, so 10, 0 and 5 make 15.
    const Case cases[] = {
        // A game not rated is left out of the mean, never counted as 0; no game rated, no mean. A
        // game without its download count leaves the total not known: "--", never the sum of the
        // others.
        {"ratings 4.5 and none", gamesWith({{{"rating", 4.5}}, json::object()}), {"2", "4.5分", "--"}},
        {"downloads 10, 0 and 5 and no rating",
         gamesWith({{{"download_count", 10}}, {{"download_count", 0}}, {{"download_count", 5}}}),
         {"3", "--", "15"}},
        {"downloads 10, none and 5",
         gamesWith({{{"download_count", 10}}, json::object(), {{"download_count", 5}}}),
         {"3", "--", "--"}},
        {"a whole rating", gamesWith({{{"rating", 4}, {"download_count", 0}}}), {"1", "4.0分", "0"}},
        {"a mean to one decimal, as ratings are read",
         gamesWith({{{"rating", 4.5}}, {{"rating", 4}}, json::object()}),
         {"3", "4.3分", "--"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::json(c.games));
        EXPECT_EQ(figures(), c.figures);
    }
}

TEST_F(GameRecordTest, RowsShowTheirGameAndTheListHoldsThemAll) {
    open(MockReply::envelope(gamesWith({{{"name", "王者荣耀"},
                                         {"category", "MOBA"},
                                         {"developer", "天美工作室"},
                                         {"rating", 4.5},
                                         {"download_count", 10}},
                                        json::object(),
                                        {{"name", "和平精英"}, {"category", "射击"}, {"rating", 4}},
                                        {{"name", "第五人格"}, {"category", "非对称竞技"}, {"rating", 3.5}}})));
    EXPECT_EQ(navigation->topViewController()->title(), "战绩详情");
    // The mean of 4.5, 4 and 3.5; three games without their download count: the total is not known.
    EXPECT_EQ(figures(), (std::vector<std::string>{"4", "4.0分", "--"}));
    ASSERT_TRUE(list());
    ASSERT_EQ(list()->numberOfRows(0), 4);
    EXPECT_EQ(rowTexts(*list(), 0), (std::vector<std::string>{"王者荣耀", "MOBA", "⭐ 4.5", "天美工作室"}));
    EXPECT_EQ(rowTexts(*list(), 1), (std::vector<std::string>{"游戏", "未分类", "暂无评分", ""}));
    EXPECT_EQ(rowTexts(*list(), 2), (std::vector<std::string>{"和平精英", "射击", "⭐ 4.0", ""}));
    // Four rows of 80 points each.
    EXPECT_DOUBLE_EQ(list()->frame().height(), 320);
    EXPECT_FALSE(emptyStateShows());

    ASSERT_TRUE(harness->tap("和平精英"));
    harness->advance(1);
    EXPECT_EQ(harness->navigationStack().size(), 1u) << "a row opens nothing";
    EXPECT_FALSE(list()->indexPathForSelectedRow());
    harness->expectLegibleLayout("gamerecord");
    EXPECT_TRUE(harness->snapshot("gamerecord/games.png"));
}

// At 80 points a row, one game would need 80 and is raised to 200, three need 240 and ten need
// 800. The list never scrolls by itself, so a height below its rows would put the last ones out of
// reach.
TEST_F(GameRecordTest, TheListIsAsTallAsItsRowsButNoLessThan200) {
    struct Case {
        int games;
        double height;
    };
    for (const Case& c : {Case{1, 200}, Case{3, 240}, Case{10, 800}}) {
        SCOPED_TRACE(c.games);
        open(MockReply::json(sampleGames(c.games)));
        ASSERT_TRUE(list());
        EXPECT_EQ(list()->numberOfRows(0), c.games);
        EXPECT_DOUBLE_EQ(list()->frame().height(), c.height);
        EXPECT_FALSE(list()->isScrollEnabled()) << "the page scrolls";
    }
}

// An empty list is a known result: the count and the download total read "0", and the mean alone
// has no value to show.
TEST_F(GameRecordTest, NoGamesShowThePlaceholderInsteadOfTheList) {
    open(MockReply::json(json::array()));
    EXPECT_TRUE(emptyStateShows());
    EXPECT_FALSE(list()) << "the list is hidden";
    EXPECT_EQ(figures(), (std::vector<std::string>{"0", "--", "0"})) << "no games have no mean rating";
    harness->advance(1);
    EXPECT_TRUE(harness->snapshot("gamerecord/empty.png"));
}

TEST_F(GameRecordTest, APullOnThePageLoadsAgainAndAFailureKeepsWhatWasShown) {
    open(MockReply::json(sampleGames(3)));
    EXPECT_FALSE(list()->refreshControl()) << "the list itself cannot be pulled";
    ASSERT_TRUE(page().refreshControl());
    // The failing reply has to be in place before the pull. Its message is what the toast must
    // repeat, while the three rows and their total of 300 stay.
    backend().on("GET", gamesPath, MockReply::envelope(nullptr, 500, "战绩服务维护中"));
    harness->pullToRefresh(page());
    harness->drain();
    waitForAnswer(2);
    EXPECT_TRUE(toastShows("战绩服务维护中"));
    EXPECT_FALSE(page().refreshControl()->isRefreshing());
    EXPECT_FALSE(overlayShows());
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->numberOfRows(0), 3);
    EXPECT_EQ(figures(), (std::vector<std::string>{"3", "4.5分", "300"}));

    backend().on("GET", gamesPath, MockReply::json(sampleGames(1)));
    harness->pullToRefresh(page());
    waitForAnswer(3);
    EXPECT_EQ(list()->numberOfRows(0), 1);
    EXPECT_EQ(figures(), (std::vector<std::string>{"1", "4.5分", "100"}));
}

// Shown again, the page reads the games again quietly: no overlay, the rows and figures stay until
// the answer replaces them, and a failure keeps them without a word.
TEST_F(GameRecordTest, ShownAgainItReadsTheGamesAgainQuietly) {
    open(MockReply::json(sampleGames(3)));
    // Covers the page with a blank controller and uncovers it, both without animation. The short
    // advance after each step lets the change of screen take effect before the next one.
    const auto coverAndReturn = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.1);
        navigation->popViewController(false);
        harness->advance(0.1);
    };

    // The gate holds the second answer back, so the test can look at the screen after the request
    // has gone out and before its reply. Without it the new games could already be there when the
    // old figures are checked.
    auto answer = std::make_shared<testsupport::MockGate>();
    backend().on("GET", gamesPath, MockReply(MockReply::json(sampleGames(1))).heldUntil(answer));
    coverAndReturn();
    waitForRequests("GET", gamesPath, 2);
    EXPECT_FALSE(overlayShows()) << "a read when shown again is quiet";
    EXPECT_EQ(figures(), (std::vector<std::string>{"3", "4.5分", "300"})) << "what is shown stays while it reads";
    answer->open();
    waitFor([&] { return list()->numberOfRows(0) == 1; }, "the games read again");
    EXPECT_EQ(figures(), (std::vector<std::string>{"1", "4.5分", "100"}));

    backend().on("GET", gamesPath, MockReply::envelope(nullptr, 500, "战绩服务维护中"));
    coverAndReturn();
    waitForAnswer(3);
    EXPECT_EQ(list()->numberOfRows(0), 1);
    EXPECT_EQ(figures(), (std::vector<std::string>{"1", "4.5分", "100"}));
    EXPECT_FALSE(toastShows("战绩服务维护中")) << "a quiet read's failure says nothing";
}

TEST_F(GameRecordTest, EveryIdShowsTheSameGames) {
    for (int64_t id : {1, 99}) {
        open(MockReply::json(sampleGames(2)), id);
        EXPECT_EQ(list()->numberOfRows(0), 2);
        // The id given to the controller must not reach the request; back() picks the request of
        // the current round.
        EXPECT_FALSE(backend().requests("GET", gamesPath).back().queryValue("game_id"));
    }
}

} // namespace
